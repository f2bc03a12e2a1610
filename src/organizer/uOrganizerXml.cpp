#include "uOrganizerXml.h"

#include "myglobal.h"
#include "mytool.h"
#include "mytool_start.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace {

// The choice of the recovery question: 1 restore, 2 delete, 3 exit; any
// other value when the dialog was closed otherwise.
int askRecoveryChoice(const QString& caption, const QString& text, const QStringList& buttons)
{
    // A topmost Yes/No/Cancel question stands in for the three-button task
    // dialog: Yes is the first button, No the second, Cancel the third.
    MessageRequest request;
    request.title = caption;
    request.text = text + QStringLiteral("\r\n\r\n") + QStringLiteral("Yes: ") + buttons.value(0)
        + QStringLiteral("\r\nNo: ") + buttons.value(1) + QStringLiteral("\r\nCancel: ") + buttons.value(2);
    request.icon = MessageIcon::Question;
    request.buttons = MessageButtons::YesNoCancel;
    request.systemModal = true;
    switch (DialogProvider::instance()->messageBox(request)) {
    case IDYES: return 1;
    case IDNO: return 2;
    case IDCANCEL: return 3;
    default: return 0;
    }
}

QByteArray bytesDigest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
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
    stamp.Digest = bytesDigest(bytes);
    return stamp;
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
    if (!FileExistsEx(fileName))
        return TOrganizerFileState::Missing;
    // A list file that exists but cannot be read, or holds no bytes, is
    // damaged like one that does not parse: read as an empty list, the next
    // save would write over the last good version.
    QByteArray bytes;
    if (!LoadFileBytes(fileName, bytes) || bytes.isEmpty())
        return TOrganizerFileState::Damaged;
    if (!document.Parse(bytes))
        return TOrganizerFileState::Damaged;
    if (stamp)
        *stamp = stampOf(fileName, bytes);
    return TOrganizerFileState::Loaded;
}

bool SaveOrganizerDocument(const qvxml::Document& document, const QString& fileName, TOrganizerFileStamp* stamp)
{
    const QByteArray bytes = document.ToBytes();
    if (stamp && !stamp->Digest.isEmpty()) {
        const QFileInfo info(fileName);
        if (info.exists() && info.size() == stamp->Size && info.lastModified() == stamp->Modified &&
            info.size() == bytes.size() && bytesDigest(bytes) == stamp->Digest)
            return true;
    }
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
        fileName,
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

void ShowDamagedFileDialog(const QString& fileName, const QString& descriptionLine)
{
    const QStringList buttons = {QStringLiteral("Restore BAK file"), QStringLiteral("Delete all items"),
                                 QStringLiteral("Exit QV-Quorvane")};
    const int choice = askRecoveryChoice(QStringLiteral("Error reading file"),
                                         DamagedFileDialogText(fileName, descriptionLine), buttons);
    if (choice == 1) {
        const QString backup = fileName + QStringLiteral("_bak");
        if (!FileExistsEx(backup)) {
            ShowInfoMessage(QStringLiteral("BAK file not found, please try another solution and restart QV-Quorvane"));
        } else if (AskYesNoCancel(QStringLiteral("Restore BAK file now?")) == IDYES) {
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
            if (DeleteFileWithRetry(fileName, true))
                ShowInfoMessageSysModal(
                    QStringLiteral("File deleted. QV-Quorvane should now be restarted automatically."));
        }
        RestartProgram();
    }
    HardExit(0);
}

void RetireConvertedLegacyFile(const QString& fileName)
{
    if (!DeleteFileWithRetry(fileName, true) && FileExistsEx(fileName))
        MoveFileLocked(fileName, UniqueFileName(fileName + QStringLiteral(".converted")));
    for (const char* suffix : {"_bak", "_bak2", "_bak3"}) {
        const QString backup = fileName + QLatin1String(suffix);
        if (FileExistsEx(backup))
            DeleteFileLocked(backup);
    }
}
