// The window's trace pane against kestro-sim: hidden at first, shown by its
// button after Set, filled as a Get runs, saved as the command-line tool's
// trace of the same exchange, kept to its last events, and remembered in the
// settings file.

#include "WindowOnSim.h"

#include "ui/trace/TracePane.h"

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

// Finds the pane by its object name.
TTracePane* Pane(TWindowOnSim& w) { return w.Find<TTracePane>("TracePane"); }

QStringList FileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Splitting after a final newline leaves one empty string; it is removed so the list matches
    // the pane's lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool AnyEndsWith(const QStringList& lines, const char* text)
{
    // Trace lines begin with a time, so only their endings are compared.
    return std::any_of(lines.begin(), lines.end(), [text](const QString& line) { return line.endsWith(QLatin1String(text)); });
}

// The lines of one Get, from its request to its last wait's end, without
// their times and without the reads (how bytes come in pieces varies).
QStringList GetExchange(const QStringList& lines)
{
    // Each trace line begins with a time of day to the millisecond; it is replaced by TIME so that
    // two runs compare equal.
    const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d"));
    QStringList exchange;
    bool inGet = false;
    for (const QString& line : lines) {
        // Lines before the first line holding this request are skipped.
        if (line.contains(QLatin1String("->  AA 03 06 00 B3 BB")))
            inGet = true;
        // Read lines carry "  <   " and are dropped.
        if (!inGet || line.contains(QLatin1String("  <   ")))
            continue;
        exchange << QString(line).replace(time, QStringLiteral("TIME"));
        // The end of the last wait closes the exchange, and nothing after it is taken.
        if (line.contains(QLatin1String("wait ended: device information")))
            break;
    }
    return exchange;
}

}  // namespace

class TracePaneTest : public QObject {
    Q_OBJECT

private slots:
    void paneIsHiddenUntilItsButtonAfterSetIsPressed()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        auto* dock = w.Find<QDockWidget>("TraceDock");
        QVERIFY(dock != nullptr);
        QVERIFY(!dock->isVisible());
        QToolButton* trace = w.Button("sb_trace");
        QCOMPARE(trace->text(), QStringLiteral("Trace"));
        auto* row = w.Find<QWidget>("Panel8")->layout();
        // The Trace button sits right after the Set button in Panel8's row.
        QCOMPARE(row->indexOf(trace), row->indexOf(w.Button("sb_setpar")) + 1);

        const int height = w.Window().height();
        trace->click();
        QVERIFY(dock->isVisible());
        QVERIFY(trace->isChecked());
        QVERIFY(w.Window().height() > height);   // the pages keep their room
        trace->click();
        QVERIFY(!dock->isVisible());
    }

    void getFillsThePaneAsTheCommandLineTraceOfTheSameExchange()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.PressConnect();
        w.PressGet();
        QCOMPARE(w.Status(), QStringLiteral("Get parameter success"));
        const QStringList lines = Pane(w)->Lines();
        QVERIFY(AnyEndsWith(lines, "  ->  2B 2B 2B 2B 2B 2B        switch command \"++++++\""));
        QVERIFY(AnyEndsWith(lines, "  <-  AA 03 B8 02 ... (696 bytes, checksum ok)  parameters"));
        QVERIFY(lines.last().endsWith(QLatin1String("  ..  wait ended: device information taken")));

        // "Save..." writes the lines shown.
        const QString saved = w.dir.Path() + QStringLiteral("/window.trace");
        // Made when first opened: start-up reads no folder.
        QVERIFY(w.Window().findChildren<QFileDialog*>().isEmpty());
        w.Find<QPushButton>("sb_trace_save")->click();
        auto* dialog = w.Find<QFileDialog>("TraceSaveDialog");
        QVERIFY(dialog->isVisible());
        dialog->selectFile(saved);
        // QFileDialog's accept is not public, so it is called through QDialog; because it is
        // virtual, the file dialog's own accept still runs.
        static_cast<QDialog*>(dialog)->accept();
        QCOMPARE(FileLines(saved), lines);

        // kestro-cli's trace of a Get on the same unit.
        w.PressClose();
        const QString cliTrace = w.dir.Path() + QStringLiteral("/cli.trace");
        QProcess cli;
        cli.start(QStringLiteral(KESTRO_CLI_PATH), {"--port", w.Sim().PortPath(), "--trace", cliTrace, "get",
                                                    w.dir.Path() + QStringLiteral("/record.bin")});
        QVERIFY(cli.waitForFinished(10000));
        QCOMPARE(cli.exitCode(), 0);
        const QStringList exchange = GetExchange(lines);
        // More than 50 lines guards against both traces being empty or cut short.
        QVERIFY(exchange.size() > 50);
        QCOMPARE(GetExchange(FileLines(cliTrace)), exchange);
    }

    void clearCopyAndAFileThatCannotBeWritten()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        TTracePane* pane = Pane(w);
        pane->AddEvent({"first"});
        pane->AddEvent({"second", "  more"});
        w.Find<QPushButton>("sb_trace_copy")->click();
        // Every line of each event, wrapped ones included, is copied one per line, with a final
        // newline.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("first\nsecond\n  more\n"));
        // Saving into a folder that does not exist fails and returns false.
        QVERIFY(!pane->SaveTo(w.dir.Path() + QStringLiteral("/no-such-folder/x.trace")));
        w.Find<QPushButton>("sb_trace_clear")->click();
        QCOMPARE(pane->Lines(), QStringList());
        QCOMPARE(pane->EventCount(), 0);
    }

    void paneKeepsItsLastEvents()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        TTracePane* pane = Pane(w);
        const int extra = 25;
        for (int i = 0; i < TTracePane::MaxEvents + extra; ++i)
            pane->AddEvent(i % 2 ? QStringList{QString::number(i)} : QStringList{QString::number(i), "  wrapped"});
        QCOMPARE(pane->EventCount(), TTracePane::MaxEvents);
        const QStringList lines = pane->Lines();
        QCOMPARE(lines.first(), QString::number(extra));
        QCOMPARE(lines.mid(lines.size() - 3), QStringList({QString::number(TTracePane::MaxEvents + extra - 2),
                                                          QString::number(TTracePane::MaxEvents + extra - 1), "  wrapped"}));
        QCOMPARE(lines.size(), TTracePane::MaxEvents * 3 / 2);
    }

    void shownAndHeightAreRememberedInTheirOwnSection()
    {
        TWindowOnSim w;
        QVERIFY(w.Ready());
        w.Button("sb_trace")->click();
        w.Window().close();
        QFile ini(w.dir.Path() + QStringLiteral("/kestro.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        // The settings file may use either line ending; its [trace] section must hold shown=1
        // followed by height.
        QVERIFY2(text.contains("[trace]\r\nshown=1\r\nheight=") || text.contains("[trace]\nshown=1\nheight="),
                 text.constData());

        // A new window reads the same settings, so its pane is shown.
        TForm1 again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(again.findChild<QDockWidget*>(QStringLiteral("TraceDock"))->isVisible());
    }
};

QTEST_MAIN(TracePaneTest)
#include "TracePaneTest.moc"
