/*
 * Builds the unit's memory from the options and keeps the parameter record in a file. The
 * constructor starts from the factory record and overwrites the device ID and the
 * device-information texts with the option values. Load replaces the record only when the file
 * holds exactly kParamRecordSize bytes, and Save writes a temporary file and renames it over the
 * target.
 */
#include "UnitState.h"

#include "params/FactoryDefaults.h"
#include "SimOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray Bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string SystemError(const std::string& what, const std::string& path)
{
    // Reads errno, so it has to be called straight after the failing call, before anything else
    // can change errno.
    return what + " " + path + ": " + std::strerror(errno);
}

} // namespace

TUnitState::TUnitState(const TSimOptions& options)
    : record(FactoryDefaultRecord())
    , versionText(options.versionText)
{
    SetText(record, Field("device_id"), Bytes(options.deviceId));
    SetText(info, Field("product_type"), Bytes(options.productType));
    SetText(info, Field("product_model"), Bytes(options.productModel));
    SetText(info, Field("serial_type"), Bytes(options.serialType));
    SetText(info, Field("sale_channel"), Bytes(options.saleChannel));
    SetText(info, Field("customer_no"), Bytes(options.customerNo));
    SetText(info, Field("sn"), Bytes(options.serialNumber));
}

bool TUnitState::Load(const std::string& path, std::string& error)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is no error and leaves the record as the constructor set it.
        if (errno == ENOENT)
            return true; // a new unit: keeps the factory record until the first set
        error = SystemError("cannot open", path);
        return false;
    }
    // The record is read into a zeroed copy and adopted only after both size checks pass, so a bad
    // file leaves record untouched.
    TParamRecord loaded {};
    std::uint8_t extra = 0;
    const ssize_t n = read(fd, BlockBytes(loaded), kParamRecordSize);
    // This second read must report end of file (0); a longer file, or a read error, fails the
    // check.
    const ssize_t more = read(fd, &extra, 1);
    close(fd);
    if (n != static_cast<ssize_t>(kParamRecordSize) || more != 0) {
        error = path + " is not a 690-byte parameter record";
        return false;
    }
    record = loaded;
    return true;
}

bool TUnitState::Save(const std::string& path, std::string& error) const
{
    const std::string temp = path + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = SystemError("cannot write", temp);
        return false;
    }
    // fsync runs before the rename so the new content is on disk when it takes the old file's
    // place; on any failure the temporary file is removed and the target is left as it was.
    const bool written = write(fd, BlockBytes(record), kParamRecordSize) == static_cast<ssize_t>(kParamRecordSize)
        && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        error = SystemError("cannot save", path);
        unlink(temp.c_str());
        return false;
    }
    return true;
}
