#include "uOrganizerXml.h"

#include "myglobal.h"
#include "mytool.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdlib>

namespace {

std::function<void()>& restartAction()
{
    static std::function<void()> action;
    return action;
}

std::function<void()>& exitAction()
{
    static std::function<void()> action;
    return action;
}

void restartProgram()
{
    if (restartAction()) {
        restartAction()();
        return;
    }
    std::_Exit(0);
}

void hardExit()
{
    if (exitAction()) {
        exitAction()();
        return;
    }
    std::_Exit(0);
}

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

TOrganizerFileState LoadOrganizerDocument(qvxml::Document& document, const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return TOrganizerFileState::Missing;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return TOrganizerFileState::Damaged;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.isEmpty())
        return TOrganizerFileState::Damaged;
    return document.Parse(bytes) ? TOrganizerFileState::Loaded : TOrganizerFileState::Damaged;
}

bool SaveOrganizerDocument(qvxml::Document& document, const QString& fileName)
{
    QSaveFile file(fileName);
    const QByteArray bytes = document.ToBytes();
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!ok)
        ShowInfoMessageSysModal(QStringLiteral("Error: Could not save file: ") + fileName);
    return ok;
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
        restartProgram();
        return;
    }
    if (choice == 2) {
        if (AskYesNoCancel(QStringLiteral("Delete that file and all items now?")) == IDYES) {
            if (DeleteFileWithRetry(fileName, true))
                ShowInfoMessageSysModal(
                    QStringLiteral("File deleted. QV-Quorvane should now be restarted automatically."));
        }
        restartProgram();
        return;
    }
    hardExit();
}

void SetRecoveryProcessActions(std::function<void()> restart, std::function<void()> exit)
{
    restartAction() = std::move(restart);
    exitAction() = std::move(exit);
}
