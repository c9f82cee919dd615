#include "SerialPanelSettings.h"

#include "IniFile.h"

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
