#pragma once

#include "ui/binding/ParamBinding.h"
#include "ui/look/ErrorBox.h"

#include "params/ParamRecord.h"

#include <QMainWindow>

#include <functional>
#include <memory>

namespace Ui {
class TForm1Design;
}

class QComboBox;
class QLabel;
class TChangeMarks;
class TChangeTracker;
class TCompareDialog;
struct THistoryChoice;
class TExitCheckGuard;
class TSetJournal;
class TFieldControls;
class TLink;
class TParamFileCommands;
class TTracePane;
class TVerifyBox;
struct TSerialPanelSettings;

// The one window of Kestro. Its controls are defined in TForm1.ui and carry
// their names as object names (ui->ed_port1; tests find them by those names).
// Its handlers are private slots named after the control and event that run
// them, each handing over to a collaborator; every event reaches its handler
// through RunGuarded, which shows a conversion error in the error box and
// ends the handler.
//
// The window talks to the unit over the link it is given, which its owner
// (the program's entry, a test) keeps alive for the window's lifetime; a
// window made without one has a link of its own (a TLink, for a local
// port or a unit behind a serial device server, as the port field names). A window destroyed
// while connected closes the link's port, sending nothing.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    explicit TForm1(TLink& link, QWidget* parent = nullptr);
    ~TForm1() override;

    // The window's error box and question (tests answer them through its hooks).
    TErrorBox& ErrorBox() { return errorBox_; }
    // The record Read from file reads into: all zero at start, it keeps the
    // last file read whole until the next one is read whole.
    const TParamRecord& ParamFileBuffer() const;
    // Each field's control, page, mark and value (FieldControls.h).
    const TFieldControls& Fields() const { return *fields_; }

    // Status line: the one panel of StatusBar1.
    void ShowStatus(const QString& text);
    QString StatusText() const;

    // An exit check refuses its field's value: status "Invalid values, pls retry",
    // the field's page in front, focus back in the field, its whole text selected.
    // Undoing the focus move runs no other exit check.
    void RefuseField(QWidget* field);

    // Runs one handler; a conversion error ends it and shows the error box.
    void RunGuarded(const std::function<void()>& handler);

    // The window-record binding (ParamBinding.h), for tests and the command-line tool's window checks.
    void ShowParamRecord(const TParamRecord& record);
    // The record the fields make; a refusal is shown before it is given.
    TBuildResult BuildParamRecord();
    void ShowDeviceInfo(const TDeviceInfo& info);

    // The baseline and the changed fields' marks (ChangeTracker.h, ChangeMarks.h).
    TChangeTracker& Changes() const { return *changes_; }
    const TChangeMarks& ChangeMarks() const { return *marks_; }

signals:
    // The focus has left a field with an exit check, which runs next (for tests and diagnostics).
    void FieldExited(QWidget* field);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    // Each control's handler, named after the control and its event; each
    // runs through RunGuarded.
    // --- exchanges with the unit (TForm1Link.cpp)
    void Button4Click();  // Connect
    void Button5Click();  // Close serial
    void Button1Enter();  // Get
    void Button2Enter();  // Set
    // --- parameter files (TForm1Files.cpp)
    void SpeedButton1Click();  // Save to file
    void SpeedButton2Click();  // Read from file
    // --- dependent-control rules and Default (TForm1Rules.cpp)
    void cb_serial_ptclClick();
    void cbPtcl_selectChange();
    void cb_workmodeChange();
    void cb_insert_enableClick();
    void ck_enable_heartClick();
    void ck_enable_heart_ackClick();
    void Button3Click();  // Default
    // --- changed fields (TForm1Changes.cpp)
    void sb_compareClick();  // Compare
    void bt_historyClick();  // History: the unit's backups and Sets

private:
    TForm1(std::unique_ptr<TLink> ownLink, TLink* link, QWidget* parent);

    void SetUpLook();
    void WireHandlers();
    // Exit checks, key filters and typing limits from the field list's columns.
    void BindFieldRules();

    // --- start-up and shut-down (TForm1Startup.cpp)
    void FormCreate();
    void FormShow();
    void FormClose();
    void SaveSettings();

    // A window made without a link owns this one; link_ is the one it uses.
    std::unique_ptr<TLink> ownLink_;
    TLink& link_;
    std::unique_ptr<Ui::TForm1Design> ui;
    std::unique_ptr<TFieldControls> fields_;
    TErrorBox errorBox_;
    bool shown_ = false;

    // --- exit-check guard: focus tracking, exit checks, refusal and its undo (ExitCheckGuard.h)
    std::unique_ptr<TExitCheckGuard> exitChecks_;
    // The field list's check for the field left (TForm1Rules.cpp).
    void CheckFieldOnExit(QWidget* field);

    // --- field rules and defaults (TForm1Rules.cpp)
    // Runs the rule of a list, as if the technician had chosen its item.
    void RunListRule(TListRule rule);

    // --- parameter files and the window-record binding (ParamFileCommands.h, TForm1Files.cpp)
    void SetUpParamFiles();
    std::unique_ptr<TParamFileCommands> files_;
    // One field of the record into its control, its list rule after it.
    void ShowParamField(const TFieldInfo& field, const TParamRecord& record);

    // --- serial panel settings: the panel to and from the settings file (SerialPanelSettings.h, TForm1Startup.cpp)
    TSerialPanelSettings SerialPanelSettings() const;
    void ShowSerialPanelSettings(const TSerialPanelSettings& settings);

    // --- baseline, changed fields and Compare (TForm1Changes.cpp)
    void SetUpChangeTracking();
    // The Compare window, open, on its first sides.
    TCompareDialog* OpenCompare();
    // What History handed back: a Compare, or the backup restored into the window.
    void TakeHistoryChoice(const THistoryChoice& choice);
    // The backup's values into the window as the values to set; the baseline stays.
    void RestoreBackup(const QString& path);
    // An inventory row's record, named for the question if it looks like no record.
    void RestoreStoredRecord(const QByteArray& bytes, const QString& name);
    // Get, when the technician lets it replace unsent changes; true once the unit's values are in.
    bool GetAfterAsking();
    void AddBaselineLabel();
    // Without unsent, unsaved changes, or when the technician answers the
    // question about them (ending in `then`, "Close anyway?") yes: true.
    bool ConfirmReplace(const QString& then);
    // The record just read from or saved to a file becomes the baseline;
    // unit: the serial number of the unit its values came from (a backup's,
    // or the unit's whose values were saved), so that a Set on another asks.
    void TakeFileAsBaseline(const TParamRecord& record, const QString& path, const QString& unit);
    TChangeTracker* changes_ = nullptr;
    std::unique_ptr<TChangeMarks> marks_;
    QLabel* baselineLabel_ = nullptr;

    // --- the unit of this connection, the backup before a Set and the log line after it (SetJournal.h)
    std::unique_ptr<TSetJournal> journal_;
    // Whether a Set reads the record back (the "Verify" box right of Set and Trace).
    std::unique_ptr<TVerifyBox> verify_;

    // --- traffic trace: the pane under the pages and its Trace button (TracePane.h)
    TTracePane* tracePane_ = nullptr;

    // --- exchanges with the unit: the lock, the steps and the outcome texts on the window's link (ExchangeController.h, TForm1Link.cpp)
    void SetLinkStartValues();                   // RxCount 0, unit not in configuration mode, MaxFrameLen 1500
    void ClosePortOnExit();                      // at close: the port, if the unit is in configuration mode; nothing sent
    void FillLists();                            // the serial panel's (cbbaudrate: the first chosen), the debug level's start
    void ShowStartingDebugLevel();               // cb_report: DEBUG, the factory level, as a fresh window shows it
    struct TLineSettings LineSettings() const;   // the serial panel, read now
    class TExchangeController& Exchanges();      // made on first use
    class TExchangeController* exchanges_ = nullptr;
};
