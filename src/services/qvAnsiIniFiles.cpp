#include "qvAnsiIniFiles.h"

#include "mytool.h"

#include <QMutexLocker>
#include <QStringDecoder>

#include <limits>

namespace ansiini {

QByteArray AsciiUpper(const QByteArray& bytes)
{
    QByteArray result = bytes;
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

bool SameNameAscii(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a.at(i);
        char y = b.at(i);
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

namespace {
bool isBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}
} // namespace

QByteArray TrimBytes(const QByteArray& bytes)
{
    qsizetype start = 0;
    qsizetype end = bytes.size();
    while (start < end && isBlankOrControl(bytes.at(start)))
        ++start;
    while (end > start && isBlankOrControl(bytes.at(end - 1)))
        --end;
    return bytes.mid(start, end - start);
}

QByteArray TrimLeftBytes(const QByteArray& bytes)
{
    qsizetype start = 0;
    while (start < bytes.size() && isBlankOrControl(bytes.at(start)))
        ++start;
    return bytes.mid(start);
}

} // namespace ansiini

using namespace ansiini;

namespace {

bool parseDecimal(const QByteArray& raw, int& value)
{
    QByteArray text = TrimLeftBytes(raw);
    if (text.isEmpty())
        return false;
    bool negative = false;
    qsizetype i = 0;
    if (text.at(0) == '-' || text.at(0) == '+') {
        negative = text.at(0) == '-';
        i = 1;
    }
    if (i >= text.size())
        return false;
    qint64 result = 0;
    for (; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
        if (result > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        result = -result;
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(result);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// TAnsiIniFile

TAnsiIniFile::TAnsiIniFile(const QString& fileName) : m_fileName(fileName)
{
    if (m_fileName.isEmpty())
        return;
    QByteArray bytes;
    const TFileRead read = ReadFileBytesState(m_fileName, bytes);
    // An ini that is there but cannot be read gives its defaults and is
    // never written: the settings writers would put theirs in its place.
    m_unreadable = read == TFileRead::Unreadable;
    if (read != TFileRead::Read)
        return;
    // A file saved as UTF-16 by an editor is read as its text in UTF-8;
    // taken byte by byte, its zero bytes would end the text after the
    // first character. It is written back as UTF-8 once something changed.
    if (HasUtf16Bom(bytes))
        bytes = DecodeTextBytes(bytes).toUtf8();
    // The same for UTF-32, which some editors offer as well.
    const TByteOrderMark mark = DetectByteOrderMark(bytes);
    if (mark == TByteOrderMark::Utf32LE || mark == TByteOrderMark::Utf32BE) {
        QStringDecoder decoder(mark == TByteOrderMark::Utf32LE ? QStringConverter::Utf32LE
                                                               : QStringConverter::Utf32BE,
                               QStringConverter::Flag::Default);
        const QString text = decoder.decode(bytes.mid(4));
        bytes = text.toUtf8();
    }
    m_lines.SetTextStr(StripByteOrderMarks(bytes));
    m_loadedText = m_lines.GetTextStr();
}

TAnsiIniFile::~TAnsiIniFile()
{
    if (Modified() && !m_unreadable && m_lines.GetTextStr() != m_failedText && !UpdateFile() &&
        !m_fileName.isEmpty())
        qWarning("TAnsiIniFile: could not write %s", qPrintable(m_fileName));
}

bool TAnsiIniFile::Modified() const
{
    return m_lines.GetTextStr() != m_loadedText;
}

void TAnsiIniFile::Clear()
{
    m_lines.Clear();
}

int TAnsiIniFile::FindSection(const QByteArray& section) const
{
    // Compared in place: a file edited by hand may hold many thousands of
    // lines, and every read scans them.
    const int count = m_lines.GetCount();
    for (int i = 0; i < count; ++i) {
        const QByteArray& line = m_lines.At(i);
        qsizetype start = 0;
        qsizetype end = line.size();
        while (start < end && isBlankOrControl(line.at(start)))
            ++start;
        if (start == end || line.at(start) != '[')
            continue;
        while (end > start && isBlankOrControl(line.at(end - 1)))
            --end;
        // The last character is dropped whether or not it is "]".
        const qsizetype nameLength = end - start - 2;
        if (nameLength == section.size() &&
            SameNameAscii(QByteArrayView(line).sliced(start + 1, nameLength), section))
            return i;
        if (nameLength < 0 && section.isEmpty())
            return i;
    }
    return -1;
}

int TAnsiIniFile::FindKey(int sectionLine, const QByteArray& key, int* stopLine) const
{
    // An empty key, or one holding "=", is never the text before a line's
    // first "=".
    const bool searchable = !key.isEmpty() && !key.contains('=');
    const int count = m_lines.GetCount();
    int i = sectionLine + 1;
    for (; i < count; ++i) {
        const QByteArray& line = m_lines.At(i);
        if (line.startsWith('['))
            break;
        // The key is the text before the first "="; a line without one, or
        // beginning with it, has none.
        if (searchable && line.size() > key.size() && line.at(key.size()) == '=' &&
            SameNameAscii(QByteArrayView(line).first(key.size()), key)) {
            if (stopLine)
                *stopLine = i;
            return i;
        }
    }
    if (stopLine)
        *stopLine = i;
    return -1;
}

QByteArray TAnsiIniFile::ReadRaw(const TIniName& section, const TIniName& key) const
{
    const int sectionLine = FindSection(section.utf8());
    if (sectionLine < 0)
        return {};
    const int keyLine = FindKey(sectionLine, key.utf8());
    if (keyLine < 0)
        return {};
    const QByteArray line = m_lines.Get(keyLine);
    return line.mid(line.indexOf('=') + 1);
}

bool TAnsiIniFile::ValueExists(const TIniName& section, const TIniName& key) const
{
    const int sectionLine = FindSection(section.utf8());
    return sectionLine >= 0 && FindKey(sectionLine, key.utf8()) >= 0;
}

bool TAnsiIniFile::SectionExists(const TIniName& section) const
{
    return FindSection(section.utf8()) >= 0;
}

QString TAnsiIniFile::ReadString(const TIniName& section, const TIniName& key, const QString& defaultValue) const
{
    const QByteArray raw = ReadRaw(section, key);
    if (raw.isEmpty())
        return defaultValue;
    return DecodeTextBytes(UnescapeValue(raw));
}

bool TAnsiIniFile::ReadBool(const TIniName& section, const TIniName& key, bool defaultValue) const
{
    const QByteArray raw = ReadRaw(section, key);
    if (raw == "1")
        return true;
    if (raw == "0")
        return false;
    return defaultValue;
}

int TAnsiIniFile::ReadInteger(const TIniName& section, const TIniName& key, int defaultValue) const
{
    int value;
    return parseDecimal(ReadRaw(section, key), value) ? value : defaultValue;
}

void TAnsiIniFile::WriteString(const TIniName& section, const TIniName& key, const QString& value)
{
    WriteRaw(section, key, EscapeValue(value.toUtf8()));
}

void TAnsiIniFile::WriteBool(const TIniName& section, const TIniName& key, bool value)
{
    WriteRaw(section, key, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

void TAnsiIniFile::WriteInteger(const TIniName& section, const TIniName& key, int value)
{
    WriteRaw(section, key, QByteArray::number(value));
}

void TAnsiIniFile::WriteRaw(const TIniName& section, const TIniName& key, const QByteArray& value)
{
    // The text of the file ends at its first zero byte, so one in a line
    // would lose every line after it at the next load: zero characters (a
    // pasted text may carry them) are left out.
    const auto withoutZeros = [](QByteArray bytes) {
        bytes.removeIf([](char c) { return c == '\0'; });
        return bytes;
    };
    const int sectionLine = EnsureSection(withoutZeros(section.utf8()));
    WriteLine(sectionLine, withoutZeros(key.utf8()), withoutZeros(value));
}

int TAnsiIniFile::EnsureSection(const QByteArray& section)
{
    const int found = FindSection(section);
    if (found >= 0)
        return found;
    m_lines.Add(QByteArray());
    return m_lines.Add('[' + section + ']');
}

void TAnsiIniFile::WriteLine(int sectionLine, const QByteArray& key, const QByteArray& value)
{
    int stopLine = 0;
    const int keyLine = FindKey(sectionLine, key, &stopLine);
    const QByteArray line = key + '=' + value;
    if (keyLine >= 0)
        m_lines.Put(keyLine, line);
    else if (stopLine >= m_lines.GetCount())
        m_lines.Add(line);
    else
        m_lines.Insert(stopLine, line);
}

void TAnsiIniFile::TidyLines()
{
    // No blank lines, then exactly one empty line before every section
    // header but the first line. Built in one pass: deleting and inserting
    // line by line moves the rest of the list every time, which took
    // seconds for files of many thousands of lines.
    QList<QByteArray> tidy;
    tidy.reserve(m_lines.GetCount() + m_lines.GetCount() / 4);
    for (int i = 0; i < m_lines.GetCount(); ++i) {
        const QByteArray& line = m_lines.At(i);
        qsizetype first = 0;
        while (first < line.size() && isBlankOrControl(line.at(first)))
            ++first;
        if (first == line.size())
            continue;
        if (!tidy.isEmpty() && line.at(first) == '[')
            tidy.append(QByteArray());
        tidy.append(line);
    }
    m_lines.BeginUpdate();
    m_lines.Clear();
    m_lines.SetCapacity(static_cast<int>(tidy.size()));
    for (const QByteArray& line : std::as_const(tidy))
        m_lines.Add(line);
    m_lines.EndUpdate();
}

bool TAnsiIniFile::UpdateFile()
{
    if (m_fileName.isEmpty()) {
        if (!SuppressMissingFileNameMessage)
            ShowInfoMessage(QStringLiteral("TAnsiIniFile: missing filename"));
        return false;
    }
    if (m_unreadable)
        return false;
    TidyLines();
    QByteArray text = m_lines.GetTextStr();
    // Byte-order marks were taken off when the file was read, so text that
    // begins like one now is a line of 8-bit characters (say "ÿþ" in
    // Windows-1252) that the tidy moved to the top. An empty line first keeps
    // the next reading from taking the whole file for UTF-16 or UTF-32.
    if (DetectByteOrderMark(text) != TByteOrderMark::None)
        text.prepend("\r\n");
    if (!SaveFileBytes(m_fileName, text, true)) {
        m_failedText = text;
        return false;
    }
    m_loadedText = text;
    return true;
}

QByteArray TAnsiIniFile::EscapeValue(const QByteArray& value)
{
    QByteArray result = value;
    result.replace("\\", "\\92");
    result.replace("\n", "\\10");
    result.replace("\r", "\\13");
    return result;
}

QByteArray TAnsiIniFile::UnescapeValue(const QByteArray& value)
{
    QByteArray result = value;
    result.replace("\\10", "\n");
    result.replace("\\13", "\r");
    result.replace("\\92", "\\");
    return result;
}

// ---------------------------------------------------------------------------
// TMySimpleIni

TMySimpleIni::TMySimpleIni(const QByteArray& name) : m_name(name)
{
    if (IsDebugMode() && name.contains(':'))
        ShowInfoMessage(QStringLiteral("TMySimpleIni.Create: Error in Section name"));
}

void TMySimpleIni::SetText(const QByteArray& text)
{
    m_lines.SetTextStr(text);
    m_lines.BeginUpdate();
    for (int i = 0; i < m_lines.GetCount(); ++i)
        m_lines.Put(i, TrimLeftBytes(m_lines.Get(i)));
    m_lines.EndUpdate();
}

QString TMySimpleIni::ReadString(const TIniName& key, const QString& defaultValue) const
{
    const QByteArray prefix = AsciiUpper(key.utf8()) + '=';
    const int count = m_lines.GetCount();
    for (int i = 0; i < count; ++i) {
        const QByteArray& line = m_lines.At(i);
        if (line.size() < prefix.size() || !SameNameAscii(line.left(prefix.size()), prefix))
            continue;
        return DecodeTextBytes(TAnsiIniFile::UnescapeValue(line.mid(prefix.size())));
    }
    return defaultValue;
}

// ---------------------------------------------------------------------------
// One-value access under the file lock

bool IniReadString(const QString& iniFileName, const QString& section, const QString& key,
                   const QString& defaultValue, QString& value)
{
    value = defaultValue;
    try {
        QMutexLocker locker(&GlobalFileLock);
        TAnsiIniFile ini(iniFileName);
        ini.SuppressMissingFileNameMessage = true;
        value = ini.ReadString(section, key, defaultValue);
        return true;
    } catch (...) {
        value = defaultValue;
        return false;
    }
}

bool IniWriteString(const QString& iniFileName, const QString& section, const QString& key, const QString& value)
{
    try {
        QMutexLocker locker(&GlobalFileLock);
        TAnsiIniFile ini(iniFileName);
        ini.WriteString(section, key, value);
        if (!ini.Modified())
            return true;
        return ini.UpdateFile();
    } catch (...) {
        return false;
    }
}
