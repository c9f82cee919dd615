/*
 * Moves the serial panel's choices between the "serial" section of the settings file and the line
 * settings a connection uses. Read starts from a default-built settings object, so each key
 * missing from the file keeps that default. Write puts the same five keys back and returns whether
 * the file could be saved. LineSettings turns the stored list positions into line values.
 */
#include "SerialPanelSettings.h"

#include "IniFile.h"
#include "link/SerialLine.h"

namespace {

const QString kSection = QStringLiteral("serial");

}  // namespace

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
    // The panel's lists in their order: cbbaudrate holds BaudRates(),
    // cgStopbit "2" and "1", cbParitybit none, odd, even.
    static const TStopBits stopBits[] = {TStopBits::Two, TStopBits::One};
    static const TParity parities[] = {TParity::None, TParity::Odd, TParity::Even};
    const auto within = [](int position, std::size_t count) {
        return position >= 0 && static_cast<std::size_t>(position) < count;
    };
    TLineSettings settings;
    settings.PortText = port;
    // A position outside BaudRates() gives Baud 0 instead of indexing past the list; for example,
    // baudIndex -1, or one equal to the list's size, both give 0.
    settings.Baud = within(baudIndex, BaudRates().size()) ? BaudRates()[static_cast<std::size_t>(baudIndex)] : 0;
    // Position 1 gives One and position 0 gives Two; any other position, such as 5, falls back to
    // Two, the list's first item.
    settings.StopBits = within(stopBitIndex, 2) ? stopBits[stopBitIndex] : TStopBits::Two;
    // A position outside 0..2, such as 3, picks no parity and leaves it as the port has it.
    settings.Parity = within(parityIndex, 3) ? parities[parityIndex] : TParity::AsThePortHasIt;
    settings.SwitchText = switchText;
    return settings;
}
