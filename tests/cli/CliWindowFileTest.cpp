// show, diff and edit on parameter files made by the window's own Save: the
// real window (offscreen) fills its fields, Save writes the file, and the
// command line reads it as the window wrote it.

#include "CliRun.h"

#include "ui/TForm1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets the real window in a fresh temporary folder, so its settings and saved files stay
// apart from other tests.
class CliOnWindowFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The window keeps its settings file in the current folder.
        previousDir_ = QDir::currentPath();
        // The window keeps its settings in the current folder, so it is switched to the temporary
        // one; TearDown switches back.
        QDir::setCurrent(dir_.path());
        window_ = std::make_unique<TForm1>();
        // The hooks stand in for message boxes: error texts are collected for TearDown to check,
        // and questions are answered yes, so no modal box blocks the test.
        window_->ErrorBox().SetErrorHook([this](const QString&, const QString& text) { errors_ << text; });
        window_->ErrorBox().SetQuestionHook([](const QString&) { return true; });
        window_->show();
        // The window must be exposed before its buttons are clicked.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    void TearDown() override
    {
        // The window is destroyed before the folder is restored and before the temporary folder is
        // removed.
        window_.reset();
        QDir::setCurrent(previousDir_);
        EXPECT_TRUE(errors_.isEmpty()) << qPrintable(errors_.join(" | "));
    }

    void Type(const char* field, const QString& text)
    {
        // Widgets are looked up by object name; a failed ASSERT here only returns from this
        // helper, and the test goes on.
        auto* edit = window_->findChild<QLineEdit*>(QLatin1String(field));
        ASSERT_NE(edit, nullptr) << field;
        edit->setText(text);
    }

    void Choose(const char* list, int item)
    {
        auto* box = window_->findChild<QComboBox*>(QLatin1String(list));
        ASSERT_NE(box, nullptr) << list;
        box->setCurrentIndex(item);
    }

    // Presses "Save to file" and answers its dialog with the file's name.
    QString Save(const QString& name)
    {
        const QString path = dir_.filePath(name);
        // A zero-delay timer runs once the event loop turns, which happens inside the modal file
        // dialog opened by the click below; it fills in the name and accepts the dialog.
        QTimer::singleShot(0, window_.get(), [this, path] {
            auto* dialog = window_->findChild<QFileDialog*>(QStringLiteral("OpenDialog1"));
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        // The click returns only after the dialog has closed and Save has run.
        window_->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"))->click();
        // A saved record is 690 bytes; any other size means Save wrote nothing usable.
        EXPECT_EQ(FileBytes(path).size(), 690) << "the window's Save wrote no record";
        return path;
    }

    void FillFields()
    {
        Type("ed_apn", QStringLiteral("fleet.example"));
        Type("ed_pw", QStringLiteral("pw-123"));
        Type("edPincode", QStringLiteral("1234"));
        Type("ed_ip1", QStringLiteral("10.0.0.7"));
        Type("ed_port1", QStringLiteral("5000"));
        Choose("cb_workmode", 1);
        Choose("cbParitybit", 0);
    }

    QTemporaryDir dir_;
    QString previousDir_;
    QStringList errors_;
    std::unique_ptr<TForm1> window_;
};

} // namespace

TEST_F(CliOnWindowFiles, ShowReadsAFileSavedByTheWindowAsTheWindowShowedIt)
{
    FillFields();
    const QString file = Save(QStringLiteral("saved.par"));
    const TCliRun run = RunCli({"show", file});
    ASSERT_EQ(run.status, 0) << qPrintable(run.Err());
    const QStringList lines = run.OutLines();
    EXPECT_EQ(ValueOf(lines, "apn"), "fleet.example");
    EXPECT_EQ(ValueOf(lines, "center1_ip"), "10.0.0.7");
    EXPECT_EQ(ValueOf(lines, "center1_port"), "5000");
    EXPECT_EQ(ValueOf(lines, "work_mode"), "WAKEUP");
    // Secrets are masked by default.
    EXPECT_EQ(ValueOf(lines, "ppp_password"), "********");
    EXPECT_EQ(ValueOf(lines, "sim_pin"), "********");
    EXPECT_FALSE(run.Out().contains("pw-123"));

    // --show-secrets prints the secret fields as stored.
    const QStringList shown = RunCli({"show", file, "--show-secrets"}).OutLines();
    EXPECT_EQ(ValueOf(shown, "ppp_password"), "pw-123");
    EXPECT_EQ(ValueOf(shown, "sim_pin"), "1234");
}

TEST_F(CliOnWindowFiles, DiffAndEditAgreeWithTheWindowByteForByte)
{
    FillFields();
    const QString before = Save(QStringLiteral("before.par"));
    Type("ed_port1", QStringLiteral("6000"));
    Type("ed_pw", QStringLiteral("pw-456"));
    const QString after = Save(QStringLiteral("after.par"));

    const TCliRun diff = RunCli({"diff", before, after});
    EXPECT_EQ(diff.status, 1);
    // diff exits with 1 when the files differ; the password shows as changed even though both
    // values are masked.
    EXPECT_EQ(diff.OutLines(), (QStringList {"ppp_password: ******** -> ********", "center1_port: 5000 -> 6000"}));

    // The same change made on the command line gives the file the window saved.
    const TCliRun edit = RunCli({"edit", before, "center1_port=6000", "ppp_password=pw-456"});
    ASSERT_EQ(edit.status, 0) << qPrintable(edit.Err());
    // edit rewrote "before" in place, and the result matches the file the window saved byte for
    // byte.
    EXPECT_EQ(FileBytes(before), FileBytes(after));
    // Identical files give diff status 0.
    EXPECT_EQ(RunCli({"diff", before, after}).status, 0);
}

// The QApplication must exist before any test creates a window.
int main(int argc, char** argv)
{
    // No display: the window runs offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
