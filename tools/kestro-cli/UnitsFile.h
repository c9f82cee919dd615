#pragma once

// The units of a provisioning run: a CSV file (RFC 4180, UTF-8) whose header
// names a column "port" and columns named after parameter fields; each
// further line is one unit, its port and its own values.

#include <QString>
#include <QStringList>

#include <vector>

struct TUnitRow {
    QString port;
    // "name=value" for each of the row's values; an empty cell gives none.
    QStringList assignments;
};

// The rows in file order. A missing or unreadable file, a header without
// "port" or with a column named twice, a line with another number of cells
// than the header, an empty, repeated or unusable remote port
// (rfc2217://HOST:PORT, socket://HOST:PORT) throw TCliError (ExitBadInput)
// naming the line. The field names themselves are judged by the edits.
std::vector<TUnitRow> ReadUnitsFile(const QString& path);
