// The Set transaction against kestro-sim on a pseudo-terminal, through the
// real port layer: each outcome a unit can give it, and what the unit holds
// afterwards, read by a Get of its own.

#include "SimProcess.h"

#include "link/Exchanges.h"
#include "link/Link.h"
#include "link/SetTransaction.h"
#include "params/FactoryDefaults.h"
#include "params/ParamFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The sim's factory record with another APN.
TParamRecord Changed()
{
    // Starting from the factory record means only device_id and apn differ from what the sim
    // holds, and the backup check below can expect the factory apn "cmnet".
    TParamRecord record = FactoryDefaultRecord();
    SetText(record, Field("device_id"), QByteArray("13812345678"));
    // The apn is the one value each case checks on the unit afterwards: a Get that finds
    // "fleet.example" means the record was stored.
    SetText(record, Field("apn"), QByteArray("fleet.example"));
    return record;
}

// One row per outcome: the options that make the sim answer that way, the expected outcome, status
// and reason, and whether the unit ends up holding the sent values.
struct TSimSetCase {
    const char* name;
    QStringList simOptions;
    const char* valuesFrom;    // the serial number the values came from
    TSetOutcome outcome;
    const char* status;
    const char* reason;
    bool unitHoldsTheValues;   // a Get afterwards finds what was sent
};
// Lets gtest print just the case name in failure messages instead of the struct's raw bytes.
void PrintTo(const TSimSetCase& c, std::ostream* os) { *os << c.name; }

// In the last row the sim reports another serial number than the one the values came from, and the
// guard hook below answers no, so nothing is sent and no status is expected.
const TSimSetCase SimSetCases[] = {
    {"Verified", {}, "", TSetOutcome::Verified, StatusSetSuccess, "", true},
    {"StoresSomethingElse", {"--store-other"}, "", TSetOutcome::Differs, StatusSetSuccess,
     "the unit holds other values: ping_interval 1 (sent 0)", true},
    {"Refused", {"--set-verdict", "0"}, "", TSetOutcome::Refused, StatusSetRefused, "the unit refused the record",
     false},
    {"NoVerdictButStored", {"--no-verdict"}, "", TSetOutcome::Verified, StatusSetSuccess,
     "no verdict came; reading back shows the unit stored the record", true},
    {"NoVerdictAndKeptItsRecord", {"--no-verdict", "--set-verdict", "0"}, "", TSetOutcome::Differs, StatusSetTimeout,
     "no verdict came; reading back shows the unit kept its earlier record", false},
    {"AnotherUnitAndTheGuardSaysNo", {"--sn", "KS20260000007"}, "KS20260001234", TSetOutcome::NotSent, "",
     "nothing was sent: the unit on PORT is SN KS20260000007; the values came from SN KS20260001234", false},
};

class SetTransactionOnSim : public testing::TestWithParam<TSimSetCase> {};

TEST_P(SetTransactionOnSim, Outcome)
{
    const TSimSetCase& c = GetParam();
    // Every case starts the sim with --config-mode; the case's own options are appended after it.
    TSimProcess sim(QStringList{"--config-mode"} + c.simOptions);
    ASSERT_TRUE(sim.Started()) << qPrintable(SimExecutablePath());
    TLink link;
    TLineSettings line;
    line.PortText = sim.PortPath();
    line.Baud = 115200;
    line.StopBits = TStopBits::One;
    line.Parity = TParity::None;
    ASSERT_TRUE(link.Open(line));
    // Matches the --config-mode the sim was started with.
    link.SetUnitInConfigMode(true);

    QTemporaryDir dir;
    TUnitKnowledge knowledge;
    knowledge.Connected(sim.PortPath(), QStringLiteral("V2.6.3"));
    TSetFiles files;
    // The backup folder and the log live in the temporary directory, which is removed when the
    // test ends.
    files.BackupFolder = dir.filePath(QStringLiteral("backups"));
    files.LogPath = dir.filePath(QStringLiteral("kestro-log.csv"));
    files.Program = QString::fromLatin1(kSetLogCommandLine);
    TSetHooks hooks;
    // The guard hook always answers no, so a serial-number mismatch ends the transaction as
    // NotSent.
    hooks.AskGuard = [](const TGuardQuestion&) { return false; };
    TSetRequest request;
    request.Record = Changed();
    request.ValuesFromSerial = QString::fromLatin1(c.valuesFrom);

    const TSetReport report = RunSetTransaction(link, knowledge, request, files, hooks);

    EXPECT_EQ(OutcomeName(report.Outcome).toStdString(), OutcomeName(c.outcome).toStdString());
    EXPECT_EQ(report.Status.toStdString(), c.status);
    // The expected reason names the port as PORT because the pseudo-terminal path changes from run
    // to run; it is replaced by the sim's actual path before comparing.
    EXPECT_EQ(ReasonText(report.Reason).toStdString(),
              QString::fromLatin1(c.reason).replace(QStringLiteral("PORT"), sim.PortPath()).toStdString());
    EXPECT_FALSE(report.LogFailure);
    // The backup holds the unit's factory record, as it was before.
    if (c.outcome != TSetOutcome::NotSent) {
        // A NotSent case wrote no backup, so only the other cases read one.
        const auto backupRead = ReadParamFile(report.BackupPath);
        ASSERT_TRUE(backupRead);
        const TParamRecord backup = *backupRead;
        EXPECT_EQ(GetText(backup, Field("apn")), QByteArray("cmnet"));
    }
    // A separate Get, apart from the transaction's own read-back, shows what the unit really
    // holds; the empty callback drops the status text.
    const TGetParamsResult after = GetParamsStep(link, [](const QString&) {});
    ASSERT_TRUE(after);
    // Compares a boolean: Refused, for example, expects false, meaning the unit's apn is still
    // something other than "fleet.example".
    EXPECT_EQ(GetText(*after, Field("apn")) == QByteArray("fleet.example"), c.unitHoldsTheValues);
    link.Close();
}

// The last argument names each instance after its case, e.g.
// Table/SetTransactionOnSim.Outcome/Refused.
INSTANTIATE_TEST_SUITE_P(Table, SetTransactionOnSim, testing::ValuesIn(SimSetCases),
                         [](const testing::TestParamInfo<TSimSetCase>& info) { return std::string(info.param.name); });

}  // namespace
