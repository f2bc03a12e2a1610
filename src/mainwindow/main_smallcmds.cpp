// The small commands of the options, help and view menus: stay on top, the
// program's shortcuts, help, about, the error log, the uninstall dialog,
// the context help, maximize, the blind-user menu and the language choice;
// and the connection of these, the tools and the note-folder commands to
// their menu items.
#include "main.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>

#include "MyExceptionHandler.h"
#include "MyTestImageListDPI.h"
#include "QVIconImage.h"
#include "dlg_BugReport.h"
#include "dlg_about.h"
#include "dlg_language.h"
#include "dlg_uninstall.h"
#include "main2.h"
#include "myHTMLHelp.h"
#include "myglobal.h"
#include "myshellLink.h"
#include "mytool.h"
#include "mytool_start.h"
#include "mytranstext.h"
#include "noteobject.h"
#include "notetree.h"

namespace {

// An item of the captioned menu structure whose command is now here.
QAction* claimItem(QObject* form, const char* name)
{
    auto* item = form->findChild<QAction*>(QLatin1String(name));
    if (item) {
        item->setProperty("PendingCommand", false);
        item->setEnabled(true);
    }
    return item;
}

QString errorLogFileName()
{
    return IncludeTrailingBackslash(AAA.ConfigDir) + QStringLiteral("quorvane.err");
}

// Toggles the program's shortcut in one shell folder and shows the state.
void toggleShortcut(QAction* item, const QString& folder, const QString& arguments)
{
    if (Portable)
        return;
    if (ShortcutExists(folder)) {
        DeleteShortcut(folder);
        item->setChecked(ShortcutExists(folder));
    } else {
        CreateShortcut(folder, arguments);
        item->setChecked(ShortcutExists(folder));
    }
}

} // namespace

void TfrmMain::createSmallCommands()
{
    // Language, tools, note folders.
    if (QAction* item = claimItem(this, "mnuLanguage"))
        connect(item, &QAction::triggered, this, &TfrmMain::mnuLanguageClick);
    if (QAction* item = claimItem(this, "mnuToolsEdit"))
        connect(item, &QAction::triggered, this, &TfrmMain::mnuToolsEditClick);
    // The tool entries follow the last separator of the tools menu.
    mnuTools->addSeparator();
    if (QAction* item = claimItem(this, "mnuOptionFolderPaths"))
        connect(item, &QAction::triggered, this, &TfrmMain::mnuOptionFolderPathsClick);

    mnuNotesLocations = findChild<QMenu*>(QStringLiteral("mnuNotesLocations"));
    mnuDefaultNoteFolder = claimItem(this, "mnuDefaultNoteFolder");
    if (mnuNotesLocations && mnuDefaultNoteFolder) {
        mnuDefaultNoteFolder->setCheckable(true);
        mnuNotesLocations->addSeparator();
        connect(mnuNotesLocations, &QMenu::aboutToShow, this, &TfrmMain::mnuNotesLocationsPopup);
        connect(mnuDefaultNoteFolder, &QAction::triggered, this, &TfrmMain::mnuDefaultNoteFolderClick);
    }
    // The drop-down button of the file toolbar: its default entry and the
    // listed folders.
    pbNoteLocation = claimItem(this, "pbNoteLocation");
    pbDefaultNoteFolder = claimItem(this, "pbDefaultNoteFolder");
    if (pbNoteLocation && pbDefaultNoteFolder) {
        pbNoteLocationMenu = new QMenu(this);
        pbNoteLocationMenu->setObjectName(QStringLiteral("pbNoteLocationMenu"));
        if (TBFile)
            TBFile->removeAction(pbDefaultNoteFolder);
        pbDefaultNoteFolder->setParent(pbNoteLocationMenu);
        pbDefaultNoteFolder->setCheckable(true);
        pbNoteLocationMenu->addAction(pbDefaultNoteFolder);
        pbNoteLocationMenu->addSeparator();
        pbNoteLocation->setMenu(pbNoteLocationMenu);
        if (TBFile)
            if (auto* button = qobject_cast<QToolButton*>(TBFile->widgetForAction(pbNoteLocation)))
                button->setPopupMode(QToolButton::InstantPopup);
        connect(pbNoteLocationMenu, &QMenu::aboutToShow, this, &TfrmMain::pbNoteLocationPopup);
        connect(pbDefaultNoteFolder, &QAction::triggered, this, &TfrmMain::pbDefaultNoteFolderClick);
    }

    // Context help on F1 while the main window is active; a dialog's F1
    // stays with the dialog and its own topic. The help menu's contents
    // item opens the contents page without a key of its own.
    ActionHilfe = new QAction(ActionList1);
    ActionHilfe->setObjectName(QStringLiteral("ActionHilfe"));
    ActionHilfe->setShortcut(QKeySequence(Qt::Key_F1));
    ActionHilfe->setShortcutContext(Qt::WindowShortcut);
    connect(ActionHilfe, &QAction::triggered, this, &TfrmMain::ActionHilfeExecute);
    addAction(ActionHilfe);
    // View: maximize (F11).
    ActionMaximize = new QAction(ActionList1);
    ActionMaximize->setObjectName(QStringLiteral("ActionMaximize"));
    ActionMaximize->setShortcut(QKeySequence(Qt::Key_F11));
    ActionMaximize->setShortcutContext(Qt::ApplicationShortcut);
    connect(ActionMaximize, &QAction::triggered, this, &TfrmMain::ActionMaximizeExecute);
    addAction(ActionMaximize);
    if (QAction* item = claimItem(this, "mnuMaximize"))
        connect(item, &QAction::triggered, ActionMaximize, &QAction::trigger);

    // The blind-user menu: the to-do entries first, then the calendar's and
    // the contacts' (their areas create those).
    auto blindItem = [this](const char* name, const QString& text, QAction* command, QAction* before) {
        auto* item = new QAction(mnuBlindUser);
        item->setObjectName(QLatin1String(name));
        item->setText(text);
        if (command)
            connect(item, &QAction::triggered, command, &QAction::trigger);
        mnuBlindUser->insertAction(before, item);
        return item;
    };
    QAction* firstBlind = mnuBlindUser->actions().value(0);
    mnuBlindTodoNew = blindItem("mnuBlindTodoNew", QStringLiteral("New"), ActionTodoNew, firstBlind);
    mnuBlindTodoEdit = blindItem("mnuBlindTodoEdit", QStringLiteral("Edit"), ActionTodoEdit, firstBlind);
    mnuBlindTodoDelete = blindItem("mnuBlindTodoDelete", QStringLiteral("Delete"), ActionTodoDelete, firstBlind);
    const std::pair<QAction*, const char*> blindTexts[] = {
        {mnuBlindPlannerNew, "New"},     {mnuBlindPlannerEdit, "Edit"},  {mnuBlindPlannerDelete, "Delete"},
        {mnuBlindPlannerToday, "Today"}, {mnuBlindPlannerNext, "Next"},  {mnuBlindPlannerPrev, "Previous"},
        {mnuBlindAdrNew, "New"},         {mnuBlindAdrEdit, "Edit"},      {mnuBlindAdrDelete, "Delete"},
    };
    for (const auto& [item, text] : blindTexts)
        if (item)
            item->setText(QLatin1String(text));
    connect(mnuBlindUser, &QMenu::aboutToShow, this, &TfrmMain::mnuBlindUserPopup);

    // The crash reporter's action event: the glue's handling with English
    // texts, then the error-log menu follows the log file.
    SetCrashReportActionHandler([this](TCrashAction action, TCrashReport& report, bool& handled) {
        CrashReportExceptionHandler(action, report, QString(), handled);
        if (mnuErrorLog)
            mnuErrorLog->menuAction()->setVisible(FileExistsEx(errorLogFileName()));
    });
    connect(this, &QObject::destroyed, [] { SetCrashReportActionHandler(nullptr); });
}

// ---- options -------------------------------------------------------------

void TfrmMain::mnuAlwaysOnTopClick()
{
    const bool onTop = !mnuAlwaysOnTop->isChecked();
    // Changing the flag re-creates the native window; a shown window is
    // shown again in its place, without taking the focus.
    const bool wasVisible = isVisible();
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible)
        show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    mnuAlwaysOnTop->setChecked(onTop);
    if (AAA.StartupComplete && !AAA.Closing)
        SaveSettings();
}

void TfrmMain::mnuIconAutostartClick()
{
    toggleShortcut(mnuIconAutostart, QStringLiteral("STARTUP"), QStringLiteral("/minimize"));
}

void TfrmMain::mnuIconDesktopClick()
{
    toggleShortcut(mnuIconDesktop, QStringLiteral("DESKTOP"), QString());
}

void TfrmMain::mnuIconStartMenuClick()
{
    toggleShortcut(mnuIconStartMenu, QStringLiteral("START MENU"), QString());
}

void TfrmMain::mnuOptionsPopup()
{
    mnuIcons->setEnabled(!Portable);
    mnuIcons->menuAction()->setEnabled(!Portable);
}

void TfrmMain::mnuLanguageClick()
{
    {
        TdlgLanguage dialog(this);
        dialog.exec();
    }
    // A language that does not load falls back to English; when that fails
    // too, the texts in use stay (the loader has shown its message).
    if (!ReloadLanguageFile(AAA.Language)) {
        const QString wanted = AAA.Language;
        AAA.Language = QStringLiteral("english.lng");
        if (!ReloadLanguageFile(AAA.Language)) {
            AAA.Language = wanted;
            return;
        }
    }
    ApplyLanguage();
    UpdateUserTextMenu();
    SetupSpellChecker();
    SaveSettings();
    FillTodoGrid();
}

// ---- help ------------------------------------------------------------------

void TfrmMain::mnuHelpContentsClick()
{
    ShowHelpContext(1000);
}

int TfrmMain::ContextHelpTopic() const
{
    if (IsTodoModule())
        return 2070;
    if (IsCalendarModule())
        return 2080;
    if (IsContactsModule())
        return 2090;
    if (TNoteObject* note = CurrentNote()) {
        if (note->IsTable() || note->IsTableReadOnly())
            return 2020;
        if (note->IsDiagram() || note->IsDiagramReadOnly())
            return 2120;
    }
    return 106;
}

void TfrmMain::ActionHilfeExecute()
{
    ShowHelpContext(ContextHelpTopic());
}

void TfrmMain::mnuAboutClick()
{
    TdlgAbout dialog(this);
    dialog.exec();
}

void TfrmMain::mnuBugReportClick()
{
    {
        TdlgBugReport dialog(this);
        dialog.exec();
    }
    mnuErrorLog->menuAction()->setVisible(FileExistsEx(errorLogFileName()));
}

// ---- debug menu -------------------------------------------------------------

void TfrmMain::mnuDebugTestImageListDPIClick()
{
    // The window's sets of pictures, each with the size it has at 96 DPI.
    struct PictureSet
    {
        QList<QIcon> icons;
        int size;
    };
    PictureSet priority{{}, 16};
    if (ImageListTodoPriority)
        for (int i = 0; i < ImageListTodoPriority->Count(); ++i)
            priority.icons.append(ImageListTodoPriority->Icon(i));
    PictureSet notes{{}, 16};
    for (int index : {20, 22, 23, 30, 55, 120, 121})
        if (const QIcon icon = NoteImageIcon(index); !icon.isNull())
            notes.icons.append(icon);
    // The navigation bar shows no pictures on this platform.
    const PictureSet navigationLarge{{}, 24};
    const PictureSet navigationSmall{{}, 16};
    PictureSet tray{{}, 16};
    if (const QIcon icon = TrayIcon1 && !TrayIcon1->icon().isNull() ? TrayIcon1->icon() : windowIcon();
        !icon.isNull())
        tray.icons.append(icon);

    for (const PictureSet& set : {priority, notes, navigationLarge, navigationSmall, tray}) {
        // The 96-DPI list, then the sizes for 144 and 192 DPI.
        TQVImageList list1(set.size, set.size);
        TQVImageList list2(set.size * 3 / 2, set.size * 3 / 2);
        TQVImageList list3(set.size * 2, set.size * 2);
        for (const QIcon& icon : set.icons)
            for (TQVImageList* list : {&list1, &list2, &list3})
                list->Add(icon);
        ShowImageListDebugWindow(&list1, &list2, &list3, this);
    }
}

void TfrmMain::mnuDebugNewClick()
{
}

void TfrmMain::ActionDEBUGExecute()
{
}

void TfrmMain::mnuDeleteVEDEVORE_INIClick()
{
    DeleteFileLocked(IncludeTrailingBackslash(AAA.ProgramDir) + QStringLiteral("vedevore.ini"));
}

void TfrmMain::ShowUninstallDialog()
{
    try {
        TdlgUninstall dialog(this);
        dialog.exec();
    } catch (const HardExitRequest&) {
        throw;
    } catch (...) {
    }
}

// ---- view ------------------------------------------------------------------

void TfrmMain::ActionMaximizeExecute()
{
    if (isMinimized())
        return;
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void TfrmMain::mnuBlindUserPopup()
{
    const bool todo = IsTodoModule();
    const bool calendar = IsCalendarModule();
    const bool contacts = IsContactsModule();
    for (QAction* item : {mnuBlindTodoNew, mnuBlindTodoEdit, mnuBlindTodoDelete})
        if (item)
            item->setVisible(todo);
    for (QAction* item : {mnuBlindPlannerNew, mnuBlindPlannerEdit, mnuBlindPlannerDelete, mnuBlindPlannerToday,
                          mnuBlindPlannerNext, mnuBlindPlannerPrev})
        if (item)
            item->setVisible(calendar);
    for (QAction* item : {mnuBlindAdrNew, mnuBlindAdrEdit, mnuBlindAdrDelete})
        if (item)
            item->setVisible(contacts);
}
