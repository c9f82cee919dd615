// What the user runs the program with on POSIX systems: the languages asked
// for, and whether standard error is a terminal.
#include "platform/System.h"

#include <unistd.h>

QStringList UserLanguages()
{
    QString locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = QString::fromLocal8Bit(qgetenv(name));
        if (!locale.isEmpty())
            break;
    }
    // The locale without its codeset and modifier: "zh_CN.UTF-8" is "zh_CN".
    locale = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX"))
        return {};
    QStringList languages = QString::fromLocal8Bit(qgetenv("LANGUAGE")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    languages << locale;
    return languages;
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }
