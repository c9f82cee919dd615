#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

// The window's settings file, relative on purpose: kestro.ini in the current
// folder as it is when the file is opened.
inline constexpr char kSettingsFileName[] = "kestro.ini";

// A settings file of sections and key=value lines, edited in place: other
// sections, keys, comments and their order stay, untouched lines stay byte
// for byte (CRLF endings included). Section and key names match without
// regard to case; blanks around names and values are ignored on reading;
// values are plain text, whole whatever their length. A missing key is added
// at the end of its section, a missing section at the end of the file.
// Reading and writing take time in proportion to the file's size.
class IniFile {
public:
    // Reads the file now; a missing file is an empty one. Only a regular file
    // is opened: anything else in its place (a FIFO, a device, a folder)
    // counts as a file that cannot be read.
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
        QByteArray text;    // without its line ending, in the file's encoding
        QByteArray ending;  // "\r\n", "\n" or "" (last line without one)
    };

    // The lines of one section, found by a single pass over the file.
    struct SectionIndex {
        bool built = false;
        QString name;              // lower case
        int header = -1;           // index of the header line, or -1
        int lastKey = -1;          // index of the section's last key line, or the header
        QHash<QByteArray, int> keys;  // key name -> its first line in the section
    };

    const SectionIndex& Index(const QString& section) const;
    void InsertLine(int at, const QByteArray& text);
    // A key's name as looked up: without blanks around it, in lower case, as UTF-8.
    QByteArray KeyName(const QByteArray& bytes) const;
    static QByteArray KeyName(const QString& name);
    QString Decode(const QByteArray& bytes) const;
    QByteArray Encode(const QString& text) const;

    QString path_;
    bool unreadable_ = false;  // the file exists but could not be read: never overwrite it
    bool latin1_ = false;      // the file is not valid UTF-8 and is read and written as Latin-1
    QByteArray newline_;
    QByteArray bom_;
    QByteArray raw_;  // the file's bytes after the mark; never changed, as unchanged lines point into them
    std::vector<Line> lines_;
    mutable SectionIndex index_;
};
