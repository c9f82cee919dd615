#pragma once

// Shared by the binding and file tests: the real window, shown and active in
// a temporary current directory, with the error box and the question
// answered by the test; and records that show and build back unchanged.

#include "ErrorBox.h"
#include "TEdit.h"
#include "TForm1.h"
#include "TMemo.h"
#include "TestSupport.h"

#include "params/ParamRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <memory>
#include <string>

// How a test answers the window's file dialog.
enum class Answer {
    Accept,       // as the dialog's own Open button
    Cancel,
    ForceAccept,  // accepted whatever the name is (the dialog would open a folder instead)
};

class WindowFixture {
public:
    WindowFixture()
    {
        SetErrorBoxHook([this](const QString&, const QString& text) { errors << text; });
        SetQuestionHook([this](const QString& text) {
            questions << text;
            return answer;
        });
        window = std::make_unique<TForm1>();
    }

    ~WindowFixture()
    {
        window.reset();
        SetErrorBoxHook({});
        SetQuestionHook({});
    }

    bool Show() { return ShowActive(*window); }

    template <class T = QWidget>
    T* Control(const char* name) const
    {
        return window->findChild<T*>(QLatin1String(name));
    }
    TEdit* Edit(const char* name) const { return Control<TEdit>(name); }
    TMemo* Memo(const char* name) const { return Control<TMemo>(name); }
    QComboBox* List(const char* name) const { return Control<QComboBox>(name); }
    QCheckBox* Check(const char* name) const { return Control<QCheckBox>(name); }
    QString CurrentPage() const { return Control<QTabWidget>("PageControl2")->currentWidget()->objectName(); }

    // The user picks an item: the list's change handler runs.
    void Choose(const char* list, int item) const
    {
        QComboBox* box = List(list);
        box->setCurrentIndex(item);
        emit box->activated(item);
    }

    // Presses the button; the file dialog it opens is answered with `path`
    // from inside the dialog's own event loop.
    void Press(const char* button, const QString& path, Answer how = Answer::Accept)
    {
        stuck = false;
        QTimer::singleShot(0, window.get(), [this, path, how] {
            QFileDialog* dialog = Control<QFileDialog>("OpenDialog1");
            offered = dialog->selectedFiles().value(0);
            if (how == Answer::Cancel) {
                dialog->reject();
                return;
            }
            // Typed into the name field, as a technician would.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            // Through QDialog: QFileDialog keeps these two protected.
            QDialog* asDialog = dialog;
            if (how == Answer::ForceAccept)
                asDialog->done(QDialog::Accepted);
            else
                asDialog->accept();
            if (dialog->isVisible()) {
                stuck = true;
                dialog->reject();
            }
        });
        Control<QToolButton>(button)->click();
        QVERIFY(!stuck);
    }

    // The record the window builds now; a conversion error fails the check.
    TParamRecord Built()
    {
        TParamRecord record{};
        [&] { QVERIFY(window->BuildParamRecord(record)); }();
        return record;
    }

    TTempCurrentDir dir;
    std::unique_ptr<TForm1> window;
    QStringList errors;     // texts of the error boxes shown
    QStringList questions;  // texts of the questions asked
    bool answer = true;     // how the questions are answered
    QString offered;        // the name the file dialog offered when it last opened
    bool stuck = false;     // the file dialog would not take the name
};

inline QByteArray Bytes(const TParamRecord& record)
{
    return RecordToBytes(record);
}

inline TParamRecord FromBytes(const QByteArray& bytes)
{
    TParamRecord record{};
    RecordFromBytes(bytes, record);
    return record;
}

// A record that shows and builds back unchanged: every list value has an
// item, texts hold no zero byte and only zeros behind them, flags are 0 or 1,
// an enabled pattern holds at most 24 bytes and zeros behind them, a disabled
// one is all zero, and "QWIX" comes with UDP everywhere and packages of at
// most 992 bytes. Every other value of a field's width is allowed.
inline TParamRecord RandomSoundRecord(QRandomGenerator& rng)
{
    TParamRecord record{};
    for (const TFieldInfo& field : AllFields()) {
        if (field.block != TFieldBlock::ParamRecord)
            continue;
        switch (field.kind) {
        case TFieldKind::Number:
            SetUnsigned(record, field, rng.bounded(1u << (8 * field.width)));
            break;
        case TFieldKind::ListByText: {
            const int item = static_cast<int>(rng.bounded(static_cast<quint32>(field.items.size())));
            SetUnsigned(record, field, QByteArray(field.items[static_cast<std::size_t>(item)]).toUInt());
            break;
        }
        case TFieldKind::Selector:
            SetUnsigned(record, field, rng.bounded(static_cast<quint32>(field.items.size())));
            break;
        case TFieldKind::FlagOne:
        case TFieldKind::FlagNotZero:
            SetUnsigned(record, field, rng.bounded(2u));
            break;
        case TFieldKind::Address:
            SetAddress(record, field, rng.generate());
            break;
        case TFieldKind::Text: {
            QByteArray text(static_cast<int>(rng.bounded(static_cast<quint32>(field.width + 1))), '\0');
            for (char& c : text)
                c = static_cast<char>(1 + rng.bounded(255u));
            SetText(record, field, text);
            break;
        }
        case TFieldKind::PatternBytes:
            if (GetUnsigned(record, Field(field.name == std::string("heart_data") ? "heart_enable"
                                                                                   : "heart_ack_enable"))) {
                QByteArray pattern(static_cast<int>(rng.bounded(25u)), '\0');
                for (char& c : pattern)
                    c = static_cast<char>(rng.bounded(256u));
                SetPattern(record, field, pattern);
            }
            break;
        case TFieldKind::PatternCount:
        case TFieldKind::Reserved:
            break;
        }
    }
    if (GetUnsigned(record, Field("protocol")) == 1) {
        for (const char* type : {"center1_type", "center2_type", "center3_type"})
            SetUnsigned(record, Field(type), 1);
        SetUnsigned(record, Field("max_packet_len"), rng.bounded(993u));
    }
    return record;
}
