// Message boxes, file dialogs and the busy cursor. Everything is shown
// through DialogProvider::instance(), so tests and headless runs answer the
// boxes instead of blocking on them.
#include "mytool.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>

#include "mytranstext.h"

namespace {

int busyMode = 0;

// The program's title. The application object carries no display name:
// on X11 Qt would append it to every window caption.
QString applicationTitle()
{
    return QStringLiteral("QV-Quorvane");
}

int showMessage(const QString& text, MessageIcon icon, MessageButtons buttons, bool systemModal)
{
    if (!IsMainThread()) {
        // Nobody answers a box off the main thread: the cautious answer.
        qWarning("message box not shown (not the main thread): %s", qUtf8Printable(text));
        return buttons == MessageButtons::Ok ? IDOK : buttons == MessageButtons::YesNo ? IDNO : IDCANCEL;
    }
    SetBusyCursor(0);
    MessageRequest request;
    request.title = applicationTitle();
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    request.systemModal = systemModal;
    request.owner = GetMessageBoxOwner();
    return DialogProvider::instance()->messageBox(request);
}

} // namespace

void ShowInfoMessage(const QString& text)
{
    showMessage(text, MessageIcon::Information, MessageButtons::Ok, false);
}

void ShowInfoMessageSysModal(const QString& text)
{
    showMessage(text, MessageIcon::Information, MessageButtons::Ok, true);
}

int AskYesNoCancel(const QString& text)
{
    return showMessage(text, MessageIcon::Question, MessageButtons::YesNoCancel, false);
}

int AskYesNoCancelSysModal(const QString& text)
{
    return showMessage(text, MessageIcon::Question, MessageButtons::YesNoCancel, true);
}

int AskYesNo(const QString& text)
{
    return showMessage(text, MessageIcon::Question, MessageButtons::YesNo, false);
}

int AskYesNoSysModal(const QString& text)
{
    return showMessage(text, MessageIcon::Question, MessageButtons::YesNo, true);
}

QWidget* GetMessageBoxOwner()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !IsMainThread())
        return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void SetBusyCursor(int mode)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !IsMainThread())
        return;
    if (mode != 1 && mode != 2)
        mode = 0;
    // One application-wide cursor, not a stack: whatever was set before is
    // replaced.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (mode == 1)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else if (mode == 2)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    busyMode = mode;
}

int BusyCursorMode()
{
    return busyMode;
}

void DialogBeep()
{
    DialogProvider::instance()->beep();
}

QString SelectFolder(const QString& caption, const QString& initialFolder, bool withNewFolderButton)
{
    if (!IsMainThread())
        return QString();
    SetBusyCursor(0);
    FolderRequest request;
    request.caption = caption.isEmpty() ? QStringLiteral("Select folder") : caption;
    request.initialFolder = initialFolder;
    request.newFolderButton = withNewFolderButton;
    request.owner = GetMessageBoxOwner();
    return DialogProvider::instance()->selectFolder(request);
}

bool OpenFileDialog(QWidget* owner, const QString& initialFolder, const QString& filter, QString& fileName,
                    bool fileMustExist)
{
    fileName.clear();
    if (!IsMainThread())
        return false;
    SetBusyCursor(0);
    OpenFileRequest request;
    request.owner = owner ? owner : GetMessageBoxOwner();
    request.initialFolder = initialFolder;
    request.nameFilters = ConvertBarFilter(filter);
    request.fileMustExist = fileMustExist;
    fileName = DialogProvider::instance()->openFile(request);
    return !fileName.isEmpty();
}

bool SaveFileDialog(QWidget* owner, const QString& initialFolder, const QString& fileName, QString& chosenName,
                    bool overwritePrompt, const QString& filter)
{
    chosenName.clear();
    if (!IsMainThread())
        return false;
    SetBusyCursor(0);
    SaveFileRequest request;
    request.owner = owner ? owner : GetMessageBoxOwner();
    request.initialFolder = initialFolder;
    request.nameFilters = ConvertBarFilter(filter);
    request.overwritePrompt = overwritePrompt;
    const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // An extension of at least two characters, dot included.
    if (dot >= 0 && name.size() - dot >= 2) {
        request.proposedName = fileName.left(fileName.size() - (name.size() - dot));
        request.defaultSuffix = name.mid(dot + 1);
        if (!request.nameFilters.isEmpty())
            request.selectedFilter = request.nameFilters.constFirst();
    } else {
        request.proposedName = fileName;
    }
    QString chosenFilter;
    request.chosenFilter = &chosenFilter;
    const QString confirmed = DialogProvider::instance()->saveFile(request);
    if (confirmed.isEmpty())
        return false;
    // The dialog asked before replacing the file confirmed in it, not one
    // under the name completed here.
    const QString completed = CompletedSaveName(confirmed, chosenFilter, request.nameFilters);
    if (completed != confirmed && overwritePrompt && QFileInfo::exists(completed) &&
        AskYesNo(GetText(2977) + QStringLiteral("\r\n\r\n") + completed) != IDYES)
        return false;
    chosenName = completed;
    return true;
}
