#pragma once
// Ini files held whole in memory as 8-bit lines. Section and key names and
// text values are stored as UTF-8; text values carry three escapes ("\92" for
// a backslash, "\10" for LF, "\13" for CR). Values are read back as UTF-8, or
// in the ANSI code page when they are not valid UTF-8, so files of older
// versions written in ANSI keep working. Names compare ignoring the case of
// the ASCII letters A to Z only.
//
// The file is written back when the object is destroyed and its text changed
// since it was loaded or last written; UpdateFile writes it at once and tells
// whether that worked.
#include "QVAnsiClasses.h"

#include <QByteArray>
#include <QString>

// A section or key name, given either as UTF-8 bytes or as text.
class TIniName
{
public:
    TIniName(const char* utf8) : m_utf8(utf8) {}
    TIniName(const QByteArray& utf8) : m_utf8(utf8) {}
    TIniName(const QString& text) : m_utf8(text.toUtf8()) {}
    const QByteArray& utf8() const { return m_utf8; }

private:
    QByteArray m_utf8;
};

class TAnsiIniFile
{
public:
    // Loads the file when a name is given; a missing file gives an empty ini.
    explicit TAnsiIniFile(const QString& fileName = QString());
    TAnsiIniFile(const TAnsiIniFile&) = delete;
    TAnsiIniFile& operator=(const TAnsiIniFile&) = delete;
    ~TAnsiIniFile();

    TAnsiStringList& Lines() { return m_lines; }
    const TAnsiStringList& Lines() const { return m_lines; }
    QString FileName() const { return m_fileName; }
    QByteArray LoadedText() const { return m_loadedText; }
    // True while the text differs from the one loaded or last written.
    bool Modified() const;
    // True when the file was there but could not be read (a folder, a pipe,
    // no read permission, an I/O error): the ini then holds nothing and the
    // file is never written over.
    bool Unreadable() const { return m_unreadable; }

    // Set to keep UpdateFile from showing its missing-file-name message.
    bool SuppressMissingFileNameMessage = false;

    // Removes all lines (the settings writers start from an empty file).
    void Clear();

    // The value unescaped and decoded; the default when missing or empty.
    QString ReadString(const TIniName& section, const TIniName& key, const QString& defaultValue) const;
    // "1" is true, "0" false, anything else the default.
    bool ReadBool(const TIniName& section, const TIniName& key, bool defaultValue) const;
    // The raw value as a decimal integer, else the default.
    int ReadInteger(const TIniName& section, const TIniName& key, int defaultValue) const;
    // The value bytes as stored; empty when missing.
    QByteArray ReadRaw(const TIniName& section, const TIniName& key) const;
    bool ValueExists(const TIniName& section, const TIniName& key) const;
    bool SectionExists(const TIniName& section) const;

    void WriteString(const TIniName& section, const TIniName& key, const QString& value);
    void WriteBool(const TIniName& section, const TIniName& key, bool value);
    void WriteInteger(const TIniName& section, const TIniName& key, int value);
    void WriteRaw(const TIniName& section, const TIniName& key, const QByteArray& value);

    // Tidies the lines and writes the file whole. False without a file name
    // (after a message, unless suppressed), for a file that could not be read
    // (nothing written) and when the write failed; a failed
    // write leaves the text marked as changed, and the destruction does not
    // try the same text again.
    bool UpdateFile();

    // The escapes of text values.
    static QByteArray EscapeValue(const QByteArray& value);
    static QByteArray UnescapeValue(const QByteArray& value);

private:
    int FindSection(const QByteArray& section) const;
    // The line of the key in the section starting after sectionLine, or -1;
    // stopLine receives where the scan ended.
    int FindKey(int sectionLine, const QByteArray& key, int* stopLine = nullptr) const;
    int EnsureSection(const QByteArray& section);
    void WriteLine(int sectionLine, const QByteArray& key, const QByteArray& value);
    void TidyLines();

    TAnsiStringList m_lines;
    QString m_fileName;
    QByteArray m_loadedText;
    // The text of the last write that failed.
    QByteArray m_failedText;
    bool m_unreadable = false;
};

// A block of key=value lines held in memory, such as the open command that
// other programs send.
class TMySimpleIni
{
public:
    explicit TMySimpleIni(const QByteArray& name = QByteArray());

    QByteArray Name() const { return m_name; }
    TAnsiStringList& Lines() { return m_lines; }

    // Replaces the lines by the text; leading blanks and control characters
    // of every line are removed.
    void SetText(const QByteArray& text);
    // The value of the first line that begins with key "=" (ASCII letters
    // ignore case), unescaped and decoded; the default otherwise.
    QString ReadString(const TIniName& key, const QString& defaultValue) const;

private:
    QByteArray m_name;
    TAnsiStringList m_lines;
};

// Byte helpers of the ini classes.
namespace ansiini {
// Upper-cases the ASCII letters a to z only.
QByteArray AsciiUpper(const QByteArray& bytes);
bool SameNameAscii(QByteArrayView a, QByteArrayView b);
// Removes bytes up to and including the blank at both ends or at the start.
QByteArray TrimBytes(const QByteArray& bytes);
QByteArray TrimLeftBytes(const QByteArray& bytes);
} // namespace ansiini

// Reads one value of an ini file under the file lock; Value is the default
// when the file or the key is missing. False only when reading failed.
bool IniReadString(const QString& iniFileName, const QString& section, const QString& key,
                   const QString& defaultValue, QString& value);
// Writes one value of an ini file under the file lock. True when the file
// holds the value afterwards (also when it already did); false when the file
// could not be written.
bool IniWriteString(const QString& iniFileName, const QString& section, const QString& key, const QString& value);
