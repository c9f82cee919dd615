// Time to read the settings file and write it back, with a [serial] section of
// many lines against an empty file in the same run: the settings file on its
// own, and the window's start-up and close, which read and write it.
// Usage: bench_settings_file [lines]   (default 100000; goal: under 0.5 s)
#include "ui/settings/IniFile.h"
#include "ui/TForm1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Unrelated keys first, so each of the window's keys is found, or added, after all of them.
QByteArray SerialSection(int lines)
{
    QByteArray bytes = "[serial]\r\n";
    bytes.reserve(lines * 24);
    for (int i = 0; i < lines; ++i)
        bytes += "note" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\r\n";
    return bytes + "com=/dev/ttyUSB0\r\n[other]\r\nx=1\r\n";
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The five keys read and written as the window does, and the file saved.
double IniFileSeconds(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    IniFile ini(path);
    const QString section = QStringLiteral("serial");
    const QString port = ini.ReadString(section, QStringLiteral("com"), QStringLiteral("com1"));
    int sum = 0;
    for (const char* key : {"baudrate", "stopbit", "paritybit"})
        sum += ini.ReadInteger(section, QLatin1String(key), 0);
    const QString conf = ini.ReadString(section, QStringLiteral("conf"), QStringLiteral("++++++"));
    ini.WriteString(section, QStringLiteral("com"), port);
    for (const char* key : {"baudrate", "stopbit", "paritybit"})
        ini.WriteInteger(section, QLatin1String(key), sum);
    ini.WriteString(section, QStringLiteral("conf"), conf);
    if (!ini.Save())
        std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
    return timer.nsecsElapsed() / 1e9;
}

// The window created (it reads the file) and closed (it writes the file back).
double WindowSeconds()
{
    QElapsedTimer timer;
    timer.start();
    {
        TForm1 form;
        form.close();
    }
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 1;
    const QString file = dir.filePath(QStringLiteral("kestro.ini"));
    const QByteArray big = SerialSection(lines);

    std::printf("settings file with a [serial] section of %d lines (%.1f MB) against an empty file\n", lines,
                big.size() / 1e6);
    std::printf("%-28s %12s %12s %12s\n", "", "empty (s)", "long (s)", "difference");
    struct Row {
        const char* name;
        double (*run)(const QString&);
    };
    const Row rows[] = {
        {"settings file read+written", IniFileSeconds},
        {"window start-up and close", [](const QString&) { return WindowSeconds(); }},
    };
    for (const Row& row : rows) {
        if (!WriteFile(file, QByteArray()))
            return 1;
        const double empty = row.run(file);
        if (!WriteFile(file, big))
            return 1;
        const double full = row.run(file);
        std::printf("%-28s %12.4f %12.4f %12.4f\n", row.name, empty, full, full - empty);
    }
    std::printf("goal: the long section read and written in under 0.5 s\n");
    return 0;
}
