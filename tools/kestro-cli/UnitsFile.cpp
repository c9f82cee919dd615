#include "UnitsFile.h"

#include "CliError.h"

#include "link/PortName.h"

#include <QFile>

namespace {

// The lines of cells, quoted cells taking commas, quotes ("" for one) and
// line breaks. Blank lines are skipped.
std::vector<QStringList> ParseCsv(const QString& text, const QString& path)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool rowHasContent = false;
    const auto endRow = [&] {
        row << cell;
        cell.clear();
        if (rowHasContent || row.size() > 1)
            rows.push_back(row);
        row.clear();
        rowHasContent = false;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            rowHasContent = true;
        } else if (c == QLatin1Char(',')) {
            row << cell;
            cell.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            continue;
        } else if (c == QLatin1Char('\n')) {
            endRow();
        } else {
            cell += c;
            rowHasContent = true;
        }
    }
    if (quoted)
        Fail(ExitBadInput, QStringLiteral("%1: a quoted cell is not closed").arg(path));
    if (!cell.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
}

} // namespace

std::vector<TUnitRow> ReadUnitsFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        Fail(ExitBadInput, QStringLiteral("%1: no such file").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        Fail(ExitBadInput, QStringLiteral("%1: cannot be read").arg(path));
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const std::vector<QStringList> lines = ParseCsv(text, path);
    if (lines.empty())
        Fail(ExitBadInput, QStringLiteral("%1: no header line").arg(path));

    QStringList header;
    for (const QString& name : lines.front())
        header << name.trimmed();
    const int portColumn = static_cast<int>(header.indexOf(QStringLiteral("port")));
    if (portColumn < 0)
        Fail(ExitBadInput, QStringLiteral("%1: the header has no column 'port'").arg(path));
    for (const QString& name : header)
        if (header.count(name) > 1)
            Fail(ExitBadInput, QStringLiteral("%1: the header names '%2' twice").arg(path, name));

    std::vector<TUnitRow> rows;
    QStringList ports;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const QStringList& cells = lines[i];
        const QString where = QStringLiteral("%1: unit %2").arg(path).arg(i);
        if (cells.size() != header.size())
            Fail(ExitBadInput, QStringLiteral("%1 has %2 cells, the header %3").arg(where).arg(cells.size()).arg(header.size()));
        TUnitRow row;
        row.port = cells.at(portColumn).trimmed();
        if (row.port.isEmpty())
            Fail(ExitBadInput, QStringLiteral("%1 has no port").arg(where));
        if (const TPortName name = ParsePortName(row.port); !name.IsValid())
            Fail(ExitBadInput, QStringLiteral("%1: port %2: %3").arg(where, row.port, name.Error));
        if (ports.contains(row.port))
            Fail(ExitBadInput, QStringLiteral("%1: port %2 is given twice").arg(where, row.port));
        ports << row.port;
        for (int column = 0; column < header.size(); ++column)
            if (column != portColumn && !cells.at(column).isEmpty())
                row.assignments << header.at(column) + QLatin1Char('=') + cells.at(column);
        rows.push_back(row);
    }
    if (rows.empty())
        Fail(ExitBadInput, QStringLiteral("%1: no units below the header").arg(path));
    return rows;
}
