// Whole files read and written in one piece with short retries, their text
// variants, and the rolling backup copies "_bak", "_bak2", "_bak3".
#include "mytool.h"
#include "mytool_internal.h"
#include "qvxml.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <QMutexLocker>
#include <QPair>

#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kMaxWholeFileStateBytes = qint64(256) * 1024 * 1024;

bool readOnce(const QString& fileName, QByteArray& data)
{
    QMutexLocker locker(&GlobalFileLock);
    data.clear();
    // Only a regular file is read: opening a named pipe or a device under a
    // file's name would wait for a writer forever (with the lock held).
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // A file too large to hold in memory cannot be read; it is not taken
    // for an empty one.
    try {
        data = file.readAll();
    } catch (const std::bad_alloc&) {
        data = QByteArray();
        return false;
    }
    const bool ok = file.error() == QFileDevice::NoError;
    if (!ok)
        data.clear();
    return ok;
}

bool writeOnce(const QString& fileName, const QByteArray& data, bool useLock)
{
    if (useLock) {
        QMutexLocker locker(&GlobalFileLock);
        return SafeWriteFile(fileName, data);
    }
    return SafeWriteFile(fileName, data);
}

bool isReadOnly(const QString& fileName)
{
    struct stat st;
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

// Splits a text into lines the way a string list takes a whole text: CR LF,
// CR and LF end a line; a break at the very end makes no empty last line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

} // namespace

bool LoadFileBytes(const QString& fileName, QByteArray& data)
{
    data.clear();
    if (!FileExistsEx(fileName))
        return false;
    if (readOnce(fileName, data))
        return true;
    mytool_internal::RetryWait(250);
    if (readOnce(fileName, data))
        return true;
    mytool_internal::RetryWait(500);
    return readOnce(fileName, data);
}

TFileRead ReadFileBytesState(const QString& fileName, QByteArray& data)
{
    data.clear();
    // No settings, list or index file comes near this size; one that does is
    // not held in memory (a sparse file, or another program's file under the
    // name).
    const QFileInfo info(fileName);
    if (info.isFile() && info.size() > kMaxWholeFileStateBytes)
        return TFileRead::Unreadable;
    if (LoadFileBytes(fileName, data))
        return TFileRead::Read;
    // QFileInfo follows links: a link that leads nowhere is no file.
    return !fileName.isEmpty() && QFileInfo::exists(fileName) ? TFileRead::Unreadable : TFileRead::Missing;
}

bool FileThereButUnreadable(const QString& fileName)
{
    QByteArray data;
    return ReadFileBytesState(fileName, data) == TFileRead::Unreadable;
}

bool SaveFileBytes(const QString& fileName, const QByteArray& data, bool useLock)
{
    if (fileName.isEmpty())
        return false;
    if (writeOnce(fileName, data, useLock))
        return true;
    mytool_internal::RetryWait(250);
    if (isReadOnly(fileName))
        SetFileReadOnly(fileName, false);
    if (writeOnce(fileName, data, useLock))
        return true;
    mytool_internal::RetryWait(500);
    if (writeOnce(fileName, data, useLock))
        return true;
    mytool_internal::RetryWait(250);
    return writeOnce(fileName, data, useLock);
}

bool SaveTextFile(const QString& fileName, const QString& text, bool withBom)
{
    QByteArray bytes = text.toUtf8();
    if (withBom)
        bytes.prepend("\xEF\xBB\xBF");
    return SaveFileBytes(fileName, bytes, true);
}

bool LoadTextFile(const QString& fileName, QString& text)
{
    text.clear();
    QByteArray bytes;
    if (!LoadFileBytes(fileName, bytes))
        return false;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (!bytes.isEmpty())
        text = DecodeTextBytes(bytes);
    return true;
}

bool LoadTextFileToStrings(const QString& fileName, QStringList& strings)
{
    strings.clear();
    QString text;
    const bool ok = LoadTextFile(fileName, text);
    strings = splitLines(text);
    return ok;
}

namespace {

// The copies a rotation makes, in the order they replace their targets:
// "_bak2" to "_bak3", "_bak" to "_bak2" (both only when "_bak2" is missing
// or a day old or more), the file to "_bak".
QList<QPair<QString, QString>> rotationCopies(const QString& fileName, int backupCount)
{
    QList<QPair<QString, QString>> copies;
    if (backupCount < 1 || !FileExistsEx(fileName))
        return copies;
    const QString bak = fileName + QStringLiteral("_bak");
    const QString bak2 = fileName + QStringLiteral("_bak2");
    const QString bak3 = fileName + QStringLiteral("_bak3");
    if (FileExistsEx(bak)) {
        bool shift = true;
        if (FileExistsEx(bak2)) {
            // Whole days between the version in "_bak2" and now, truncated
            // towards zero: one dated a day or more ahead shifts as well.
            const qint64 ms = QFileInfo(bak2).lastModified().msecsTo(qvdt::CurrentDateTime());
            shift = ms / kMsPerDay != 0;
        }
        if (shift) {
            if (backupCount >= 3 && FileExistsEx(bak2))
                copies.append({bak2, bak3});
            if (backupCount >= 2)
                copies.append({bak, bak2});
        }
    }
    copies.append({fileName, bak});
    return copies;
}

// Writes every copy of the rotation to a temporary file first; false (and
// nothing staged) when one of them cannot be written, as on a full disk.
bool stageRotation(const QString& fileName, int backupCount, QList<mytool_internal::StagedFile>& staged)
{
    staged.clear();
    for (const auto& [source, target] : rotationCopies(fileName, backupCount)) {
        mytool_internal::StagedFile copy;
        if (!mytool_internal::StageCopyKeepingTime(source, target, copy)) {
            for (mytool_internal::StagedFile& done : staged)
                mytool_internal::DiscardStaged(done);
            staged.clear();
            return false;
        }
        staged.append(copy);
    }
    return true;
}

// One attempt of SaveFileBytesWithBackups.
bool writeWithBackupsOnce(const QString& fileName, const QByteArray& data, int backupCount)
{
    QMutexLocker locker(&GlobalFileLock);
    // Copies that do not fit are left out; the file itself may still fit.
    QList<mytool_internal::StagedFile> copies;
    stageRotation(fileName, backupCount, copies);
    mytool_internal::StagedFile file;
    const bool written = mytool_internal::StageWrite(
        fileName, [&data](int fd) { return mytool_internal::WriteAll(fd, data.constData(), data.size()); }, -1,
        file, nullptr);
    if (!written) {
        for (mytool_internal::StagedFile& copy : copies)
            mytool_internal::DiscardStaged(copy);
        return false;
    }
    for (mytool_internal::StagedFile& copy : copies)
        mytool_internal::CommitStaged(copy, nullptr);
    const bool replaced = mytool_internal::CommitStaged(file, nullptr);
    mytool_internal::SyncFolder(file.folder);
    return replaced;
}

} // namespace

bool RotateBackups(const QString& fileName, int backupCount)
{
    QMutexLocker locker(&GlobalFileLock);
    QList<mytool_internal::StagedFile> copies;
    if (!stageRotation(fileName, backupCount, copies))
        return false;
    bool done = true;
    for (mytool_internal::StagedFile& copy : copies)
        done = mytool_internal::CommitStaged(copy, nullptr) && done;
    if (!copies.isEmpty())
        mytool_internal::SyncFolder(copies.first().folder);
    return done;
}

bool SaveFileBytesWithBackups(const QString& fileName, const QByteArray& data, int backupCount)
{
    if (backupCount < 1)
        return SaveFileBytes(fileName, data, true);
    if (fileName.isEmpty())
        return false;
    if (writeWithBackupsOnce(fileName, data, backupCount))
        return true;
    mytool_internal::RetryWait(250);
    if (isReadOnly(fileName))
        SetFileReadOnly(fileName, false);
    if (writeWithBackupsOnce(fileName, data, backupCount))
        return true;
    mytool_internal::RetryWait(500);
    if (writeWithBackupsOnce(fileName, data, backupCount))
        return true;
    mytool_internal::RetryWait(250);
    return writeWithBackupsOnce(fileName, data, backupCount);
}

bool SaveXmlFile(const qvxml::Document& doc, const QString& fileName, bool showError, int backupCount)
{
    const bool saved = SaveFileBytes(fileName, doc.ToBytes(), true);
    if (saved)
        RotateBackups(fileName, backupCount);
    else if (showError)
        ShowInfoMessageSysModal(QStringLiteral("Error: Could not save file: ") + fileName);
    return saved;
}

bool LoadXmlFile(qvxml::Document& doc, const QString& fileName)
{
    QByteArray bytes;
    if (ReadFileBytesState(fileName, bytes) != TFileRead::Read || bytes.isEmpty())
        return true;
    doc.Clear();
    if (doc.Parse(bytes))
        return true;
    doc.Clear();
    return false;
}

bool StringToStream(QIODevice& stream, const QByteArray& data)
{
    if (!stream.seek(0))
        return false;
    return stream.write(data) == data.size();
}

QByteArray StreamToString(QIODevice& stream)
{
    if (!stream.seek(0))
        return QByteArray();
    return stream.readAll();
}
