/*
 * Builds the About message box and wires a button to open it. The constructor fills it with Text
 * for the current folder. It uses the window icon at 64 pixels, or the standard information icon
 * when there is none. It deletes itself on close, so OpenOnClick can make a new box on each click,
 * open it without blocking and leave it to Qt.
 */
#include "ui/look/AboutBox.h"

#include "ui/look/WindowLanguage.h"
#include "dist/ProgramVersion.h"

#include <QApplication>
#include <QDir>
#include <QAbstractButton>

AboutBox::AboutBox(QWidget* parent) : QMessageBox(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About Kestro"));
    setTextFormat(Qt::PlainText);
    setText(Text(QDir::currentPath()));
    setStandardButtons(QMessageBox::Ok);
    const QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        setIcon(QMessageBox::Information);
    else
        setIconPixmap(icon.pixmap(64, 64));
    setAttribute(Qt::WA_DeleteOnClose);
}

QString AboutBox::Text(const QString& settingsFolder)
{
    // The program sets the version with its git revision; a window made without it shows the plain version.
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QLatin1String(KestroVersion());
    const QString language = LanguageCaption(LanguageInUse());
    // The placeholders are numbered out of order: arg fills them by number, so the folder goes to
    // %6 and the language to %7.
    return tr("Kestro %1\n"
              "Configures cellular serial data units (DTU) over a serial port.\n\n"
              "Qt %2 (built with Qt %3)\n"
              "%4\n"
              "Licence: %5\n"
              "Language: %7\n\n"
              "Settings file folder:\n%6")
        .arg(version, QLatin1String(qVersion()), QLatin1String(QT_VERSION_STR), QLatin1String(KestroCopyright()),
             QLatin1String(KestroLicence()), QDir::toNativeSeparators(settingsFolder), language);
}

void AboutBox::OpenOnClick(QAbstractButton& button)
{
    QObject::connect(&button, &QAbstractButton::clicked, &button, [&button] { (new AboutBox(button.window()))->open(); });
}
