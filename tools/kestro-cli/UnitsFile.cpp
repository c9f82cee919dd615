#include "UnitsFile.h"

#include "CliError.h"

#include "link/ports/PortName.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>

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
std::vector<TCsvLine> ParseCsv(const QString& text, const QString& path, QChar separator)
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
        } else if (c == separator) {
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

// The text of a UTF-8 file; one that is not (a spreadsheet's "CSV" in a
// Latin-1 or Windows code page) is named as such with the first line that
// is not, as a guess at what it holds would change the values.
QString Utf8Text(const QByteArray& bytes, const QString& path)
{
    const QList<QByteArray> lines = bytes.split('\n');
    QString text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString line = decoder(lines[i]);
        if (decoder.hasError())
            Fail(ExitBadInput, QStringLiteral("%1 line %2: the file is not UTF-8 text (save it as \"CSV UTF-8\"); "
                                              "nothing was sent")
                                   .arg(path)
                                   .arg(i + 1));
        text += (i > 0 ? QStringLiteral("\n") : QString()) + line;
    }
    return text;
}

// A spreadsheet set to a language that writes decimal commas separates its
// cells with semicolons: a header line with semicolons and no comma.
QChar SeparatorOf(const QString& text)
{
    const QString header = text.section(QLatin1Char('\n'), 0, 0);
    return header.contains(QLatin1Char(';')) && !header.contains(QLatin1Char(',')) ? QLatin1Char(';') : QLatin1Char(',');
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
    QString text = Utf8Text(file.readAll(), path);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const std::vector<TCsvLine> lines = ParseCsv(text, path, SeparatorOf(text));
    if (lines.empty())
        Fail(ExitBadInput, QStringLiteral("%1: no header line").arg(path));

    TUnitsFile units;
    // Names in any letter case ("Port", "SN"); the empty columns a
    // spreadsheet leaves at the end of the header name nothing.
    for (const QString& name : lines.front().cells)
        units.columns << name.toLower();
    const auto columnsGiven = units.columns.size();
    while (!units.columns.isEmpty() && units.columns.back().isEmpty())
        units.columns.removeLast();
    const QStringList& header = units.columns;
    const int portColumn = static_cast<int>(header.indexOf(QStringLiteral("port")));
    if (portColumn < 0)
        Fail(ExitBadInput, QStringLiteral("%1: the header has no column 'port'").arg(path));
    for (const QString& name : header)
        if (header.count(name) > 1)
            Fail(ExitBadInput, QStringLiteral("%1: the header names '%2' twice").arg(path, name));

    std::vector<TUnitRow>& rows = units.rows;
    QStringList ports;
    QHash<QString, int> serialLines;   // each expected serial number's row
    for (std::size_t i = 1; i < lines.size(); ++i) {
        QStringList cells = lines[i].cells;
        TUnitRow row;
        row.line = lines[i].line;
        const QString where = RowPlace(path, row);
        // Under the header's empty columns only empty cells.
        if (cells.size() == columnsGiven && columnsGiven > header.size()) {
            const QStringList beyond = cells.mid(header.size());
            if (std::any_of(beyond.begin(), beyond.end(), [](const QString& cell) { return !cell.isEmpty(); }))
                Fail(ExitBadInput, QStringLiteral("%1 has a value in a column the header does not name").arg(where));
            cells = cells.mid(0, header.size());
        }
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
        // Two rows expecting one unit: one of them names the wrong port.
        if (!row.expectedSerial.isEmpty()) {
            if (serialLines.contains(row.expectedSerial))
                Fail(ExitBadInput, QStringLiteral("%1 and line %2 both expect sn %3; nothing was sent")
                                       .arg(where)
                                       .arg(serialLines.value(row.expectedSerial))
                                       .arg(row.expectedSerial));
            serialLines.insert(row.expectedSerial, row.line);
        }
        rows.push_back(row);
    }
    if (rows.empty())
        Fail(ExitBadInput, QStringLiteral("%1: no units below the header").arg(path));
    return units;
}
