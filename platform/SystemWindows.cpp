// The system layer on Windows.

#include "platform/System.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

namespace {

// ---- The console handler's slots ----
// The console's control handler runs on a thread of its own: it writes the
// port bytes and removes files with what each armed slot prepared.
enum TSlotState : int { Free, Filling, Armed };
enum TSlotKind : int { PortSlot, FileSlot };

struct TSlot {
    std::atomic<int> state{Free};
    int kind = PortSlot;
    HANDLE port = INVALID_HANDLE_VALUE;
    char text[4096];
    std::size_t length = 0;
    std::wstring path;
};

constexpr int SlotCount = 256;
TSlot Slots[SlotCount];
char PortBytes[64];
DWORD PortBytesLength = 0;
int ExitStatus = 1;

// The first control event only asks (TSignalGuard::AskFirst).
std::atomic<bool> AskingFirst{false};
std::atomic<bool> AskedToEnd{false};
char AskNotice[256];
DWORD AskNoticeLength = 0;

BOOL WINAPI OnConsoleControl(DWORD event)
{
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    // A closing console ends the process once the handler returns: no asking then.
    if (event != CTRL_CLOSE_EVENT && AskingFirst.load() && !AskedToEnd.exchange(true)) {
        DWORD written = 0;
        WriteFile(error, AskNotice, AskNoticeLength, &written, nullptr);
        return TRUE;
    }
    for (TSlot& slot : Slots) {
        if (slot.state.load() != Armed)
            continue;
        DWORD written = 0;
        if (slot.kind == PortSlot) {
            WriteFile(slot.port, PortBytes, PortBytesLength, &written, nullptr);
            WriteFile(error, slot.text, static_cast<DWORD>(slot.length), &written, nullptr);
        } else {
            DeleteFileW(slot.path.c_str());
        }
    }
    ExitProcess(static_cast<UINT>(ExitStatus));
}

int ClaimSlot()
{
    for (int i = 0; i < SlotCount; ++i) {
        int expected = Free;
        if (Slots[i].state.compare_exchange_strong(expected, Filling))
            return i;
    }
    return -1;
}

void Disarm(int slot)
{
    if (slot >= 0)
        Slots[slot].state.store(Free);
}

// Creates the file at path (never one that exists), readable and writable,
// and arms a slot that removes it. The slot's index, or -1 with errno set.
int CreateGuardedFile(const QString& path, int mode, int* fd)
{
    const int index = ClaimSlot();
    if (index < 0) {
        errno = EMFILE;
        return -1;
    }
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const int permission = (mode & 0200) ? (_S_IREAD | _S_IWRITE) : _S_IREAD;
    if (_wsopen_s(fd, name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                  permission)
        != 0) {
        SetLastError(static_cast<DWORD>(_doserrno));
        Disarm(index);
        return -1;
    }
    TSlot& slot = Slots[index];
    slot.path = name;
    slot.kind = FileSlot;
    slot.state.store(Armed);
    return index;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const int n = _write(fd, next, static_cast<unsigned>(std::min<qsizetype>(left, 1 << 30)));
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        next += n;
        left -= n;
    }
    return true;
}

TSystemResult NotARegularFile()
{
    return Failure(TSystemError{ERROR_INVALID_FUNCTION, QStringLiteral("not a regular file")});
}

TSystemResult FromErrno(int error)
{
    return Failure(TSystemError{error, QString::fromLocal8Bit(std::strerror(error))});
}

} // namespace

// ---- Errors ----

long LastSystemError() { return static_cast<long>(GetLastError()); }

void ClearSystemError() { SetLastError(0); }

QString SystemErrorText(long error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<LPWSTR>(&text), 0,
                                        nullptr);
    const QString result = length > 0 ? QString::fromWCharArray(text, static_cast<int>(length)).trimmed()
                                      : QStringLiteral("system error %1").arg(error);
    LocalFree(text);
    return result;
}

// ---- Files ----

TFileKind FileKindAt(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return info.isSymLink() ? TFileKind::BrokenLink : TFileKind::Missing;
    if (info.isDir())
        return TFileKind::Folder;
    if (info.isFile())
        return TFileKind::Regular;
    return TFileKind::Other;
}

bool FileIdentityAt(const QString& path, TFileIdentity* identity)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    HANDLE file = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info {};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known)
        return false;
    *identity = {info.dwVolumeSerialNumber,
                 (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, false};
    return true;
}

// Handles have no per-process limit worth counting here.
std::uint64_t RaiseOpenFileLimit()
{
    return 0;
}

TSystemResult ReplaceFileWhole(const QString& path, const QByteArray& bytes, int)
{
    switch (FileKindAt(path)) {
    case TFileKind::Missing:
    case TFileKind::Regular:
        break;
    case TFileKind::Folder:
        return SystemFailure(ERROR_DIRECTORY);
    case TFileKind::BrokenLink:
        return SystemFailure(ERROR_FILE_NOT_FOUND);
    default:
        return NotARegularFile();
    }
    // QSaveFile writes a temporary file beside the target, flushes it to the
    // disk and renames it over the target, which keeps its attributes; a
    // link leads to the file that is replaced.
    const QFileInfo info(path);
    QSaveFile file(info.isSymLink() ? info.canonicalFilePath() : path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return {};
    const long error = static_cast<long>(GetLastError());
    return Failure(TSystemError{error != 0 ? error : static_cast<long>(ERROR_WRITE_FAULT), file.errorString()});
}

TSystemResult CreateNewFile(const QString& path, const QByteArray& bytes)
{
    int fd = -1;
    const int slot = CreateGuardedFile(path, 0600, &fd);
    if (slot < 0)
        return FromErrno(errno);
    bool ok = WriteAll(fd, bytes) && _commit(fd) == 0 && _filelengthi64(fd) == bytes.size();
    const int error = ok ? 0 : (errno != 0 ? errno : EIO);
    if (_close(fd) != 0 && ok)
        ok = false;
    if (!ok)
        _wunlink(QDir::toNativeSeparators(path).toStdWString().c_str());
    Disarm(slot);
    return ok ? TSystemResult{} : FromErrno(error != 0 ? error : EIO);
}

TSystemResult SyncFileDescriptor(int fd)
{
    return _commit(fd) == 0 ? TSystemResult{} : FromErrno(errno);
}

TSystemResult SyncFile(QFileDevice& file)
{
    if (!file.flush())
        return Failure(TSystemError{ERROR_WRITE_FAULT, file.errorString()});
    return SyncFileDescriptor(file.handle());
}

QByteArray NativeLineEnding() { return QByteArrayLiteral("\r\n"); }

// ---- Language ----

QStringList UserLanguages() { return QLocale::system().uiLanguages(); }

// ---- Terminal ----

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

// ---- Serial ports ----

QString NumberedPortDevice(int index) { return QStringLiteral("COM%1").arg(index + 1); }

QString PortListName(const QString& shortName, const QString&) { return shortName; }

QString PortDevicePath(const QString& portName)
{
    if (portName.startsWith(QLatin1String("\\\\.\\")) || portName.startsWith(QLatin1String("//./")))
        return portName;
    return QStringLiteral("\\\\.\\") + portName;
}

std::uint32_t DriverOutputQueue(qintptr portHandle)
{
    COMSTAT status{};
    DWORD errors = 0;
    if (!ClearCommError(reinterpret_cast<HANDLE>(portHandle), &errors, &status))
        return 0;
    return status.cbOutQue;
}

// Windows opens a port for one program at a time, the superuser included.
TPortAccess PortHeldElsewhere(const QString&) { return TPortAccess::Usable; }

TPortAccess PortOpenFailure(const QString& device)
{
    const std::wstring name = device.toStdWString();
    HANDLE port = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port != INVALID_HANDLE_VALUE) {
        CloseHandle(port);
        return TPortAccess::Unknown;
    }
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return TPortAccess::NoSuchPort;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        // A port another program holds answers "access denied".
        return TPortAccess::Busy;
    default:
        return TPortAccess::Unknown;
    }
}

QString PortGroupToJoin(const QString&) { return QString(); }

// ---- Network connections ----

// Windows has no request to acknowledge at once for a while.
void AcknowledgeAtOnce(qintptr) {}

// ---- Signals ----

void TSignalGuard::InstallHandlers(const QByteArray& portBytes, int exitStatus)
{
    PortBytesLength = static_cast<DWORD>(std::min(static_cast<std::size_t>(portBytes.size()), sizeof PortBytes));
    std::memcpy(PortBytes, portBytes.constData(), PortBytesLength);
    ExitStatus = exitStatus;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void TSignalGuard::AskFirst(const QByteArray& notice)
{
    AskNoticeLength = static_cast<DWORD>(std::min(static_cast<std::size_t>(notice.size()), sizeof AskNotice));
    std::memcpy(AskNotice, notice.constData(), AskNoticeLength);
    AskingFirst.store(true);
}

bool TSignalGuard::Asked()
{
    return AskedToEnd.load();
}

std::unique_ptr<TSignalGuard> TSignalGuard::ForPort(qintptr portHandle, const QByteArray& message)
{
    const int index = ClaimSlot();
    if (index >= 0) {
        TSlot& slot = Slots[index];
        const std::size_t length = std::min(static_cast<std::size_t>(message.size()), sizeof slot.text);
        std::memcpy(slot.text, message.constData(), length);
        slot.length = length;
        slot.kind = PortSlot;
        slot.port = reinterpret_cast<HANDLE>(portHandle);
        slot.state.store(Armed);
    }
    return std::unique_ptr<TSignalGuard>(new TSignalGuard(index));
}

std::unique_ptr<TSignalGuard> TSignalGuard::ForNewTempFile(QByteArray& pathTemplate, int* fd, int mode)
{
    static const char kNameChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    if (!pathTemplate.endsWith("XXXXXX")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (qsizetype i = pathTemplate.size() - 6; i < pathTemplate.size(); ++i)
            pathTemplate[i] = kNameChars[QRandomGenerator::global()->bounded(int{sizeof kNameChars - 1})];
        const int slot = CreateGuardedFile(QFile::decodeName(pathTemplate), mode, fd);
        if (slot >= 0)
            return std::unique_ptr<TSignalGuard>(new TSignalGuard(slot));
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

TSignalGuard::~TSignalGuard() { Disarm(slot_); }
