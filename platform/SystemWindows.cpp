// The system layer on Windows.

#include "platform/System.h"

#include "platform/SignalSlots.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

using namespace signal_slots;

namespace {

// ---- The console handler ----
// The console's control handler runs on a thread of its own: it writes the
// port bytes and removes files with what each armed slot prepared
// (SignalSlots.h); a file's path is kept there in UTF-8.

// How long the handler waits for the close request to leave before the
// process ends: the write takes milliseconds, and a closing console leaves
// the handler a few seconds in all.
constexpr DWORD PortWriteWaitMs = 1000;

// The ports are opened for overlapped I/O, so the write needs its own
// OVERLAPPED, and the process may end only once it has completed: ended
// under way, the write would be cancelled and the unit left in
// configuration mode.
void WritePortBytes(HANDLE port)
{
    OVERLAPPED write{};
    write.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (write.hEvent == nullptr)
        return;
    DWORD written = 0;
    if (!WriteFile(port, PortBytes, static_cast<DWORD>(PortBytesLength), &written, &write)
        && GetLastError() == ERROR_IO_PENDING && WaitForSingleObject(write.hEvent, PortWriteWaitMs) != WAIT_OBJECT_0)
        CancelIoEx(port, &write);
    // The OVERLAPPED is in use until the write has ended, whichever way.
    GetOverlappedResult(port, &write, &written, TRUE);
    CloseHandle(write.hEvent);
}

BOOL WINAPI OnConsoleControl(DWORD event)
{
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    // A closing console ends the process once the handler returns: no asking then.
    if (event != CTRL_CLOSE_EVENT && AskingFirst.load() && !AskedToEnd.exchange(true)) {
        DWORD written = 0;
        WriteFile(error, AskNotice, static_cast<DWORD>(AskNoticeLength), &written, nullptr);
        return TRUE;
    }
    for (TSlot& slot : Slots) {
        if (slot.state.load() != Armed)
            continue;
        DWORD written = 0;
        if (slot.kind == PortSlot) {
            WritePortBytes(reinterpret_cast<HANDLE>(slot.port));
            WriteFile(error, slot.text, static_cast<DWORD>(slot.length), &written, nullptr);
        } else {
            wchar_t path[sizeof slot.text];
            if (MultiByteToWideChar(CP_UTF8, 0, slot.text, -1, path, static_cast<int>(std::size(path))) > 0)
                DeleteFileW(path);
        }
    }
    ExitProcess(static_cast<UINT>(ExitStatus));
}

// Creates the file at path (never one that exists) and arms a slot that
// removes it. Files here have no mode: the folder's permissions apply. The
// slot's index, or -1 with the system's error set.
int CreateGuardedFile(const QString& path, HANDLE* file)
{
    const QByteArray utf8 = QDir::toNativeSeparators(path).toUtf8();
    if (static_cast<std::size_t>(utf8.size()) >= sizeof Slots[0].text) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return -1;
    }
    const int index = ClaimSlot();
    if (index < 0) {
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return -1;
    }
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // Shared for deleting, so the console handler can remove it while open.
    *file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (*file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        Disarm(index);
        SetLastError(error);
        return -1;
    }
    TSlot& slot = Slots[index];
    std::memcpy(slot.text, utf8.constData(), static_cast<std::size_t>(utf8.size()) + 1);
    slot.kind = FileSlot;
    slot.state.store(Armed);
    return index;
}

// Writes all of bytes; false with the system's error set when it cannot.
bool WriteAll(HANDLE file, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(file, next, static_cast<DWORD>(std::min<qsizetype>(left, 1 << 30)), &written, nullptr))
            return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

TSystemResult NotARegularFile()
{
    return Failure(TSystemError{ERROR_INVALID_FUNCTION, QStringLiteral("not a regular file")});
}

TSystemResult LastFailure(long fallback)
{
    const long error = static_cast<long>(GetLastError());
    return SystemFailure(error != 0 ? error : fallback);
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
    HANDLE file = INVALID_HANDLE_VALUE;
    const int slot = CreateGuardedFile(path, &file);
    if (slot < 0)
        return LastFailure(ERROR_CANNOT_MAKE);
    LARGE_INTEGER size {};
    bool ok = WriteAll(file, bytes) && FlushFileBuffers(file) && GetFileSizeEx(file, &size);
    TSystemResult result = ok ? TSystemResult{} : LastFailure(ERROR_WRITE_FAULT);
    if (ok && size.QuadPart != bytes.size()) {
        ok = false;
        result = SystemFailure(ERROR_WRITE_FAULT);
    }
    if (!CloseHandle(file) && ok) {
        ok = false;
        result = LastFailure(ERROR_WRITE_FAULT);
    }
    if (!ok)
        DeleteFileW(QDir::toNativeSeparators(path).toStdWString().c_str());
    Disarm(slot);
    return result;
}

TSystemResult SyncFileDescriptor(int fd)
{
    if (_commit(fd) == 0)
        return {};
    // The CRT keeps the system's error beside errno; a bad descriptor has none.
    return SystemFailure(_doserrno != 0 ? static_cast<long>(_doserrno) : ERROR_INVALID_HANDLE);
}

TSystemResult SyncFile(QFileDevice& file)
{
    if (!file.flush())
        return Failure(TSystemError{ERROR_WRITE_FAULT, file.errorString()});
    return SyncFileDescriptor(file.handle());
}

QByteArray NativeLineEnding() { return QByteArrayLiteral("\r\n"); }

// ---- Language ----

// The system names them "zh-CN"; the callers take "zh_CN".
QStringList UserLanguages()
{
    QStringList languages = QLocale::system().uiLanguages();
    for (QString& language : languages)
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
    return languages;
}

// ---- Terminal ----

// A console, not just any character device (_isatty says yes to NUL too).
bool StandardErrorIsTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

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
    PrepareInterrupt(portBytes, exitStatus);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

std::unique_ptr<TSignalGuard> TSignalGuard::ForNewTempFile(QByteArray& pathTemplate, int* fd, int)
{
    static const char kNameChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    if (!pathTemplate.endsWith("XXXXXX")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (qsizetype i = pathTemplate.size() - 6; i < pathTemplate.size(); ++i)
            pathTemplate[i] = kNameChars[QRandomGenerator::global()->bounded(int{sizeof kNameChars - 1})];
        HANDLE file = INVALID_HANDLE_VALUE;
        const int slot = CreateGuardedFile(QFile::decodeName(pathTemplate), &file);
        if (slot < 0) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return nullptr;
        }
        *fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
        if (*fd < 0) {
            CloseHandle(file);
            DeleteFileW(QDir::toNativeSeparators(QFile::decodeName(pathTemplate)).toStdWString().c_str());
            Disarm(slot);
            SetLastError(ERROR_TOO_MANY_OPEN_FILES);
            return nullptr;
        }
        return std::unique_ptr<TSignalGuard>(new TSignalGuard(slot));
    }
    return nullptr;
}
