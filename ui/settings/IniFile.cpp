#include "ui/settings/IniFile.h"

#include "ui/controls/ConvertError.h"

#include "platform/System.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {

// The name of a section header "[name]", as bytes, or a null array for any other line.
QByteArray HeaderName(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    const int close = t.indexOf(']');
    if (!t.startsWith('[') || close < 0)
        return {};
    return t.mid(1, close - 1);
}

bool IsValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool FitsLatin1(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

}  // namespace

IniFile::IniFile(const QString& path) : path_(path)
{
    const QFileInfo info(path);
    QByteArray bytes;
    if (info.exists()) {
        // Opening a FIFO or a device would wait for a writer or read without end.
        QFile file(path);
        if (info.isFile() && file.open(QIODevice::ReadOnly))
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
    // Text is UTF-8 where the whole file is valid UTF-8; any other file was
    // written in an 8-bit code page, read as Latin-1 so every byte keeps its value.
    latin1_ = !IsValidUtf8(bytes);
    // Lines refer to the file's bytes, kept whole, until they are changed.
    raw_ = bytes;
    static const QByteArray lf("\n"), crlf("\r\n");
    lines_.reserve(static_cast<size_t>(raw_.count('\n')) + 1);
    qsizetype start = 0;
    while (start < raw_.size()) {
        const qsizetype at = raw_.indexOf('\n', start);
        const qsizetype end = at < 0 ? raw_.size() : at;
        const bool cr = at >= 0 && end > start && raw_[end - 1] == '\r';
        Line line;
        line.text = QByteArray::fromRawData(raw_.constData() + start, end - start - (cr ? 1 : 0));
        if (at >= 0)
            line.ending = cr ? crlf : lf;
        if (newline_.isEmpty() && !line.ending.isEmpty())
            newline_ = line.ending;
        lines_.push_back(std::move(line));
        start = end + 1;
    }
    if (newline_.isEmpty())
        newline_ = NativeLineEnding();
}

QByteArray IniFile::KeyName(const QByteArray& bytes) const
{
    // ASCII names, by far the usual, are compared as bytes without decoding.
    const QByteArray name = bytes.trimmed();
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? name.toLower() : KeyName(Decode(name));
}

QByteArray IniFile::KeyName(const QString& name)
{
    return name.trimmed().toLower().toUtf8();
}

QString IniFile::Decode(const QByteArray& bytes) const
{
    return latin1_ ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
}

QByteArray IniFile::Encode(const QString& text) const
{
    return latin1_ ? text.toLatin1() : text.toUtf8();
}

const IniFile::SectionIndex& IniFile::Index(const QString& section) const
{
    const QString name = section.toLower();
    if (index_.built && index_.name == name)
        return index_;
    // One pass: the first section of that name, up to the next header.
    index_ = SectionIndex{true, name, -1, -1, {}};
    index_.keys.reserve(static_cast<qsizetype>(lines_.size()));
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        const QByteArray header = HeaderName(lines_[i].text);
        if (!header.isNull()) {
            if (index_.header >= 0)
                break;
            if (Decode(header).trimmed().toLower() == name)
                index_.header = index_.lastKey = i;
            continue;
        }
        if (index_.header < 0)
            continue;
        const int eq = lines_[i].text.indexOf('=');
        if (eq < 0)
            continue;
        index_.lastKey = i;
        const QByteArray key = KeyName(lines_[i].text.left(eq));
        if (!index_.keys.contains(key))
            index_.keys.insert(key, i);
    }
    return index_;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& fallback) const
{
    const SectionIndex& index = Index(section);
    const int at = index.keys.value(KeyName(key), -1);
    if (at < 0)
        return fallback;
    const QByteArray& text = lines_[at].text;
    return Decode(text.mid(text.indexOf('=') + 1)).trimmed();
}

int IniFile::ReadInteger(const QString& section, const QString& key, int fallback) const
{
    try {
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
    lines_.insert(lines_.begin() + at, Line{text, newline_});
    // Lines from here on have moved down by one; a new key line is found by the next index.
    if (index_.header >= at)
        ++index_.header;
    if (index_.lastKey >= at)
        ++index_.lastKey;
    for (int& line : index_.keys)
        if (line >= at)
            ++line;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // A line break in a value would start a line of its own in the file.
    QString plain = value;
    plain.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const QString text = key + QLatin1Char('=') + plain;
    if (latin1_ && !FitsLatin1(text)) {
        // A character the 8-bit file cannot hold: the file becomes UTF-8 rather than lose it.
        for (Line& line : lines_)
            line.text = QString::fromLatin1(line.text).toUtf8();
        latin1_ = false;
        index_ = SectionIndex{};
    }
    const QByteArray line = Encode(text);

    if (Index(section).header < 0) {
        InsertLine(static_cast<int>(lines_.size()), '[' + Encode(section) + ']');
        index_ = SectionIndex{};
    }
    const SectionIndex& index = Index(section);
    const QByteArray name = KeyName(key);
    const int at = index.keys.value(name, -1);
    if (at >= 0) {
        lines_[at].text = line;  // the same key on the same line: the index stays valid
        return;
    }
    // After the section's last key line, or right under its header.
    const int added = index.lastKey + 1;
    InsertLine(added, line);
    index_.keys.insert(name, added);
    index_.lastKey = added;
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

QByteArray IniFile::Contents() const
{
    qsizetype size = bom_.size();
    for (const Line& line : lines_)
        size += line.text.size() + line.ending.size();
    QByteArray bytes;
    bytes.reserve(size);
    bytes += bom_;
    for (const Line& line : lines_) {
        bytes += line.text;
        bytes += line.ending;
    }
    return bytes;
}

bool IniFile::Save() const
{
    if (unreadable_)
        return false;
    return ReplaceFileWhole(path_, Contents()).Ok();
}
