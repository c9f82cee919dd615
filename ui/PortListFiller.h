#pragma once

// Fills the port list each time the technician opens it: the four fixed
// names ("com1".."com4") first, then the serial ports the system reports at
// that moment (item text = the name that opens the port, tool tip = the
// system's description). The text in the field stays as typed.

#include <QObject>

class QComboBox;

class TPortListFiller : public QObject {
    Q_OBJECT

public:
    // Watches the list; the list's items up to now are the fixed ones.
    explicit TPortListFiller(QComboBox* list);

    // Puts the fixed names and the system's ports into the list now.
    void Fill();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* list_;
    int fixedCount_;
};
