/*
 * Builds the shared pieces of the command-line tests: a sample record made from the factory
 * defaults, frames through BuildWireFrame, the reads a set is preceded by, and temporary files
 * holding a unit's state, a record to send or a units list. TUnit pairs a simulator process with
 * the receive log it is told to write.
 */
#include "CliSimUnit.h"

#include "link/WireFrame.h"
#include "params/FactoryDefaults.h"
#include "params/ParamFile.h"

#include <QFile>

#include <gtest/gtest.h>

TParamRecord SampleRecord()
{
    TParamRecord record = FactoryDefaultRecord();
    SetText(record, Field("device_id"), QByteArray("86000000001"));
    SetText(record, Field("apn"), QByteArray("fleet.example"));
    SetUnsigned(record, Field("center1_port"), 6001);
    return record;
}

QByteArray Frame(std::uint8_t command, const QByteArray& body)
{
    return BuildWireFrame(command, body);
}

QByteArray BackupReads()
{
    return Frame(CmdGetParams) + Frame(CmdGetInfo);
}

// Members are initialised in declaration order, and rxLog is declared before sim, so rxLog already
// holds its path when it is handed to the simulator.
TUnit::TUnit(const QStringList& options)
    : rxLog(TempFilePath(QStringLiteral("rx.log"))),
      sim(std::make_unique<TSimProcess>(options + QStringList {"--rx-log", rxLog}))
{
}

QString StateFile(const TParamRecord& record)
{
    const QString path = TempFilePath(QStringLiteral("state.bin"));
    EXPECT_TRUE(WriteParamFile(path, record));
    return path;
}

QString RecordFile(const TParamRecord& record)
{
    const QString path = TempFilePath(QStringLiteral("send.bin"));
    EXPECT_TRUE(WriteParamFile(path, record));
    return path;
}

QString UnitsFileWith(const QString& text)
{
    const QString path = TempFilePath(QStringLiteral("units.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path;
}
