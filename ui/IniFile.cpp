/*
 * Keeps a settings file in memory as a list of lines, each split into its text and its own ending,
 * so untouched lines go back exactly as read. Every lookup scans the lines afresh: a section runs
 * from its header to the next header, and the first matching header or key wins. Writes change or
 * insert lines, and Save writes the whole list through a QSaveFile.
 */
#include "IniFile.h"

#include "ConvertError.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Header name when the line is a section header "[name]".
bool SectionName(const QByteArray& line, QString* name)
{
    const QByteArray t = line.trimmed();
    // "[name" with no closing bracket is not a header. Text after the bracket is ignored, so "[a]
    // ; note" names "a".
    const int close = t.indexOf(']');
    if (!t.startsWith('[') || close < 0)
        return false;
    *name = QString::fromUtf8(t.mid(1, close - 1)).trimmed();
    return true;
}

// Key and value when the line is "key=value".
bool KeyValue(const QByteArray& line, QString* key, QString* value)
{
    // The split is at the first '=': "url=a=b" gives key "url" and value "a=b".
    const int eq = line.indexOf('=');
    if (eq < 0)
        return false;
    *key = QString::fromUtf8(line.left(eq)).trimmed();
    *value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
    return true;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

IniFile::IniFile(const QString& path) : path_(path)
{
    QFile file(path);
    QByteArray bytes;
    if (file.exists()) {
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        else
            unreadable_ = true;
    }
    // A byte order mark stays in front of the file but is no part of its first line.
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom)) {
        bom_ = bom;
        bytes.remove(0, bom.size());
    }
    int start = 0;
    while (start < bytes.size()) {
        const int lf = bytes.indexOf('\n', start);
        const int end = lf < 0 ? bytes.size() : lf;
        Line line;
        line.text = bytes.mid(start, end - start);
        if (lf >= 0) {
            line.ending = "\n";
            if (line.text.endsWith('\r')) {
                line.text.chop(1);
                line.ending = "\r\n";
            }
        }
        // The first ending seen is used for inserted lines, so a CRLF file stays CRLF. With no
        // ending at all, the platform's convention applies.
        if (newline_.isEmpty() && !line.ending.isEmpty())
            newline_ = line.ending;
        lines_.push_back(line);
        // A final "\n" moves start to bytes.size() and ends the loop, so it adds no empty last
        // line.
        start = end + 1;
    }
    if (newline_.isEmpty()) {
#ifdef Q_OS_WIN
        newline_ = "\r\n";
#else
        newline_ = "\n";
#endif
    }
}

int IniFile::FindSection(const QString& section) const
{
    QString name;
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i)
        if (SectionName(lines_[i].text, &name) && SameName(name, section))
            return i;
    return -1;
}

int IniFile::SectionEnd(int header) const
{
    QString name;
    int i = header + 1;
    while (i < static_cast<int>(lines_.size()) && !SectionName(lines_[i].text, &name))
        ++i;
    return i;
}

int IniFile::FindKey(int header, const QString& key) const
{
    QString name, value;
    for (int i = header + 1; i < SectionEnd(header); ++i)
        if (KeyValue(lines_[i].text, &name, &value) && SameName(name, key))
            return i;
    return -1;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& fallback) const
{
    const int header = FindSection(section);
    const int at = header < 0 ? -1 : FindKey(header, key);
    QString name, value;
    // A key present with an empty value returns the empty text, not the fallback.
    if (at < 0 || !KeyValue(lines_[at].text, &name, &value))
        return fallback;
    return value;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int fallback) const
{
    try {
        // A missing key reads as empty text, which StrToInt refuses, so the fallback is returned.
        return StrToInt(ReadString(section, key, QString()));
    } catch (const EConvertError&) {
        return fallback;
    }
}

void IniFile::InsertLine(int at, const QByteArray& text)
{
    // The line before gets an ending if it was the last line without one.
    if (at > 0 && lines_[at - 1].ending.isEmpty())
        lines_[at - 1].ending = newline_;
    // Without the ending given above, the new text would run on into the previous last line in
    // Contents.
    lines_.insert(lines_.begin() + at, Line{text, newline_});
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // A line break in a value would start a line of its own in the file.
    QString plain = value;
    // For example, "a\r\nb" is stored as "ab".
    plain.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const QByteArray line = key.toUtf8() + '=' + plain.toUtf8();

    int header = FindSection(section);
    if (header < 0) {
        // A new section goes after the last line, so its header index is the new last index.
        InsertLine(static_cast<int>(lines_.size()), '[' + section.toUtf8() + ']');
        header = static_cast<int>(lines_.size()) - 1;
    }
    const int at = FindKey(header, key);
    if (at >= 0) {
        lines_[at].text = line;
        return;
    }
    // After the section's last key line, or right under its header.
    int last = header;
    QString name, old;
    for (int i = header + 1; i < SectionEnd(header); ++i)
        if (KeyValue(lines_[i].text, &name, &old))
            last = i;
    InsertLine(last + 1, line);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

QByteArray IniFile::Contents() const
{
    QByteArray bytes = bom_;
    for (const Line& line : lines_)
        bytes += line.text + line.ending;
    return bytes;
}

bool IniFile::Save() const
{
    // A file that exists but could not be read is never replaced, because lines_ holds nothing of
    // it.
    if (unreadable_)
        return false;
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = Contents();
    // On a short write, cancelWriting leaves the old file in place; only commit replaces it.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
