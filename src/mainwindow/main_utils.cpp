// Small routines of the main window that the note commands and the
// organizer views share: moving a folder's files into the trash, escaping
// text for the organizer prints, the lock test of a note file and the
// note-name question.
#include "main.h"

#include "dlg_newnote.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QVBoxLayout>

#include "mytool_forms.h"
#include "myglobal.h"
#include "mytool.h"

#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A directory entry of that name exists (a link to nothing counts).
bool entryTaken(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Puts a link of the same target under a free name of the trash, dated now
// (the link's own time, which the trash purge reads; the target is not
// touched), and removes the link from its folder.
bool moveLinkToTrash(const QString& link, QString target)
{
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), buffer, PATH_MAX);
    if (length < 0)
        return false;
    const QByteArray text(buffer, length);
    const QString first = target;
    for (int n = 1; entryTaken(target); ++n)
        target = NumberedFileName(first, n, false);
    const QByteArray encoded = QFile::encodeName(target);
    if (::symlink(text.constData(), encoded.constData()) != 0)
        return false;
    const struct timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    ::utimensat(AT_FDCWD, encoded.constData(), now, AT_SYMLINK_NOFOLLOW);
    if (::unlink(QFile::encodeName(link).constData()) != 0) {
        ::unlink(encoded.constData());
        return false;
    }
    return true;
}

// Moves a note file into the trash under target by renaming it, when that
// gives what a copy and a delete give: the same disk, a file of this user
// with no other name (a second hard link would see the trash's date). False
// leaves the file where it was, for the copy.
bool renameIntoTrash(const QString& path, const QString& target)
{
    const QByteArray from = QFile::encodeName(path);
    struct stat st;
    if (::lstat(from.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        st.st_uid != ::geteuid())
        return false;
    const QByteArray to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0)
        return false;
    // The trash purge counts a file's age from the moment it was moved.
    SetFileDateTime(target, qvdt::Now());
    return true;
}

} // namespace

bool MoveFolderToTrash(const QString& folder, const QString& mask)
{
    QMutexLocker locker(&GlobalFileLock);
    const QString base = IncludeTrailingBackslash(folder);
    QDir dir(base);
    // "*.*" names every entry, also those without a dot.
    const QString filter = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    // Hidden entries count as well; links are files here (never followed).
    const QFileInfoList entries =
        dir.entryInfoList({filter}, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.trimmed() == QLatin1String(".") || name.trimmed() == QLatin1String(".."))
            continue;
        const QString path = base + name;
        if (entry.isDir() && !entry.isSymLink()) {
            if (!MoveFolderToTrash(path, mask))
                return false;
            continue;
        }
        const QString target = UniqueFileName(IncludeTrailingBackslash(AAA.TrashDir) + name);
        if (entry.isSymLink() && !entry.isFile()) {
            // A link to a folder or to nothing holds no file to copy: the
            // link itself goes into the trash, pointing where it did.
            if (!moveLinkToTrash(path, target))
                return false;
            continue;
        }
        // A rename, where the trash is on the same disk, spares writing
        // and flushing a copy of each note (seconds for a folder of a few
        // thousand notes).
        if (renameIntoTrash(path, target))
            continue;
        if (!CopyFileLocked(path, target))
            return false;
        // The trash purge counts a file's age from the moment it was moved.
        SetFileDateTime(target, qvdt::Now());
        // The copy in the trash is complete; a source that cannot be removed
        // is reported, so the caller does not take the folder for emptied.
        if (!DeleteFileLocked(path))
            return false;
    }
    return true;
}

void TfrmMain::HtmlEscape(QString& text)
{
    if (text.trimmed().isEmpty()) {
        text = QStringLiteral("&nbsp;");
        return;
    }
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
}

bool TfrmMain::IsFileInUse(const QString& path) const
{
    TMyLockFile lock;
    const bool taken = lock.Lock(path + QStringLiteral(".tmp"));
    lock.Unlock(true);
    return !taken;
}

QString TfrmMain::AskNoteName(const QString& caption, const QString& name)
{
    TdlgNewNote dialog(this);
    dialog.setWindowTitle(caption);
    dialog.dfName->setText(name);
    dialog.dfName->selectAll();
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.dfName->text().trimmed();
}
