#include "ui/look/AboutBox.h"

#include "dist/ProgramVersion.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QToolButton>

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
    // The language in use names itself: each catalogue translates "English"
    // into its own language's name.
    const QString language = tr("English", "the name of the window's language");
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

void AboutBox::AddButtonTo(QWidget* operateBar)
{
    auto* button = new QToolButton(operateBar);
    button->setObjectName(QStringLiteral("sb_about"));
    button->setText(QStringLiteral("?"));
    button->setToolTip(tr("About Kestro"));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(25, 25);
    operateBar->layout()->addWidget(button);
    QObject::connect(button, &QToolButton::clicked, operateBar, [operateBar] {
        (new AboutBox(operateBar->window()))->open();
    });
}
