#pragma once

// What differs between operating systems, behind this one header: the
// *Posix.cpp files (Linux, macOS, BSD), one per concern, and SystemWindows.cpp
// implement it, and the build picks those of its system. Nothing outside this folder asks which system it runs
// on. Qt Core only; params/ and link/ build on it, the window and the
// command-line tool through them.

#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <memory>

class QFileDevice;

// ---- Results ---------------------------------------------------------------

// Why a call into the system failed: the system's error number and its words
// for it. The number is never 0.
struct TSystemError {
    long Number = 0;   // errno, or GetLastError() on Windows
    QString Text;      // the system's words for Number
};

// A call into the system: done, or the system's error.
using TSystemResult = TResult<void, TSystemError>;

// The calling thread's last system error number, and clearing it before a
// call whose failure is read right after it (the port layer reports only
// that a setting failed, not why).
long LastSystemError();
void ClearSystemError();
QString SystemErrorText(long error);

// The failure of that error number, in the system's words.
inline TFailure<TSystemError> SystemFailure(long error) { return Failure(TSystemError{error, SystemErrorText(error)}); }

// ---- Files -------------------------------------------------------------------

// What stands at a path, symbolic links followed.
enum class TFileKind {
    Missing,      // nothing (a symbolic link itself counts as what it leads to)
    Regular,
    Folder,
    Device,       // a character or block device
    Fifo,
    Other,        // a socket, or anything else that is no regular file
    BrokenLink,   // a symbolic link to nothing
    LinkLoop,     // a loop of symbolic links
};
TFileKind FileKindAt(const QString& path);

// Which file or device a path names, symbolic links followed: two names of
// one file (a hard link, a symbolic link, "a/../b") give equal identities,
// and so two device files of one device (a device is told by its device
// number, not by where its file stands).
struct TFileIdentity {
    std::uint64_t Volume = 0;   // the file system; for a device: 0
    std::uint64_t Node = 0;     // the file on it; for a device: its number
    bool IsDevice = false;
    bool operator==(const TFileIdentity& other) const
    {
        return Volume == other.Volume && Node == other.Node && IsDevice == other.IsDevice;
    }
};
// False when nothing stands there (or it cannot be looked at).
bool FileIdentityAt(const QString& path, TFileIdentity* identity);

// ---- Limits --------------------------------------------------------------------

// How many files this process may hold open at once: the soft limit raised
// to the hard one first (raising it is every program's right). 0 where the
// system sets no such limit.
std::uint64_t RaiseOpenFileLimit();

// Replaces the file at path with bytes, whole or not at all, even when the
// machine stops half-way: a temporary file beside the target is written,
// flushed to the disk, renamed over the target, and the folder flushed. A
// file that already stands there keeps its mode and, where the system
// allows, its owner and group; a symbolic link stays and the file it leads
// to is replaced; a file with other hard links is rewritten in place (a new
// file would leave the other names with the old content). Anything other
// than a regular file (a folder, a device, a FIFO) is never replaced. On
// failure the old file is as it was and no temporary file is left behind,
// also when the program is interrupted by a signal (TSignalGuard). A new
// file is made with newFileMode (the umask applies; 0600 for a file holding
// secrets; ignored where files have no such mode).
TSystemResult ReplaceFileWhole(const QString& path, const QByteArray& bytes, int newFileMode = 0666);

// Creates a new file at path holding bytes, readable and writable by its
// owner only (0600), written whole and flushed to the disk with its folder.
// Fails when anything already stands at that name (EEXIST, also against
// another process creating the same name at the same moment), or when it
// cannot be written whole; no file is then left behind (the name is free
// again unless someone else holds it).
TSystemResult CreateNewFile(const QString& path, const QByteArray& bytes);

// Flushes what was written through a file descriptor to the disk (fsync;
// _commit on Windows).
TSystemResult SyncFileDescriptor(int fd);
// The same for an open Qt file, its own buffer first.
TSystemResult SyncFile(QFileDevice& file);

// The line ending of the system's own text files ("\n", "\r\n" on Windows).
QByteArray NativeLineEnding();

// ---- Language ----------------------------------------------------------------

// The languages the user wants programs to speak, most wanted first, as names
// like "zh_CN" or "en". On POSIX as gettext reads them: the messages locale
// (LC_ALL, else LC_MESSAGES, else LANG) after the LANGUAGE list; a "C" or
// "POSIX" locale, or none, asks for no translation (the list is empty). On
// Windows the user's display languages.
QStringList UserLanguages();

// ---- Terminal ----------------------------------------------------------------

bool StandardErrorIsTerminal();

// ---- Serial ports --------------------------------------------------------------

// The system's device of the n-th serial port (0-based): "/dev/ttyS0",
// "COM1", ...
QString NumberedPortDevice(int index);
// The name a port list shows for a port that the system reports under the
// short name and the full location ("ttyUSB0", "/dev/ttyUSB0"): the one a
// technician types (the location; on Windows the short "COM3").
QString PortListName(const QString& shortName, const QString& location);

// The device a port name opens, as the port layer takes it: a bare name is
// a device of the system's ("ttyUSB0" is "/dev/ttyUSB0", "COM12" is
// \\.\COM12); a path stays as it is.
QString PortDevicePath(const QString& portName);

// A port layer's native handle (a file descriptor; a HANDLE on Windows) as
// the number the calls here take.
inline qintptr PortHandleValue(int fd) { return fd; }
inline qintptr PortHandleValue(void* handle) { return reinterpret_cast<qintptr>(handle); }

// Bytes the system's driver still holds for sending on the open port with
// this native handle; 0 where the system cannot tell.
std::uint32_t DriverOutputQueue(qintptr portHandle);

// Why a port can or cannot be opened, as the system tells it.
enum class TPortAccess {
    Usable,        // nothing against opening it
    NoSuchPort,
    NoPermission,  // the user may not open it
    Busy,          // another program holds it for itself (exclusive use, a lock)
    Unknown,       // it failed for another reason
};

// Asked before a port is opened: Busy when another program holds the port
// for itself but the system would let this one in anyway (a superuser
// passes the exclusive use another program set), so two programs would read
// the same line; Usable otherwise. Looks without disturbing the holder.
TPortAccess PortHeldElsewhere(const QString& device);

// Asked after opening the port failed: why, told truthfully (a port another
// program holds is Busy, not NoPermission, also for a superuser).
TPortAccess PortOpenFailure(const QString& device);

// The group whose members may use the port, when joining it is what the
// user lacks: empty for a superuser, for a user already in it, for a group
// no one should join (root), and on systems without device groups.
QString PortGroupToJoin(const QString& device);

// ---- Network connections -------------------------------------------------------

// Has the connection with this socket descriptor acknowledge what it
// receives at once rather than some 40 ms later, until the system decides
// otherwise (TCP_QUICKACK on Linux; nothing where the system has no such
// request). Asked again at every read.
void AcknowledgeAtOnce(qintptr socketDescriptor);

// ---- Signals -------------------------------------------------------------------

// What must still happen when the program is interrupted (Ctrl-C, SIGTERM,
// SIGQUIT, a hang-up; Ctrl-C, Ctrl-Break or the console closing on Windows). While a
// guard lives, an interrupt writes its bytes to its port and its message to
// standard error, or removes its temporary file; when all are done, the
// program ends with the status given to InstallHandlers. Several guards may
// live at once, in several threads. Without InstallHandlers, guards do
// nothing and interrupts end the program as the system does.
class TSignalGuard {
public:
    // Once per process, before any guard: catches the interrupts and ignores
    // SIGPIPE (a closed pipe is a write error the program handles).
    // portBytes go out on every guarded port.
    static void InstallHandlers(const QByteArray& portBytes, int exitStatus);
    // From now on the first interrupt only asks the program to end (Asked()
    // turns true, and notice, if any, goes to standard error) so it can end
    // its exchanges and write what it knows; a second one acts at once, as
    // above. After InstallHandlers.
    static void AskFirst(const QByteArray& notice);
    // Whether an interrupt has asked the program to end.
    static bool Asked();

    // Guards the open port with this native handle (a file descriptor, a
    // HANDLE on Windows): on an interrupt the port bytes go out on it, then
    // message on standard error. The handle must stay open while the guard
    // lives.
    static std::unique_ptr<TSignalGuard> ForPort(qintptr portHandle, const QByteArray& message);

    // Makes a new temporary file from pathTemplate, whose last six
    // characters "XXXXXX" are replaced by a free name, and guards it: an
    // interrupt removes it. Made with interrupts held back, so none falls
    // between making and guarding. mode is as a new file's (the umask
    // applies; ignored where files have no such mode). *fd is the open file
    // descriptor, for writing. Null when the file cannot be made
    // (LastSystemError() says why).
    static std::unique_ptr<TSignalGuard> ForNewTempFile(QByteArray& pathTemplate, int* fd, int mode = 0600);

    TSignalGuard(const TSignalGuard&) = delete;
    TSignalGuard& operator=(const TSignalGuard&) = delete;
    ~TSignalGuard();

private:
    explicit TSignalGuard(int slot) : slot_(slot) {}

    int slot_;   // -1: nothing is armed (no free slot, or no handlers)
};
