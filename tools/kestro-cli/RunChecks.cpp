#include "RunChecks.h"

#include "CliError.h"
#include "Output.h"
#include "RecordFile.h"

#include "link/ports/PortName.h"
#include "link/SerialLine.h"
#include "platform/Result.h"
#include "platform/System.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

// What one unit may hold open at once: its port, its trace, its thread's
// event wake-up, and while its Set ends the log, its lock and a backup.
constexpr std::uint64_t DescriptorsPerUnit = 8;
// What the process holds besides: standard streams, the report, Qt's own.
constexpr std::uint64_t DescriptorsBesides = 32;

using TCheck = TResult<void, QString>;

TCheck Refused(const QString& why)
{
    return Failure(why);
}

// CheckWritable's answer as a value.
TCheck Writable(const QString& path)
{
    try {
        CheckWritable(path);
    } catch (const TCliError& error) {
        return Refused(error.message);
    }
    return {};
}

// A folder the backups can be made in: it is one and can be written, or the
// nearest folder above it that exists can.
TCheck BackupFolderUsable(const QString& folder)
{
    QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return Refused(QStringLiteral("--backup-dir %1: is no folder; nothing was sent").arg(folder));
    QDir above(info.absoluteFilePath());
    while (!above.exists() && !above.isRoot())
        above.setPath(QFileInfo(above.absolutePath()).absolutePath());
    if (!QFileInfo(above.absolutePath()).isWritable())
        return Refused(QStringLiteral("--backup-dir %1: folder %2 is not writable; nothing was sent")
                           .arg(folder, QDir::toNativeSeparators(above.absolutePath())));
    return {};
}

struct TNamedFile {
    QString what;   // "--report r.json"
    QString path;
    bool trace = false;
};

// A trace is refused in the words a trace's own open failure uses.
TCheck OutputWritable(const TNamedFile& output)
{
    const TCheck writable = Writable(output.path);
    if (writable || !output.trace)
        return writable;
    QString reason = writable.Reason();
    if (reason.startsWith(output.path + QStringLiteral(": ")))
        reason = reason.mid(output.path.size() + 2);
    return Refused(QStringLiteral("cannot write the trace to %1: %2")
                       .arg(QDir::toNativeSeparators(output.path), reason));
}

// No output stands where an input or another output stands, under any name.
TCheck OutputsApart(const std::vector<TNamedFile>& outputs, const std::vector<TNamedFile>& inputs)
{
    std::vector<TNamedFile> all = inputs;
    all.insert(all.end(), outputs.begin(), outputs.end());
    for (std::size_t i = inputs.size(); i < all.size(); ++i) {
        TFileIdentity output;
        if (!FileIdentityAt(all[i].path, &output))
            continue;   // a file yet to be made is no other file
        for (std::size_t j = 0; j < i; ++j) {
            TFileIdentity other;
            if (FileIdentityAt(all[j].path, &other) && other == output)
                return Refused(QStringLiteral("%1 is the same file as %2; nothing was sent").arg(all[i].what, all[j].what));
        }
    }
    return {};
}

// What tells one port's unit from another's: the device its name opens
// (a symbolic link, a path through "..": the same), or the server and port
// of a remote one.
QString UnitKey(const QString& port)
{
    if (const auto name = ParsePortName(port); name && name->IsRemote())
        return QStringLiteral("remote %1").arg(PeerText(*name).toLower());
    const QString device = PortDevicePath(PortDeviceName(port));
    TFileIdentity identity;
    if (!FileIdentityAt(device, &identity))
        return QStringLiteral("name %1").arg(device);
    return QStringLiteral("file %1 %2 %3").arg(identity.Volume).arg(identity.Node).arg(identity.IsDevice);
}

TCheck EachUnitOnce(const QStringList& ports)
{
    QHash<QString, QString> portOfKey;
    for (const QString& port : ports) {
        const QString key = UnitKey(port);
        if (const auto seen = portOfKey.constFind(key); seen != portOfKey.constEnd())
            return Refused(QStringLiteral("ports %1 and %2 are one unit (the same device); nothing was sent")
                               .arg(*seen, port));
        portOfKey.insert(key, port);
    }
    return {};
}

TCheck JobsFit(int jobs, std::uint64_t limit)
{
    const std::uint64_t needed = DescriptorsBesides + DescriptorsPerUnit * static_cast<std::uint64_t>(jobs);
    if (limit == 0 || needed <= limit)
        return {};
    return Refused(QStringLiteral("--jobs %1 needs up to %2 open files, and this process may open %3 "
                                  "(ulimit -n); nothing was sent")
                       .arg(jobs).arg(needed).arg(limit));
}

} // namespace

QString ProgressFileOf(const QString& reportFile)
{
    return reportFile + QStringLiteral(".progress");
}

int JobsFor(const TCliArgs& args, std::size_t units, std::uint64_t openFileLimit)
{
    if (args.jobs > 0)
        return std::min<int>(args.jobs, static_cast<int>(units));
    std::uint64_t most = kMostJobsByDefault;
    if (openFileLimit > DescriptorsBesides)
        most = std::min(most, (openFileLimit - DescriptorsBesides) / DescriptorsPerUnit);
    else if (openFileLimit != 0)
        most = 1;
    return static_cast<int>(std::clamp<std::uint64_t>(std::min<std::uint64_t>(most, units), 1, kMostJobsByDefault));
}

int CheckRunBeforeAnyUnit(const TCliArgs& args, const QStringList& ports, const std::vector<TTraceTarget>& traces,
                          const TRunInputs& inputs)
{
    std::vector<TNamedFile> outputs;
    if (!args.reportFile.isEmpty() && !IsStandardStream(args.reportFile)) {
        outputs.push_back({QStringLiteral("--report %1").arg(args.reportFile), args.reportFile});
        const QString progress = ProgressFileOf(args.reportFile);
        outputs.push_back({QStringLiteral("the report's progress %1").arg(progress), progress});
    }
    if (inputs.writesSetFiles)
        outputs.push_back({QStringLiteral("--log %1").arg(args.logFile), args.logFile});
    for (const TTraceTarget& trace : traces)
        if (!trace.path.isEmpty() && !IsStandardStream(trace.path))
            outputs.push_back({QStringLiteral("--trace %1").arg(trace.path), trace.path, true});
    std::vector<TNamedFile> read;
    for (const QString& file : inputs.files)
        read.push_back({file, file});

    const std::uint64_t limit = RaiseOpenFileLimit();
    const int jobs = JobsFor(args, static_cast<std::size_t>(ports.size()), limit);
    std::vector<TCheck> checks;
    for (const TNamedFile& output : outputs)
        checks.push_back(OutputWritable(output));
    if (inputs.writesSetFiles)
        checks.push_back(BackupFolderUsable(args.backupDir));
    checks.push_back(OutputsApart(outputs, read));
    checks.push_back(EachUnitOnce(ports));
    checks.push_back(JobsFit(jobs, limit));
    for (const TCheck& check : checks)
        if (!check)
            Fail(ExitBadInput, check.Reason());
    // What an earlier run with this report left: maybe the only record of
    // units it changed before it was killed.
    if (!args.reportFile.isEmpty() && !IsStandardStream(args.reportFile)) {
        const QString progress = ProgressFileOf(args.reportFile);
        if (QFileInfo(progress).exists() || QFileInfo(progress).isSymLink())
            Fail(ExitBadInput, QStringLiteral("%1 exists: the record of an earlier run with this report that did not "
                                              "end; retry its units with --retry-failed %1, or move it away; nothing "
                                              "was sent")
                                   .arg(progress));
    }
    return jobs;
}
