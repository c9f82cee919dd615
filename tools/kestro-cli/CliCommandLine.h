#pragma once

// The command line of kestro-cli: the line options shared by every command
// that talks to a unit, the command, its own flags and its operands, and the
// help texts. Options may stand before or after the command; "--opt VALUE"
// and "--opt=VALUE" are the same, and "--" ends the options.

#include "link/SerialLine.h"

#include <QString>
#include <QStringList>

struct TCliArgs {
    QString command;          // "info", "get", ...; empty with --help alone
    QStringList operands;     // files, NAME=VALUE assignments
    QStringList ports;        // as given, in order; the default when none is
    TLineSettings line;       // baud, stop bits, parity, switch (the port text is each unit's)
    bool verify = true;       // set, provision, restore: read the record back (--no-verify: not)
    bool verifyGiven = false; // --verify, the default, still taken
    bool noVerify = false;    // --no-verify
    bool json = false;
    bool showSecrets = false;
    bool force = false;       // send a record the window cannot hold, or onto another unit
    bool dryRun = false;      // provision: check and show, open nothing
    int jobs = 0;             // units worked on at once; 0: all
    int retries = 0;          // connects again to a unit that did not answer
    QString retryFailed;      // provision's --retry-failed: an earlier report
    QString reportFile;       // --report; empty: none
    QString backupDir;        // --backup-dir; the backups' folder by default
    QString logFile;          // --log; the set log by default
    QString inventory;        // --inventory URL; empty: the SQLite file beside the log
    QString unitsFile;        // provision's --units
    QString expectSerial;     // set's --expect-sn: the serial number of the unit on the port
    QString tracePath;        // --trace: a file, or "-" for standard error
    bool help = false;        // --help, or the help command
    bool version = false;     // --version
};

// Reads the arguments after the program's name: first scanned (options and
// their values, the command and its operands), then checked against the
// command's entry in the command table. Bad usage throws TCliError with
// ExitBadInput. The line settings start as DefaultLineSettings(), and a
// command that talks to a unit gets its port when no --port is given.
TCliArgs ParseCommandLine(const QStringList& arguments);

// The function that runs the command, from the command table; null for
// help and for a name the table does not hold.
using TCommandRun = int (*)(const TCliArgs&);
TCommandRun CommandRun(const QString& command);

// The program's help, or one command's (an unknown command throws).
QString ProgramHelp();
QString CommandHelp(const QString& command);
