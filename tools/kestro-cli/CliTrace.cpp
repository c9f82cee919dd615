#include "CliTrace.h"

#include "CliError.h"

#include "link/Link.h"
#include "params/WriteThrough.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace {

// A port's name as it can end a file name: "/dev/ttyUSB0" gives "ttyUSB0",
// "/dev/pts/3" "pts_3".
QString PortFileSuffix(const QString& port)
{
    QString name = port;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    return name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
}

} // namespace

std::vector<TTraceTarget> TraceTargetsFor(const TCliArgs& args, const QStringList& ports)
{
    const bool several = ports.size() > 1;
    std::vector<TTraceTarget> targets;
    QStringList paths;
    for (const QString& port : ports) {
        TTraceTarget target;
        target.showSecrets = args.showSecrets;
        target.failure = std::make_shared<QString>();
        if (!args.tracePath.isEmpty()) {
            target.path = args.tracePath;
            if (several && args.tracePath == QLatin1String("-")) {
                target.prefix = port + QStringLiteral(": ");
            } else if (several) {
                // "my port" and "my_port" give one suffix: the later gets a number.
                const QString path = args.tracePath + QLatin1Char('.') + PortFileSuffix(port);
                target.path = path;
                for (int n = 2; paths.contains(target.path); ++n)
                    target.path = QStringLiteral("%1-%2").arg(path).arg(n);
            }
        }
        paths << target.path;
        targets.push_back(target);
    }
    return targets;
}

TCliTrace::TCliTrace(const TTraceTarget& target, TLink& link)
    : link_(link), prefix_(target.prefix), failure_(target.failure)
{
    if (target.path.isEmpty())
        return;
    const bool toStandardError = target.path == QLatin1String("-");
    const bool fresh = !toStandardError && !QFileInfo::exists(target.path);
    const bool opened = toStandardError
        ? file_.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered)
        : (file_.setFileName(target.path), file_.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A trace shows a unit's whole record (with --show-secrets its secrets
    // too): a new one is for its owner's eyes only.
    if (opened && fresh)
        file_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!opened)
        Fail(ExitBadInput, QStringLiteral("cannot write the trace to %1: %2")
                               .arg(QDir::toNativeSeparators(target.path), file_.errorString()));
    trace_ = std::make_unique<TTraceLog>(link.NowMs(), QTime::currentTime(),
                                         [this](const QStringList& lines) { Write(lines); });
    trace_->ShowSecrets(target.showSecrets);
    link_.SetTap(trace_.get());
}

TCliTrace::~TCliTrace()
{
    if (!trace_)
        return;
    trace_->Flush();
    link_.SetTap(nullptr);
}

void TCliTrace::Write(const QStringList& lines)
{
    // One write an event, so events of units traced side by side onto
    // standard error do not cut into each other's lines.
    QByteArray text;
    for (const QString& line : lines)
        text += (prefix_ + line + QLatin1Char('\n')).toUtf8();
    // The first failure is told at the end of the run; the lines after it
    // are not tried, so the trace has no hole in the middle.
    if (failure_ && !failure_->isEmpty())
        return;
    const auto failed = WriteThrough(file_, text);
    if (failed && failure_)
        *failure_ = QStringLiteral("the trace %1 cannot be written (%2); it ends early")
                        .arg(QDir::toNativeSeparators(file_.fileName().isEmpty() ? QStringLiteral("-") : file_.fileName()),
                             *failed);
}
