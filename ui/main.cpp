#include "InfoOptions.h"
#include "TForm1.h"

#include "dist/ProgramVersion.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    if (const std::optional<int> status = AnswerInfoOption(argc, argv))
        return *status;
    QApplication app(argc, argv);
    // The desktop entry's name and its icon, as installed by the package.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(KestroAppId()));
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(KestroAppId())));
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
