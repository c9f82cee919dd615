/*
 * Converts between the serial panel's stored list positions and the link's line settings. The
 * constructor finds the default positions by looking up DefaultLineSettings() in BaudRates() and
 * the two item tables. Read and Write pass the five fields through IniFile keys in the "serial"
 * section, and LineSettings maps the positions back through the same tables. The list texts also
 * come from these tables, so the lists shown and the positions stored stay in the same order.
 */
#include "ui/settings/SerialPanelSettings.h"

#include "ui/settings/IniFile.h"
#include "link/SerialLine.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {

const QString kSection = QStringLiteral("serial");

// An item of one of the panel's lists: its text (marked for the form's
// catalogue where it is translated) and the setting it chooses.
template <class T>
struct TPanelItem {
    const char* text;
    T value;
};

// The stop-bit and parity lists (cgStopbit, cbParitybit) in list order: the
// settings file keeps their positions, so this order is its format. The baud
// list (cbbaudrate) holds BaudRates().
const TPanelItem<TStopBits> kStopBits[] = {{"2", TStopBits::Two}, {"1", TStopBits::One}};
// Texts marked in the TForm1Design context are translated by TextsOf at run time; unmarked ones
// such as "1" come back unchanged when no translation exists.
const TPanelItem<TParity> kParities[] = {{QT_TRANSLATE_NOOP("TForm1Design", "NONE"), TParity::None},
                                         {QT_TRANSLATE_NOOP("TForm1Design", "ODD"), TParity::Odd},
                                         {QT_TRANSLATE_NOOP("TForm1Design", "EVEN"), TParity::Even}};

template <class T, std::size_t N>
int PositionOf(const TPanelItem<T> (&items)[N], const T& value)
{
    // A value that is not in the table gives N, one past the end. For example, a parity missing
    // from kParities gives 3, which LineSettings treats as out of range.
    const auto found = std::find_if(items, items + N, [&value](const TPanelItem<T>& item) { return item.value == value; });
    return static_cast<int>(found - items);
}

template <class T, std::size_t N>
QStringList TextsOf(const TPanelItem<T> (&items)[N])
{
    QStringList texts;
    for (const TPanelItem<T>& item : items)
        texts << QCoreApplication::translate("TForm1Design", item.text);
    return texts;
}

}  // namespace

TSerialPanelSettings::TSerialPanelSettings()
{
    const TLineSettings line = DefaultLineSettings();
    port = line.PortText;
    // A default baud that is not in BaudRates() likewise gives BaudRates().size(), which
    // LineSettings turns into baud 0.
    baudIndex = static_cast<int>(std::find(BaudRates().begin(), BaudRates().end(), line.Baud) - BaudRates().begin());
    stopBitIndex = PositionOf(kStopBits, line.StopBits);
    parityIndex = PositionOf(kParities, line.Parity);
    switchText = line.SwitchText;
}

TSerialPanelSettings TSerialPanelSettings::Read(const QString& path)
{
    const IniFile ini(path);
    TSerialPanelSettings settings;
    // Each fallback is the default the constructor set, so a missing key, or a non-integer one for
    // the positions, keeps that default.
    settings.port = ini.ReadString(kSection, QStringLiteral("com"), settings.port);
    settings.baudIndex = ini.ReadInteger(kSection, QStringLiteral("baudrate"), settings.baudIndex);
    settings.stopBitIndex = ini.ReadInteger(kSection, QStringLiteral("stopbit"), settings.stopBitIndex);
    settings.parityIndex = ini.ReadInteger(kSection, QStringLiteral("paritybit"), settings.parityIndex);
    settings.switchText = ini.ReadString(kSection, QStringLiteral("conf"), settings.switchText);
    return settings;
}

bool TSerialPanelSettings::Write(const QString& path) const
{
    // Loaded again from disk, so the file's current content is kept and only these keys change;
    // Save fails if the file exists but could not be read.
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
        // The sign is tested before the cast, so -1 is rejected instead of becoming a huge
        // unsigned position.
        return position >= 0 && static_cast<std::size_t>(position) < count;
    };
    TLineSettings settings;
    settings.PortText = port;
    // Out-of-range positions fall back: baud 0, two stop bits, and the port's own parity. For
    // example, parityIndex 5 gives AsThePortHasIt.
    settings.Baud = within(baudIndex, BaudRates().size()) ? BaudRates()[static_cast<std::size_t>(baudIndex)] : 0;
    settings.StopBits = within(stopBitIndex, std::size(kStopBits)) ? kStopBits[stopBitIndex].value : TStopBits::Two;
    settings.Parity =
        within(parityIndex, std::size(kParities)) ? kParities[parityIndex].value : TParity::AsThePortHasIt;
    settings.SwitchText = switchText;
    return settings;
}

QStringList TSerialPanelSettings::StopBitItems()
{
    return TextsOf(kStopBits);
}

QStringList TSerialPanelSettings::ParityItems()
{
    return TextsOf(kParities);
}
