#pragma once

// The units of a provisioning run: a CSV file (RFC 4180, UTF-8) whose header
// names a column "port" and columns named after parameter fields; each
// further line is one unit, its port and its own values. Read as a
// spreadsheet writes it: lines end in CRLF, LF or a lone CR; blanks around a
// cell are not part of it (inside quotes they are); a line of empty cells
// (",,,") is no unit; the header's names in any letter case, its empty
// columns at the end dropped; cells separated by semicolons where the
// header has semicolons and no comma.

#include <QString>
#include <QStringList>

#include <vector>

// The column of the serial number the unit on a row's port must have.
inline constexpr char kExpectedSerialColumn[] = "sn";

struct TUnitRow {
    int line = 0;   // the file's line the row starts on, from 1
    QString port;
    QString expectedSerial;   // the row's sn cell; empty: any unit
    // "name=value" for each of the row's values; an empty cell gives none.
    QStringList assignments;
};

struct TUnitsFile {
    QStringList columns;   // the header's names, "port" among them
    std::vector<TUnitRow> rows;
};

// The header and the rows in file order. A missing or unreadable file, one
// that is not UTF-8, a header without "port" or with a column named twice, a
// line with another number of cells than the header, an empty, repeated or
// unusable remote port (rfc2217://HOST:PORT, socket://HOST:PORT), two rows
// expecting the same sn throw TCliError (ExitBadInput) naming the file's
// line. The field names themselves are judged by the edits.
TUnitsFile ReadUnitsFile(const QString& path);

// Where a row stands, for its messages: "units.csv line 3".
QString RowPlace(const QString& path, const TUnitRow& row);
