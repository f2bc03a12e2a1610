/*
 * Asks which data to remove and then removes it, with the deletion kept in RunUninstall so that it
 * can run without the dialog. The dialog reads its two check boxes into a TUninstallChoice, passes
 * it on and closes with accept. RunUninstall works from the folders held in AAA and reports a
 * failed tree deletion in a message box before it goes on. The order matters: the parent folders
 * can only go once the trees below them are gone.
 */
#include "dlg_uninstall.h"

#include "MyExceptionHandler.h"
#include "myglobal.h"
#include "myshellLink.h"
#include "mytool.h"
#include "mytool_forms.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Removes folder when it is a real folder (no link) named name and empty.
// Returns the folder above it, or empty when it was not removed.
QString removeEmptyOwnFolder(const QString& folder, const QString& name)
{
    // An empty path stops here, which lets the caller pass on the result of an earlier call that
    // removed nothing. The name must match exactly, letter case included.
    const QFileInfo info(folder);
    if (folder.isEmpty() || info.fileName() != name || info.isSymLink() || !info.isDir())
        return QString();
    // Hidden and system entries count as content too, so a folder that merely looks empty stays.
    if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return QString();
    // rmdir takes only an empty directory, so a file that appears after the check above still
    // keeps the folder.
    if (!QDir().rmdir(folder))
        return QString();
    // The parent is the next candidate: the caller feeds it to a second call to climb one level.
    return ExtractParentDir(folder);
}

// Deletes folder with its contents and, on failure, shows messageStart followed by the path. The
// busy cursor is switched off before the box opens, so the user does not answer it under a wait
// cursor.
void deleteTreeOrTell(const QString& folder, const QString& messageStart)
{
    SetBusyCursor(1);
    const bool deleted = DeleteDirectoryTree(folder, true);
    SetBusyCursor(0);
    if (!deleted)
        ShowInfoMessage(messageStart + folder + QStringLiteral("\n\nPlease delete this directory manually!"));
}

} // namespace

void RunUninstall(const TUninstallChoice& choice)
{
    if (choice.DeleteConfig)
        deleteTreeOrTell(AAA.ConfigDir, QStringLiteral("Error removing program configuration from "));
    if (choice.DeleteNotes)
        deleteTreeOrTell(AAA.NotesRootDir, QStringLiteral("Error removing notes from "));
    // Trash and temporary files go as soon as either kind of data goes; with neither box ticked,
    // both folders stay.
    if (choice.DeleteConfig || choice.DeleteNotes) {
        SetBusyCursor(1);
        const bool removed = DeleteDirectoryTree(AAA.TrashDir, true) && DeleteDirectoryTree(AAA.TempDir, true);
        SetBusyCursor(0);
        if (!removed)
            ShowInfoMessage(QStringLiteral("Error removing directories:\n") + AAA.TrashDir + QLatin1Char('\n')
                            + AAA.TempDir + QStringLiteral("\n\nPlease delete these directories manually!"));
    }
    if (choice.DeleteConfig && choice.DeleteNotes) {
        // Only the folders this program made for its data: ".../tulvek/
        // QV-Quorvane/config" leaves "QV-Quorvane" and "tulvek" behind.
        const QString dataFolder = ExtractParentDir(ExcludeTrailingBackslashes(AAA.ConfigDir));
        // When this folder stays, because of another name, a link or remaining content,
        // companyFolder is empty and the next call does nothing. The upper folder is thus never
        // tried while the lower one exists.
        const QString companyFolder = removeEmptyOwnFolder(dataFolder, QStringLiteral("QV-Quorvane"));
        removeEmptyOwnFolder(companyFolder, QStringLiteral("tulvek"));
    }
    // Shortcuts are removed whatever was ticked; a portable copy leaves them alone.
    if (!Portable) {
        for (const QString& folder : {QStringLiteral("STARTUP"), QStringLiteral("DESKTOP"), QStringLiteral("START MENU")})
            if (ShortcutExists(folder))
                DeleteShortcut(folder);
    }
}

TdlgUninstall::TdlgUninstall(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgUninstall"));
    setWindowTitle(QStringLiteral("Uninstall QV-Quorvane"));
    // A dialog border without border icons, above other windows, on the
    // task bar of its own.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    Label1 = new QLabel(QStringLiteral("Select the components you want to remove."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("This will remove all notes from the default note location. Custom note "
                                       "locations must be deleted manually."),
                        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    cbDeleteConfig = new QCheckBox(QStringLiteral("Remove program configuration"), this);
    cbDeleteConfig->setObjectName(QStringLiteral("cbDeleteConfig"));
    cbDeleteBookmarks = new QCheckBox(QStringLiteral("Remove all notes"), this);
    cbDeleteBookmarks->setObjectName(QStringLiteral("cbDeleteBookmarks"));
    CheckBox1 = new QCheckBox(QStringLiteral("Remove QV-Quorvane program files"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Ticked and locked, this box only informs: OKBtnClick does not read it.
    CheckBox1->setChecked(true);
    CheckBox1->setEnabled(false);
    LabelPleaseWait = new QLabel(QStringLiteral("Please wait..."), this);
    LabelPleaseWait->setObjectName(QStringLiteral("LabelPleaseWait"));
    OKBtn = new QPushButton(QStringLiteral("Continue"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addSpacing(8);
    layout->addWidget(cbDeleteConfig);
    layout->addWidget(cbDeleteBookmarks);
    layout->addWidget(CheckBox1);
    layout->addSpacing(8);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LabelPleaseWait);
    bottom->addStretch(1);
    bottom->addWidget(OKBtn);
    layout->addLayout(bottom);

    PrepareForm(this);
    setWindowTitle(windowTitle() + QLatin1Char(' ') + QLatin1String(ProgramVersionText));
    // Out of sight until the button is pressed.
    LabelPleaseWait->hide();
    connect(OKBtn, &QPushButton::clicked, this, &TdlgUninstall::OKBtnClick);
}

void TdlgUninstall::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // In the middle of the screen: the main window it belongs to is never
    // shown, so centring on it would put the dialog wherever that hidden
    // window happens to lie.
    if (!event->spontaneous()) {
        if (const QScreen* shown = screen()) {
            // The frame includes title bar and border, so the whole window is centred. On a free
            // area of 1920 by 1040 at (0, 0), a frame of 400 by 300 moves to (760, 370).
            QRect frame = frameGeometry();
            frame.moveCenter(shown->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // Done on every show, also on those that come from the window system and skip the centring.
    raise();
}

void TdlgUninstall::OKBtnClick()
{
    LabelPleaseWait->show();
    // The choice is frozen and the button locked before the work starts, so it cannot be started
    // twice. A disabled box keeps its tick, which is why reading the boxes further down still
    // works.
    cbDeleteConfig->setEnabled(false);
    cbDeleteBookmarks->setEnabled(false);
    OKBtn->setEnabled(false);
    // The deletion blocks the event loop, so the wait label would not be painted without this
    // call. User input is held back, so no click or key is handled in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    TUninstallChoice choice;
    choice.DeleteConfig = cbDeleteConfig->isChecked();
    choice.DeleteNotes = cbDeleteBookmarks->isChecked();
    RunUninstall(choice);
    // The dialog closes as accepted even when a deletion failed; the user has already been told by
    // then.
    accept();
}
