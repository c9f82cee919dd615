#include "ui/settings/SerialPanelSettings.h"

#include "ui/settings/IniFile.h"
#include "link/SerialLine.h"

#include <algorithm>
#include <iterator>

namespace {

const QString kSection = QStringLiteral("serial");

// The panel's lists in their order: cbbaudrate holds BaudRates(), cgStopbit
// "2" and "1", cbParitybit none, odd, even.
const TStopBits kStopBits[] = {TStopBits::Two, TStopBits::One};
const TParity kParities[] = {TParity::None, TParity::Odd, TParity::Even};

template <class T, std::size_t N>
int PositionOf(const T (&items)[N], const T& item)
{
    return static_cast<int>(std::find(items, items + N, item) - items);
}

}  // namespace

TSerialPanelSettings::TSerialPanelSettings()
{
    const TLineSettings line = DefaultLineSettings();
    port = line.PortText;
    baudIndex = static_cast<int>(std::find(BaudRates().begin(), BaudRates().end(), line.Baud) - BaudRates().begin());
    stopBitIndex = PositionOf(kStopBits, line.StopBits);
    parityIndex = PositionOf(kParities, line.Parity);
    switchText = line.SwitchText;
}

TSerialPanelSettings TSerialPanelSettings::Read(const QString& path)
{
    const IniFile ini(path);
    TSerialPanelSettings settings;
    settings.port = ini.ReadString(kSection, QStringLiteral("com"), settings.port);
    settings.baudIndex = ini.ReadInteger(kSection, QStringLiteral("baudrate"), settings.baudIndex);
    settings.stopBitIndex = ini.ReadInteger(kSection, QStringLiteral("stopbit"), settings.stopBitIndex);
    settings.parityIndex = ini.ReadInteger(kSection, QStringLiteral("paritybit"), settings.parityIndex);
    settings.switchText = ini.ReadString(kSection, QStringLiteral("conf"), settings.switchText);
    return settings;
}

bool TSerialPanelSettings::Write(const QString& path) const
{
    IniFile ini(path);
    ini.WriteString(kSection, QStringLiteral("com"), port);
    ini.WriteInteger(kSection, QStringLiteral("baudrate"), baudIndex);
    ini.WriteInteger(kSection, QStringLiteral("stopbit"), stopBitIndex);
    ini.WriteInteger(kSection, QStringLiteral("paritybit"), parityIndex);
    ini.WriteString(kSection, QStringLiteral("conf"), switchText);
    return ini.Save();
}

TLineSettings TSerialPanelSettings::LineSettings() const
{
    const auto within = [](int position, std::size_t count) {
        return position >= 0 && static_cast<std::size_t>(position) < count;
    };
    TLineSettings settings;
    settings.PortText = port;
    settings.Baud = within(baudIndex, BaudRates().size()) ? BaudRates()[static_cast<std::size_t>(baudIndex)] : 0;
    settings.StopBits = within(stopBitIndex, std::size(kStopBits)) ? kStopBits[stopBitIndex] : TStopBits::Two;
    settings.Parity = within(parityIndex, std::size(kParities)) ? kParities[parityIndex] : TParity::AsThePortHasIt;
    settings.SwitchText = switchText;
    return settings;
}
