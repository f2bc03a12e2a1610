#include "mytranstext.h"

#include "myglobal.h"
#include "mytool.h"
#include "mytool_start.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

bool RethinkHotKeys = true;

namespace {

const QString englishFileName = QStringLiteral("english.lng");

struct LanguageTable
{
    QList<TransTextStruct> records;
    // The position of the first record of each number.
    QHash<int, int> firstIndex;

    void clear()
    {
        records.clear();
        firstIndex.clear();
    }
    bool contains(int id) const { return firstIndex.contains(id); }
};

bool started = false;
QMutex tableLock;
LanguageTable table;

void appendRecord(LanguageTable& target, int id, const QString& text)
{
    if (!target.firstIndex.contains(id))
        target.firstIndex.insert(id, static_cast<int>(target.records.size()));
    target.records.append(TransTextStruct{id, text});
}

QString languageFolder()
{
    const QString programDir = AAA.ProgramDir.isEmpty() ? ProgramFolder() : AAA.ProgramDir;
    return IncludeTrailingSlash(programDir) + QStringLiteral("lang/");
}

// The file of that name in the folder; the names of the folder's files are
// matched without regard to letter case when no file has the name exactly
// (the language list shows the names in lower case).
QString languageFilePath(const QString& folder, const QString& fileName)
{
    const QString exact = folder + fileName;
    if (FileExistsEx(exact))
        return exact;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        if (name.compare(fileName, Qt::CaseInsensitive) == 0)
            return folder + name;
    return exact;
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < length && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < length)
        lines.append(text.mid(start));
    return lines;
}

bool isSkipped(const QString& line)
{
    return line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('/'))
        || line.size() <= 5;
}

// Splits "1234,Text" into number and text. False when the line does not
// begin with four decimal digits or has no comma.
bool parseLine(QString line, int& id, QString& text)
{
    if (line.endsWith(QStringLiteral("...")))
        line.chop(3);
    for (int i = 0; i < 4; ++i) {
        if (i >= line.size())
            return false;
        const QChar c = line.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    id = line.left(4).toInt();
    text = TrimControlChars(line.mid(comma + 1));
    return true;
}

// Menu captions of the chosen file show every ampersand literally.
QString literalAmpersands(QString text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    text.replace(QStringLiteral("&"), QStringLiteral("&&"));
    return text;
}

QString readText(const QString& path)
{
    QString text;
    if (!LoadTextFile(path, text))
        return {};
    return text;
}

} // namespace

namespace {

// Reads the chosen file and the additions from "english.lng" into target.
// False on a malformed or too short file (a message has been shown; target
// holds what was read so far). A missing "english.lng" ends the process
// when englishIsFatal, else it is a failure like the others.
bool buildTable(const QString& requestedName, LanguageTable& target, bool& rethinkHotKeys, bool englishIsFatal)
{
    rethinkHotKeys = true;
    const QString folder = languageFolder();
    const QString englishPath = folder + englishFileName;
    auto englishMissing = [&] {
        ShowInfoMessageSysModal(QStringLiteral("Error: open language file: ") + englishPath);
        if (englishIsFatal)
            HardExit(ExitCodeFatal);
    };

    QString fileName = requestedName;
    QString path = languageFilePath(folder, fileName);
    if (!FileExistsEx(path)) {
        if (!FileExistsEx(englishPath)) {
            englishMissing();
            return false;
        }
        ShowInfoMessageSysModal(QStringLiteral("Language-file not found: ") + path);
        fileName = englishFileName;
        path = englishPath;
    }

    const QString text = readText(path);
    if (!text.isEmpty()) {
        rethinkHotKeys = !text.toLower().contains(QStringLiteral("rethinkhotkeys=0"));
        for (const QString& line : splitLines(text)) {
            if (isSkipped(line))
                continue;
            // A section line ends the chosen file; what was read is the table.
            if (line.startsWith(QLatin1Char('[')))
                return true;
            int id = 0;
            QString entry;
            if (!parseLine(line, id, entry)) {
                ShowInfoMessageSysModal(QStringLiteral("Error: open language file\n\nline: ") + line.left(100));
                return false;
            }
            appendRecord(target, id, literalAmpersands(entry));
        }
    }

    if (fileName.toLower() != englishFileName) {
        if (!FileExistsEx(englishPath)) {
            englishMissing();
            return false;
        }
        for (const QString& line : splitLines(readText(englishPath))) {
            if (isSkipped(line))
                continue;
            int id = 0;
            QString entry;
            if (!parseLine(line, id, entry)) {
                ShowInfoMessageSysModal(QStringLiteral("Error in file english.lng, \n\nline: ") + line);
                return false;
            }
            if (!target.contains(id))
                appendRecord(target, id, entry);
        }
    }

    if (target.records.size() > 10)
        return true;
    ShowInfoMessageSysModal(QStringLiteral("Error loading language file: missing lines"));
    return false;
}

} // namespace

bool LoadLanguageFile(const QString& requestedName)
{
    {
        QMutexLocker locker(&tableLock);
        table.clear();
    }
    LanguageTable loaded;
    bool rethink = true;
    const bool ok = buildTable(requestedName, loaded, rethink, true);
    QMutexLocker locker(&tableLock);
    table = std::move(loaded);
    RethinkHotKeys = rethink;
    return ok;
}

bool ReloadLanguageFile(const QString& fileName)
{
    LanguageTable loaded;
    bool rethink = true;
    if (!buildTable(fileName, loaded, rethink, false))
        return false;
    QMutexLocker locker(&tableLock);
    table = std::move(loaded);
    RethinkHotKeys = rethink;
    return true;
}

QString GetText(int id)
{
    QMutexLocker locker(&tableLock);
    const auto it = table.firstIndex.constFind(id);
    if (it == table.firstIndex.constEnd())
        return QStringLiteral("TextNotFound");
    return table.records.at(*it).Text;
}

QString GetPlainText(int id)
{
    return GetText(id).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QList<TransTextStruct> LanguageTextTable()
{
    QMutexLocker locker(&tableLock);
    return table.records;
}

void InitLanguageTexts()
{
    if (started)
        return;
    started = true;
    QMutexLocker locker(&tableLock);
    table.clear();
    RethinkHotKeys = true;
}

void DoneLanguageTexts()
{
    if (!started)
        return;
    started = false;
    QMutexLocker locker(&tableLock);
    table.clear();
}

bool LanguageTextsStarted()
{
    return started;
}

void CheckLanguageTextsStarted()
{
    AssertTrue(started);
}
