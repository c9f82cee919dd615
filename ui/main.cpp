#include "ui/InfoOptions.h"
#include "ui/TForm1.h"
#include "ui/look/WindowLanguage.h"
#include "ui/settings/IniFile.h"

#include "dist/BuildRevision.h"
#include "dist/ProgramVersion.h"
#include "link/Link.h"
#include "platform/System.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    if (const std::optional<int> status = AnswerInfoOption(argc, argv))
        return *status;
    QApplication app(argc, argv);
    // The version with its revision for the About box; the desktop entry's name and icon.
    QApplication::setApplicationVersion(QString::fromStdString(KestroFullVersion()));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(KestroAppId()));
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(KestroAppId())));
    const TWindowTranslations translations(ChooseWindowLanguage(QString::fromStdString(LanguageOption(argc, argv)),
                                                               SettingsLanguage(QString::fromLatin1(kSettingsFileName)),
                                                               UserLanguages()));
    // Outlives the window: a wait still running when the window closes the
    // port meets a closed port, not a dead one. A local port or a unit behind
    // a serial device server, as the port field names it.
    TLink link;
    TForm1 Form1(link);
    Form1.show();
    return app.exec();
}
