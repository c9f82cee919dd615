#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A settings file of sections and key=value lines, edited in place: other
// sections, keys, comments and their order stay, untouched lines stay byte
// for byte (CRLF endings included). Section and key names match without
// regard to case; blanks around names and values are ignored on reading;
// values are plain text. A missing key is added at the end of its section,
// a missing section at the end of the file.
class IniFile {
public:
    // Reads the file now; a missing file is an empty one.
    explicit IniFile(const QString& path);

    QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
    // A missing, empty or non-integer value gives the fallback.
    int ReadInteger(const QString& section, const QString& key, int fallback) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);

    // Replaces the file whole, or leaves it as it was and returns false.
    bool Save() const;

    QByteArray Contents() const;

private:
    struct Line {
        QByteArray text;    // without its line ending
        QByteArray ending;  // "\r\n", "\n" or "" (last line without one)
    };

    // Index of the section's header line, or -1.
    int FindSection(const QString& section) const;
    // End of the section that starts at header: index of the next header or the line count.
    int SectionEnd(int header) const;
    // Index of the key's line within the section, or -1.
    int FindKey(int header, const QString& key) const;
    void InsertLine(int at, const QByteArray& text);

    QString path_;
    bool unreadable_ = false;  // the file exists but could not be read: never overwrite it
    QByteArray newline_;
    QByteArray bom_;
    std::vector<Line> lines_;
};
