/*
 * Holds the serial line's shared facts: the line speeds, parsed once from the field list's texts,
 * the starting settings, the device a port text opens, and an open result's status text.
 */
#include "link/SerialLine.h"

#include "platform/System.h"
#include "params/FieldList.h"

#include <QCoreApplication>
#include <QStringList>

QString StatusShown(const char* status) { return QCoreApplication::translate("Status", status); }

const std::vector<std::uint32_t>& BaudRates()
{
    // Made on the first call only; toUInt turns a text that is not a plain number into 0.
    static const std::vector<std::uint32_t> rates = [] {
        std::vector<std::uint32_t> speeds;
        for (const char* text : field_facts::kBaudItems)
            speeds.push_back(QByteArray(text).toUInt());
        return speeds;
    }();
    return rates;
}

TLineSettings DefaultLineSettings()
{
    TLineSettings line;
    line.PortText = QStringLiteral("com1");
    line.Baud = BaudRates().front();
    line.StopBits = TStopBits::One;
    line.Parity = TParity::None;
    return line;
}

QString PortDeviceName(const QString& portText)
{
    static const QStringList shortNames = {"com1", "com2", "com3", "com4"};
    // Case-insensitive: "COM3" gives index 2, so NumberedPortDevice(2); "/dev/ttyUSB0" gives -1
    // and is returned unchanged.
    const auto index = shortNames.indexOf(portText.toLower());
    if (index < 0)
        return portText;
    return NumberedPortDevice(static_cast<int>(index));
}

QString StatusText(const TOpenResult& result)
{
    if (result)
        return StatusShown(StatusSerialOpened);
    if (result.Reason().Kind == TReasonKind::SettingRefused)
        return QString::number(result.Reason().SystemError);
    return StatusShown(StatusOpenFailed);
}
