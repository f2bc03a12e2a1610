#include "uOrganizerXml.h"

#include "uItemList.h"

#include "myglobal.h"
#include "mytool.h"
#include "mytool_start.h"
#include "myDrawHtm.h"
#include "myTaskDialog.h"

#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Two lanes of Qt's seeded hash over the data in chunks, each chunk's hash
// the seed of the next: 128 bits in all.
class DigestStream
{
public:
    void add(const void* data, size_t size)
    {
        const char* bytes = static_cast<const char*>(data);
        m_total += size;
        if (m_used + size > kChunk)
            flush();
        if (size >= kChunk) {
            hashInto(bytes, size);
            return;
        }
        std::memcpy(m_buffer + m_used, bytes, size);
        m_used += size;
    }
    template <typename T>
    void addValue(T value)
    {
        add(&value, sizeof value);
    }

    QByteArray result()
    {
        flush();
        hashInto(&m_total, sizeof m_total);
        QByteArray digest(2 * sizeof(size_t), Qt::Uninitialized);
        std::memcpy(digest.data(), m_lanes, sizeof m_lanes);
        return digest;
    }

private:
    static constexpr size_t kChunk = 16 * 1024;
    char m_buffer[kChunk];
    size_t m_used = 0;
    size_t m_lanes[2] = {size_t(0x9E3779B97F4A7C15ull), size_t(0xC2B2AE3D27D4EB4Full)};
    quint64 m_total = 0;

    void hashInto(const void* data, size_t size)
    {
        m_lanes[0] = qHashBits(data, size, m_lanes[0] | 1);
        m_lanes[1] = qHashBits(data, size, m_lanes[1] | 1);
    }
    void flush()
    {
        if (m_used != 0)
            hashInto(m_buffer, m_used);
        m_used = 0;
    }
};

// The content's values in a form that tells every value, its kind and its
// element name apart (texts and names with their lengths).
class DigestWriter : public TOrganizerWriter
{
public:
    void BeginBody(QByteArrayView name) override { tag(1, name); }
    void BeginEntry(QByteArrayView name) override { tag(2, name); }
    void Text(QByteArrayView name, const QString& value) override
    {
        tag(3, name);
        m_stream.addValue(static_cast<qint64>(value.size()));
        m_stream.add(value.constData(), static_cast<size_t>(value.size()) * sizeof(QChar));
    }
    void Word(QByteArrayView name, const char* value) override
    {
        tag(4, name);
        const size_t length = std::strlen(value);
        m_stream.addValue(static_cast<qint64>(length));
        m_stream.add(value, length);
    }
    void Integer(QByteArrayView name, qint64 value) override
    {
        tag(5, name);
        m_stream.addValue(value);
    }
    void DateTime(QByteArrayView name, TDateTime value) override
    {
        tag(6, name);
        m_stream.addValue(value);
    }
    void Color(QByteArrayView name, TColor value) override
    {
        tag(7, name);
        m_stream.addValue(static_cast<qint64>(value));
    }

    QByteArray result() { return m_stream.result(); }

private:
    DigestStream m_stream;

    void tag(char kind, QByteArrayView name)
    {
        char head[2] = {kind, static_cast<char>(qMin<qsizetype>(name.size(), 255))};
        m_stream.add(head, 2);
        m_stream.add(name.data(), static_cast<size_t>(name.size()));
    }
};

// The file's readable form, element by element.
class BytesWriter : public TOrganizerWriter
{
public:
    BytesWriter() : m_xml("root")
    {
        m_xml.StartElement("header");
        m_xml.TextElement("version", "1");
        m_xml.EndElement();
    }

    void BeginBody(QByteArrayView name) override
    {
        closeEntry();
        closeBody();
        m_xml.StartElement(name);
        m_inBody = true;
    }
    void BeginEntry(QByteArrayView name) override
    {
        closeEntry();
        m_xml.StartElement(name);
        m_inEntry = true;
    }
    void Text(QByteArrayView name, const QString& value) override { m_xml.TextElement(name, QStringView(value)); }
    void Word(QByteArrayView name, const char* value) override { m_xml.TextElement(name, value); }
    void DateTime(QByteArrayView name, TDateTime value) override
    {
        char text[qvxml::FormattedValueSize];
        m_xml.TextElement(name, QByteArrayView(text, qvxml::FormatDateTimeTo(value, text)));
    }
    void Color(QByteArrayView name, TColor value) override
    {
        char text[qvxml::FormattedValueSize];
        m_xml.TextElement(name, QByteArrayView(text, qvxml::FormatColorTo(value, text)));
    }
    void Integer(QByteArrayView name, qint64 value) override
    {
        char text[qvxml::FormattedValueSize];
        char* end = text + sizeof text;
        char* p = end;
        quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
        do {
            *--p = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            *--p = '-';
        m_xml.TextElement(name, QByteArrayView(p, end - p));
    }

    QByteArray result() { return m_xml.Finish(); }
    void reserve(qsizetype size) { m_xml.Reserve(size); }

private:
    qvxml::StreamWriter m_xml;
    bool m_inBody = false;
    bool m_inEntry = false;

    void closeEntry()
    {
        if (m_inEntry)
            m_xml.EndElement();
        m_inEntry = false;
    }
    void closeBody()
    {
        if (m_inBody)
            m_xml.EndElement();
        m_inBody = false;
    }
};

// The name in the encoding declaration at the start of an XML file written
// in an ASCII-compatible encoding ('<?xml ... encoding="name" ...?>');
// empty when there is none.
QByteArray declaredEncoding(const QByteArray& bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return {};
    const QByteArray declaration = bytes.left(end);
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    const auto skipBlanks = [&declaration](qsizetype from) {
        while (from < declaration.size() && (declaration[from] == ' ' || declaration[from] == '\t' ||
                                             declaration[from] == '\r' || declaration[from] == '\n'))
            ++from;
        return from;
    };
    at = skipBlanks(at + 8);
    if (at >= declaration.size() || declaration[at] != '=')
        return {};
    at = skipBlanks(at + 1);
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const char quote = declaration[at];
    const qsizetype close = declaration.indexOf(quote, at + 1);
    if (close < 0)
        return {};
    return declaration.mid(at + 1, close - at - 1).trimmed();
}

// A list file in an encoding that its declaration names and that the XML
// parser does not read by itself (it reads UTF-8, UTF-16 and UTF-32), such
// as a Windows code page written by another program: its text in UTF-8.
// Files that call themselves ISO-8859-1 or ASCII are read as Windows-1252,
// as browsers do: the characters that code page has in place of the
// control codes 0x80 to 0x9F (the euro sign, typographic quotes) are what
// such files hold there. Other bytes come back as they are; the values of
// a file without a declaration are read as UTF-8 or, failing that, as the
// ANSI code page.
QByteArray inUtf8(QByteArray bytes)
{
    QByteArray name = declaredEncoding(bytes).toLower();
    if (name.isEmpty() || name == "utf-8" || name == "utf8" || name.startsWith("utf-16") ||
        name.startsWith("utf-32"))
        return bytes;
    if (name == "iso-8859-1" || name == "iso_8859-1" || name == "latin1" || name == "us-ascii" ||
        name == "ascii")
        name = "windows-1252";
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return bytes;
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return bytes;
    // With the mark of UTF-8 before it the parser takes the text as UTF-8,
    // whatever its declaration still says.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// The stamp of a file that now holds bytes.
TOrganizerFileStamp stampOf(const QString& fileName, const QByteArray& bytes)
{
    const QFileInfo info(fileName);
    TOrganizerFileStamp stamp;
    if (!info.exists())
        return stamp;
    stamp.Size = info.size();
    stamp.Modified = info.lastModified();
    stamp.Digest = OrganizerBytesDigest(bytes);
    return stamp;
}

// True when the file still has the size and time of the stamp.
bool fileAsStamped(const QString& fileName, const TOrganizerFileStamp& stamp)
{
    if (stamp.Digest.isEmpty())
        return false;
    const QFileInfo info(fileName);
    return info.exists() && info.size() == stamp.Size && info.lastModified() == stamp.Modified;
}

} // namespace

QString OrganizerFileName(const QString& fileName)
{
    return IncludeTrailingBackslash(AAA.ConfigDir) + fileName;
}

qvxml::Document NewOrganizerDocument()
{
    qvxml::Document document("root", QStringLiteral("UTF-8"));
    document.Root().AddChild("header").WriteInteger("version", 1);
    return document;
}

TOrganizerFileState LoadOrganizerDocument(qvxml::Document& document, const QString& fileName,
                                          TOrganizerFileStamp* stamp)
{
    if (stamp)
        stamp->Clear();
    const QFileInfo info(fileName);
    if (!info.exists()) {
        // A link into a folder that is not there (a share not mounted yet,
        // a synchronised folder moved) is no missing list: the list is where
        // it leads. Read as an empty list, a later save would write that
        // over the list once the link leads there again. A link into a
        // folder that is there names a list not made yet.
        if (info.isSymLink() && !QFileInfo(QFileInfo(info.symLinkTarget()).absolutePath()).isDir())
            return TOrganizerFileState::Unreadable;
        return TOrganizerFileState::Missing;
    }
    // Something that is there but cannot be read (a folder, no permission,
    // an I/O error) is not known to be damaged: nothing may touch it.
    QByteArray bytes;
    if (info.isDir() || !LoadFileBytes(fileName, bytes))
        return TOrganizerFileState::Unreadable;
    // A list file without bytes counts as damaged: read as an empty list, the
    // next saves would push the last good version out of the backup copies.
    if (bytes.isEmpty())
        return TOrganizerFileState::Damaged;
    // The stamp is taken first: the parse consumes the bytes.
    const TOrganizerFileStamp read = stamp ? stampOf(fileName, bytes) : TOrganizerFileStamp();
    if (!document.ParseInPlace(inUtf8(std::move(bytes)), nullptr, true))
        return TOrganizerFileState::Damaged;
    if (stamp)
        *stamp = read;
    return TOrganizerFileState::Loaded;
}

QByteArray OrganizerBytesDigest(QByteArrayView bytes)
{
    // Bytes of more than one block are hashed block by block on several
    // threads at once; the digests of the blocks, in order, are hashed into
    // the result. The blocks have a fixed size: the result does not depend
    // on the number of threads.
    constexpr qsizetype kBlock = qsizetype(1) << 20;
    if (bytes.size() <= kBlock) {
        DigestStream stream;
        stream.add(bytes.data(), static_cast<size_t>(bytes.size()));
        return stream.result();
    }
    const int blocks = static_cast<int>((bytes.size() + kBlock - 1) / kBlock);
    std::vector<QByteArray> digests(static_cast<size_t>(blocks));
    ForRangesInParallel(blocks, 2, [&](int begin, int end) {
        for (int block = begin; block < end; ++block) {
            const qsizetype from = block * kBlock;
            DigestStream stream;
            stream.add(bytes.data() + from, static_cast<size_t>(std::min(kBlock, bytes.size() - from)));
            digests[static_cast<size_t>(block)] = stream.result();
        }
    });
    DigestStream stream;
    for (const QByteArray& digest : digests)
        stream.add(digest.constData(), static_cast<size_t>(digest.size()));
    stream.addValue(static_cast<quint64>(bytes.size()));
    return stream.result();
}

QByteArray OrganizerFileBytes(const TOrganizerContent& content, qsizetype expectedSize)
{
    BytesWriter writer;
    if (expectedSize > 0)
        writer.reserve(expectedSize + expectedSize / 16 + 4096);
    content(writer);
    return writer.result();
}

QByteArray OrganizerContentDigest(const TOrganizerContent& content)
{
    DigestWriter writer;
    content(writer);
    return writer.result();
}

namespace {

// Writes the bytes (backups rotated), renewing or clearing the stamp.
bool writeListFile(const QByteArray& bytes, const QString& fileName, TOrganizerFileStamp* stamp)
{
    if (stamp)
        stamp->Clear();
    if (!SaveFileBytes(fileName, bytes, true)) {
        ShowInfoMessageSysModal(QStringLiteral("Error: Could not save file: ") + fileName);
        return false;
    }
    if (stamp)
        *stamp = stampOf(fileName, bytes);
    RotateBackups(fileName, 3);
    return true;
}

bool sameBytesAsStamped(const QByteArray& bytes, const QString& fileName, const TOrganizerFileStamp& stamp)
{
    return fileAsStamped(fileName, stamp) && bytes.size() == stamp.Size && OrganizerBytesDigest(bytes) == stamp.Digest;
}

} // namespace

bool SaveOrganizerDocument(const qvxml::Document& document, const QString& fileName, TOrganizerFileStamp* stamp)
{
    const QByteArray bytes = document.ToBytes();
    if (stamp && sameBytesAsStamped(bytes, fileName, *stamp))
        return true;
    return writeListFile(bytes, fileName, stamp);
}

bool SaveOrganizerList(const TOrganizerContent& content, const QString& fileName, TOrganizerFileStamp& stamp)
{
    const QByteArray digest = OrganizerContentDigest(content);
    if (!stamp.Content.isEmpty() && stamp.Content == digest && fileAsStamped(fileName, stamp))
        return true;
    const QByteArray bytes = OrganizerFileBytes(content, stamp.Size);
    if (sameBytesAsStamped(bytes, fileName, stamp)) {
        stamp.Content = digest;
        return true;
    }
    if (!writeListFile(bytes, fileName, &stamp))
        return false;
    // A stamp only when the file is there to compare with.
    if (!stamp.Digest.isEmpty())
        stamp.Content = digest;
    return true;
}

QString TodoFileDescription()
{
    return QStringLiteral("<b>This file contains all entered TODO items.</b>");
}

QString CalendarFileDescription()
{
    return QStringLiteral("<b>This file contains all entered Calendar items.</b>");
}

QString AddressFileDescription()
{
    return QStringLiteral("<b>This file contains all entered Address items.</b>");
}

QString AlarmFileDescription()
{
    return QStringLiteral("<b>This file contains all entered Alarm items.</b>");
}

QString DamagedFileDialogText(const QString& fileName, const QString& descriptionLine)
{
    const QStringList lines = {
        QStringLiteral("<u>The following file seems to be damaged:</u>"),
        EscapeMarkup(fileName),
        QString(),
        descriptionLine,
        QString(),
        QStringLiteral("To avoid data loss, please apply one of the following steps to resolve this problem:"),
        QString(),
        QStringLiteral("<u>Manual steps to solve that problem:</u>"),
        QStringLiteral("1. Copy back a \"*.xml_bak\" file (same directory)"),
        QStringLiteral("2. Try to fix that file manually via a text editor"),
        QStringLiteral("3. Restore that file from an AutoBackup or a manual backup"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

namespace {

// A copy of a damaged list file under a free name beside it ("todo.xml" to
// "todo.xml.damaged"), made before the file is replaced or deleted: a file
// cut off at its end still holds the entries that came after its backup
// copy, and the person may want them back by hand.
void keepDamagedCopy(const QString& fileName)
{
    CopyFileLocked(fileName, UniqueFileName(fileName + QStringLiteral(".damaged")));
}

} // namespace

void ShowDamagedFileDialog(const QString& fileName, const QString& descriptionLine)
{
    const QStringList buttons = {QStringLiteral("Restore BAK file"), QStringLiteral("Delete all items"),
                                 QStringLiteral("Exit QV-Quorvane")};
    // Topmost and without owner: no window of the program exists yet that
    // it could belong to, and it must not hide behind another program.
    const int choice = TaskQuestionTopMost(QStringLiteral("Error reading file"),
                                           DamagedFileDialogText(fileName, descriptionLine), buttons);
    if (choice == 1) {
        const QString backup = fileName + QStringLiteral("_bak");
        if (!FileExistsEx(backup)) {
            ShowInfoMessage(QStringLiteral("BAK file not found, please try another solution and restart QV-Quorvane"));
        } else if (AskYesNoCancel(QStringLiteral("Restore BAK file now?")) == IDYES) {
            keepDamagedCopy(fileName);
            // A copy that failed is reported as such, never as restored.
            if (CopyFileLocked(backup, fileName))
                ShowInfoMessageSysModal(
                    QStringLiteral("BAK file restored. QV-Quorvane should now be restarted automatically."));
            else
                ShowInfoMessageSysModal(QStringLiteral("Error: Could not save file: ") + fileName);
        }
        RestartProgram();
    }
    if (choice == 2) {
        if (AskYesNoCancel(QStringLiteral("Delete that file and all items now?")) == IDYES) {
            keepDamagedCopy(fileName);
            if (DeleteFileWithRetry(fileName, true))
                ShowInfoMessageSysModal(
                    QStringLiteral("File deleted. QV-Quorvane should now be restarted automatically."));
        }
        RestartProgram();
    }
    HardExit(0);
}

void EndStartOnUnreadableFile(const QString& fileName)
{
    ShowInfoMessageSysModal(QStringLiteral("Error: Could not read file: ") + fileName);
    HardExit(ExitCodeFatal);
}

bool RetireConvertedLegacyFile(const QString& fileName, bool renameWhenKept)
{
    bool gone = DeleteFileWithRetry(fileName, true) || !FileExistsEx(fileName);
    if (!gone && renameWhenKept)
        gone = MoveFileLocked(fileName, UniqueFileName(fileName + QStringLiteral(".converted")));
    for (const char* suffix : {"_bak", "_bak2", "_bak3"}) {
        const QString backup = fileName + QLatin1String(suffix);
        if (FileExistsEx(backup))
            DeleteFileLocked(backup);
    }
    return gone;
}
