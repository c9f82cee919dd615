#pragma once

// The serial panel's settings as the settings file keeps them between runs:
// the port text, the list positions of baud rate, stop bits and parity, and
// the connect switch command.

#include <QString>
#include <QStringList>

struct TLineSettings;

struct TSerialPanelSettings {
    // The panel showing the link's default line settings.
    TSerialPanelSettings();

    QString port;
    int baudIndex;
    int stopBitIndex;
    int parityIndex;
    QString switchText;

    // The settings in the file; a missing file or key gives the default.
    static TSerialPanelSettings Read(const QString& path);
    // Writes the five keys into the file, keeping everything else in it;
    // false when the file could not be written.
    bool Write(const QString& path) const;

    // The panel's list positions as line settings: baud from its position in
    // BaudRates(), stop bits and parity from their lists' items; any other
    // position chooses nothing.
    TLineSettings LineSettings() const;

    // The items of the panel's stop-bit and parity lists, in list order, in
    // the window's language.
    static QStringList StopBitItems();
    static QStringList ParityItems();
};
