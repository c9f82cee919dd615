#include "UnitsFile.h"

#include "CliError.h"

#include "link/ports/PortName.h"

#include <QFile>

namespace {

struct TCsvLine {
    int line = 0;   // where it starts in the file
    QStringList cells;
};

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The lines of cells, quoted cells taking commas, quotes ("" for one) and
// line breaks. A line break is CRLF, LF or a lone CR (old Mac files). Blanks
// outside quotes are dropped from either end of a cell. Lines whose cells
// are all empty (blank lines, ",,,") are skipped.
std::vector<TCsvLine> ParseCsv(const QString& text, const QString& path)
{
    std::vector<TCsvLine> lines;
    TCsvLine current;
    QString cell;
    QString blanks;        // unquoted blanks not yet known to be inside the cell
    bool quoted = false;
    bool wasQuoted = false;
    bool lineHasContent = false;
    int lineNumber = 1;
    current.line = 1;
    const auto endCell = [&] {
        current.cells << cell;
        cell.clear();
        blanks.clear();
        wasQuoted = false;
    };
    const auto endLine = [&] {
        endCell();
        if (lineHasContent)
            lines.push_back(current);
        current = TCsvLine{};
        lineHasContent = false;
        ++lineNumber;
        current.line = lineNumber;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                cell += c;
                lineHasContent = true;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                // A line break inside quotes belongs to the cell, and the
                // lines after it count on.
                if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n'))))
                    ++lineNumber;
                cell += c;
                lineHasContent = true;
            }
        } else if (c == QLatin1Char('"') && cell.isEmpty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
            blanks.clear();
        } else if (c == QLatin1Char(',')) {
            endCell();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            continue;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            endLine();
        } else if (IsBlank(c)) {
            if (!cell.isEmpty() || wasQuoted)
                blanks += c;
        } else {
            cell += blanks + c;
            blanks.clear();
            lineHasContent = true;
        }
    }
    if (quoted)
        Fail(ExitBadInput, QStringLiteral("%1 line %2: a quoted cell is not closed").arg(path).arg(current.line));
    if (!cell.isEmpty() || !current.cells.isEmpty() || lineHasContent)
        endLine();
    return lines;
}

} // namespace

QString RowPlace(const QString& path, const TUnitRow& row)
{
    return QStringLiteral("%1 line %2").arg(path).arg(row.line);
}

TUnitsFile ReadUnitsFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        Fail(ExitBadInput, QStringLiteral("%1: no such file").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        Fail(ExitBadInput, QStringLiteral("%1: cannot be read").arg(path));
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const std::vector<TCsvLine> lines = ParseCsv(text, path);
    if (lines.empty())
        Fail(ExitBadInput, QStringLiteral("%1: no header line").arg(path));

    TUnitsFile units;
    units.columns = lines.front().cells;
    const QStringList& header = units.columns;
    const int portColumn = static_cast<int>(header.indexOf(QStringLiteral("port")));
    if (portColumn < 0)
        Fail(ExitBadInput, QStringLiteral("%1: the header has no column 'port'").arg(path));
    for (const QString& name : header)
        if (header.count(name) > 1)
            Fail(ExitBadInput, QStringLiteral("%1: the header names '%2' twice").arg(path, name));

    std::vector<TUnitRow>& rows = units.rows;
    QStringList ports;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const QStringList& cells = lines[i].cells;
        TUnitRow row;
        row.line = lines[i].line;
        const QString where = RowPlace(path, row);
        // More cells than the header is most often an unquoted comma in a
        // value, which would shift every value after it.
        if (cells.size() != header.size())
            Fail(ExitBadInput, QStringLiteral("%1 has %2 cells, the header %3").arg(where).arg(cells.size()).arg(header.size()));
        row.port = cells.at(portColumn);
        if (row.port.isEmpty())
            Fail(ExitBadInput, QStringLiteral("%1 has no port").arg(where));
        if (const auto name = ParsePortName(row.port); !name)
            Fail(ExitBadInput, QStringLiteral("%1: port %2: %3").arg(where, row.port, name.Reason().Setting));
        if (ports.contains(row.port))
            Fail(ExitBadInput, QStringLiteral("%1: port %2 is given twice").arg(where, row.port));
        ports << row.port;
        for (int column = 0; column < header.size(); ++column) {
            if (column == portColumn || cells.at(column).isEmpty())
                continue;
            if (header.at(column) == QLatin1String(kExpectedSerialColumn))
                row.expectedSerial = cells.at(column);
            else
                row.assignments << header.at(column) + QLatin1Char('=') + cells.at(column);
        }
        rows.push_back(row);
    }
    if (rows.empty())
        Fail(ExitBadInput, QStringLiteral("%1: no units below the header").arg(path));
    return units;
}
