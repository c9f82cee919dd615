// Each program answers --version with the project's version (and --help for
// the window), without a display: the window's options are answered, and
// unknown ones refused, before the application starts.
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// exitCode stays -1, and both texts stay empty, when the program did not finish in time or did not
// exit normally, so any row expecting 0 or 2 fails.
struct TRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program to its end with no X or Wayland display variables and returns its exit code and
// both output streams as text.
TRun Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A window would need this platform's display, which is not there.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    TRun run;
    // Thirty seconds at most; a crash counts as an abnormal exit and leaves the default TRun.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    // Text lines of a Windows program end in "\r\n".
    const auto text = [](const QByteArray& bytes) {
        return QString::fromUtf8(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    };
    // The process has finished, so everything it wrote is already buffered and read here in one
    // go.
    run.out = text(process.readAllStandardOutput());
    run.err = text(process.readAllStandardError());
    return run;
}

}  // namespace

class ProgramVersionTest : public QObject {
    Q_OBJECT

private slots:
    // kestro-sim is tried only when its path is defined; the "get --version" row checks that
    // --version is still answered when it follows a command.
    void versionOption_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("kestro") << KESTRO_PATH << "kestro" << QStringList{"--version"};
        QTest::newRow("kestro-cli") << KESTRO_CLI_PATH << "kestro-cli" << QStringList{"--version"};
        QTest::newRow("kestro-cli, with a command") << KESTRO_CLI_PATH << "kestro-cli" << QStringList{"get", "--version"};
#ifdef KESTRO_SIM_PATH
        QTest::newRow("kestro-sim") << KESTRO_SIM_PATH << "kestro-sim" << QStringList{"--version"};
#endif
    }

    void versionOption()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        const TRun run = Run(path, arguments);
        QCOMPARE(run.exitCode, 0);
        // --version writes nothing to standard error.
        QCOMPARE(run.err, QString());
        const QString firstLine = run.out.section(QLatin1Char('\n'), 0, 0);
        // The first line is the name, a space and the version, optionally followed by a lowercase
        // hex revision with an optional "-dirty", e.g. "kestro-cli V (git 1a2b3c4d-dirty)" for
        // version V; both name and version are escaped, so a dot in the version matches only a
        // dot.
        const QRegularExpression expected(QStringLiteral("^%1 %2( \\(git [0-9a-f]+(-dirty)?\\))?$")
                                              .arg(QRegularExpression::escape(name),
                                                   QRegularExpression::escape(QStringLiteral(KESTRO_EXPECTED_VERSION))));
        QVERIFY2(expected.match(firstLine).hasMatch(), qPrintable(firstLine));
        QVERIFY2(run.out.contains(QStringLiteral("Licence: ")), qPrintable(run.out));
    }

    // --help for the window exits 0 under the same missing display, so it is answered before any
    // window needs one.
    void windowHelpNeedsNoDisplay()
    {
        const TRun run = Run(QStringLiteral(KESTRO_PATH), {QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith(QStringLiteral("Usage: kestro ")), qPrintable(run.out));
        QVERIFY(run.out.contains(QStringLiteral("kestro.ini in the current folder")));
        QVERIFY(run.out.contains(QStringLiteral("--version")));
    }

    // Refused as kestro-cli and kestro-sim refuse theirs: before any window
    // (there is no display here), usage on standard error, exit status 2.
    void windowRefusesUnknownArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << "--bogus";
        // A Qt option with its value is passed over, and the first unknown argument after it is
        // the one named.
        QTest::newRow("after a Qt option") << QStringList{"-platform", "offscreen", "-x"} << "-x";
        // -reverse is a flag, so a value joined to it with '=' makes the whole argument unknown.
        QTest::newRow("flag given a value") << QStringList{"-reverse=yes"} << "-reverse=yes";
        QTest::newRow("value after '=' where Qt reads none") << QStringList{"--platform=offscreen"} << "--platform=offscreen";
        // An option that needs a value but is given none is named on its own.
        QTest::newRow("Qt option without its value") << QStringList{"-style"} << "-style";
        QTest::newRow("stray argument") << QStringList{"units.par"} << "units.par";
    }

    void windowRefusesUnknownArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        const TRun run = Run(QStringLiteral(KESTRO_PATH), arguments);
        // Exit status 2, nothing on standard output, and the error's first line names the argument
        // exactly as it was given.
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(QStringLiteral("kestro: unknown option %1 (see --help)\n").arg(named)),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("Usage: kestro ")), qPrintable(run.err));
    }

    // --lang takes the languages the window speaks, nothing else.
    void windowRefusesAnUnknownLanguage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("given");
        QTest::newRow("another language") << QStringList{"--lang", "fr"} << "fr";
        QTest::newRow("after '='") << QStringList{"--lang=zh_TW"} << "zh_TW";
        // With no value the message quotes an empty string: "not ''".
        QTest::newRow("no value") << QStringList{"--lang"} << "";
        QTest::newRow("a locale's codeset") << QStringList{"--lang", "zh_CN.UTF-8"} << "zh_CN.UTF-8";
    }

    void windowRefusesAnUnknownLanguage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, given);
        const TRun run = Run(QStringLiteral(KESTRO_PATH), arguments);
        // The same status 2 and usage on standard error as for an unknown option, with a message
        // naming both accepted languages.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("kestro: --lang takes zh_CN or en, not '%1'\n").arg(given)),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("Usage: kestro ")), qPrintable(run.err));
    }
};

// The test itself shows no window; only the programs it starts are run, each in its own process.
QTEST_GUILESS_MAIN(ProgramVersionTest)
#include "ProgramVersionTest.moc"
