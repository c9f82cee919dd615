#pragma once

// The Compare window: field by field, every field whose value differs
// between two sides, with its label and page, its record name and both
// values as the window shows them (secrets "********" unless revealed in the
// window). The sides: the baseline and the window (as it opens), a file and
// the window, the baseline and a file, or, after a Set whose read-back
// differs, the record sent and the one read back (as it opens then, until
// the next baseline). While the window is one side, "Revert" puts the other
// side's value back into the window's field, one row or all of them; the
// fields the window cannot take the value of stay, and the dialog says which
// and why.

#include "params/ParamRecord.h"

#include <QDialog>

#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TChangeTracker;
class TFieldControls;

class TCompareDialog : public QDialog {
    Q_OBJECT

public:
    enum class TSides { BaselineAndWindow, FileAndWindow, BaselineAndFile, SentAndReadBack };

    // What the dialog does to the window it compares.
    struct TWindowActions {
        std::function<void(const TFieldInfo&, const TParamRecord&)> showField;  // one field, its list rule after it
        std::function<void(const TParamRecord&)> showRecord;                    // the whole record, as a Read does
    };

    // fields: the window's field controls; pages: its page control.
    TCompareDialog(QWidget& window, const TFieldControls& fields, QTabWidget& pages, TChangeTracker& tracker,
                   TWindowActions actions);

    // Chooses the sides; a file side reads the file given (or last chosen).
    // False when the file cannot be read as a record: the sides stay as they were.
    bool CompareSides(TSides sides, const QString& file = QString());

    // The fields of the rows, first to last.
    const std::vector<const TFieldInfo*>& Rows() const { return rows_; }
    // Puts the other side's value of the row's field into the window.
    void RevertRow(int row);
    void RevertAll();
    // What the last Revert could not put back, and why; empty when it put back all.
    QString RevertNote() const;

private:
    void ChooseFile();
    void Fill();
    // Says which of the fields asked for still differ after a Revert.
    void NoteNotReverted(const std::vector<const TFieldInfo*>& asked);
    bool Available(TSides sides) const;
    QString ShownValue(const TParamRecord& record, const TFieldInfo& field) const;
    QString WindowValue(const TFieldInfo& field) const;
    QString FieldCaption(const TFieldInfo& field) const;
    QString SideName(bool left) const;
    const TParamRecord& Reference() const;  // the left side: the one the window is compared with
    const TParamRecord& Other() const;      // the right side where it is not the window
    bool WindowIsASide() const { return sides_ == TSides::BaselineAndWindow || sides_ == TSides::FileAndWindow; }

    const TFieldControls& fields_;
    QTabWidget& pages_;
    TChangeTracker& tracker_;
    TWindowActions actions_;
    TSides sides_ = TSides::BaselineAndWindow;
    QString filePath_;
    std::optional<TParamRecord> file_;
    std::vector<const TFieldInfo*> rows_;

    QButtonGroup* sideButtons_ = nullptr;
    QLabel* fileName_ = nullptr;
    QTableWidget* table_ = nullptr;
    QPushButton* revertAll_ = nullptr;
    QLabel* revertNote_ = nullptr;
    QLabel* emptyNote_ = nullptr;   // what an empty table means
};
