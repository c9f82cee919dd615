// The whole Set against kestro-sim, with its read-back: the backup of what
// the unit holds (known from a Get), the set frame, the verdict, the
// read-back and the log line, against the line time of what crosses the line
// (the set frame, the verdict, the read-back's request and the record).
// Goal: at most 1.05 times that.
//
// The unit reads the requests at the line speed (--read-at-line-speed), as a
// real unit's serial port does, so the set frame takes its line time on a
// pseudo-terminal too. The backup and the log go to a temporary folder on
// the disk the temporary files are on (TMPDIR): the backup is flushed to the
// disk before the frame leaves, and that time is printed apart.

#include "BenchSim.h"

#include "link/Exchanges.h"
#include "link/SetTransaction.h"
#include "params/FactoryDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int SetLineBytes = 2 * TWireFrame::Overhead + kParamRecordSize + 1;   // set frame, verdict
constexpr int ReadBackLineBytes = 2 * TWireFrame::Overhead + kParamRecordSize;  // the request, the record
constexpr int LineBytes = SetLineBytes + ReadBackLineBytes;

TParamRecord Record(std::uint8_t ping)
{
    TParamRecord record = FactoryDefaultRecord();
    SetText(record, Field("device_id"), QByteArray("13812345678"));
    SetUnsigned(record, Field("ping_interval"), ping);
    return record;
}

void Measure(std::uint32_t baud, int rounds)
{
    TBenchUnit unit(baud, {"--read-at-line-speed"});
    QTemporaryDir dir;
    TSetFiles files;
    files.BackupFolder = dir.filePath(QStringLiteral("backups"));
    files.LogPath = dir.filePath(QStringLiteral("kestro-log.csv"));
    files.Program = QString::fromLatin1(kSetLogCommandLine);
    TUnitKnowledge knowledge;
    knowledge.Connected(QStringLiteral("sim"), QStringLiteral("V2.6.3"));
    // As after a Get: the record and the device information are known.
    const TGetParamsResult held = GetParamsStep(unit.Link(), [](const QString&) {});
    const TGetInfoResult info = GetInfoStep(unit.Link());
    if (!held || !info) {
        std::printf("%6u baud: the unit could not be read\n", baud);
        return;
    }
    knowledge.RecordRead(*held);
    knowledge.InfoRead(*info);

    std::int64_t sendingNs = 0;
    std::int64_t readingBackNs = 0;
    TSetHooks hooks;
    hooks.PhaseBegins = [&sendingNs, &readingBackNs](TSetPhase phase) {
        if (phase == TSetPhase::Sending)
            sendingNs = NowNs();
        if (phase == TSetPhase::ReadingBack)
            readingBackNs = NowNs();
    };
    std::vector<double> wholeMs;
    std::vector<double> beforeFrameMs;
    std::vector<double> setMs;
    std::vector<double> readBackMs;
    int notVerified = 0;
    for (int i = 0; i < rounds; ++i) {
        TSetRequest request;
        request.Record = Record(static_cast<std::uint8_t>(i % 2));
        const std::int64_t start = NowNs();
        const TSetReport report = RunSetTransaction(unit.Link(), knowledge, request, files, hooks);
        const std::int64_t end = NowNs();
        notVerified += report.Outcome == TSetOutcome::Verified ? 0 : 1;
        wholeMs.push_back(static_cast<double>(end - start) / 1e6);
        beforeFrameMs.push_back(static_cast<double>(sendingNs - start) / 1e6);
        setMs.push_back(static_cast<double>(readingBackNs - sendingNs) / 1e6);
        readBackMs.push_back(static_cast<double>(end - readingBackNs) / 1e6);
    }
    const double line = LineMs(LineBytes, baud);
    const double measured = Median(wholeMs);
    std::printf("Set %6u baud: %d rounds, %d not verified | measured %8.2f ms against %4d B on the line %8.2f ms: "
                "ratio %.3f (goal <= 1.05) | before the frame (backup flushed to the disk) %.2f ms; frame and verdict "
                "%.2f ms (line %.2f); read-back and log line %.2f ms (line %.2f)\n",
                baud, rounds, notVerified, measured, LineBytes, line, measured / line, Median(beforeFrameMs),
                Median(setMs), LineMs(SetLineBytes, baud), Median(readBackMs), LineMs(ReadBackLineBytes, baud));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("The Set transaction with its read-back against kestro-sim, median of several rounds\n");
    Measure(115200, 20);
    Measure(9600, 6);
    return 0;
}
