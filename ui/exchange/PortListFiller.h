#pragma once

// Fills the port list each time the technician opens it: the four fixed
// names ("com1".."com4") first, then the serial ports the system reports at
// that moment (item text = the name that opens the port, tool tip = the
// system's description), then the ports of serial device servers
// (rfc2217://, socket://) that stood in the field since the window opened,
// the last one first: the one kept in kestro.ini among them. The text in the
// field stays as typed.

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;

class TPortListFiller : public QObject {
    Q_OBJECT

public:
    // (text that opens the port, description) of each port the system has now.
    using TPortSource = std::function<QList<QPair<QString, QString>>()>;

    // Watches the list; the list's items up to now are the fixed ones. The
    // ports come from the system unless another source is given.
    explicit TPortListFiller(QComboBox* list, TPortSource ports = {});

    // Puts the fixed names and the system's ports into the list now.
    void Fill();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* list_;
    int fixedCount_;
    TPortSource ports_;
    QStringList remote_;
};
