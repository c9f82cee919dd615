#include "CliTrace.h"

#include "CliError.h"

#include "link/Link.h"

#include <QDir>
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

TTraceTarget TraceTargetFor(const TCliArgs& args, const QString& port, bool severalUnits)
{
    TTraceTarget target;
    target.showSecrets = args.showSecrets;
    if (args.tracePath.isEmpty())
        return target;
    target.path = args.tracePath;
    if (severalUnits && args.tracePath == QLatin1String("-"))
        target.prefix = port + QStringLiteral(": ");
    else if (severalUnits)
        target.path += QLatin1Char('.') + PortFileSuffix(port);
    return target;
}

TCliTrace::TCliTrace(const TTraceTarget& target, TLink& link) : link_(link), prefix_(target.prefix)
{
    if (target.path.isEmpty())
        return;
    const bool opened = target.path == QLatin1String("-")
        ? file_.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered)
        : (file_.setFileName(target.path), file_.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (!opened)
        Fail(ExitBadInput, QStringLiteral("cannot write the trace to %1: %2")
                               .arg(QDir::toNativeSeparators(target.path), file_.errorString()));
    trace_ = std::make_unique<TTraceLog>(link.NowMs(), QTime::currentTime(),
                                         [this](const QStringList& lines) { Write(lines); });
    trace_->ShowSecrets = target.showSecrets;
    link_.Tap = trace_.get();
}

TCliTrace::~TCliTrace()
{
    if (!trace_)
        return;
    trace_->Flush();
    link_.Tap = nullptr;
}

void TCliTrace::Write(const QStringList& lines)
{
    // One write an event, so events of units traced side by side onto
    // standard error do not cut into each other's lines.
    QByteArray text;
    for (const QString& line : lines)
        text += (prefix_ + line + QLatin1Char('\n')).toUtf8();
    file_.write(text);
    file_.flush();
}
