// The groups page and the clips page of the left page control: named tab
// groups (files "<name>.grp" in the folder "groups" of the configuration
// folder) with their save, open, delete and rename commands, and the list of
// the clip notes of a folder of the clips folder.
//
// The tab-group file itself (SaveTabGroup, OpenTabGroup) is written and read
// with the note tabs in main_tabs.cpp.
#include "main.h"

#include <QAction>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMutexLocker>
#include <QToolBar>

#include <algorithm>

#include "myglobal.h"
#include "mytool.h"
#include "mytranstext.h"
#include "notetree.h"
#include "qvdialogs.h"

namespace {

constexpr int LevelUpImage = 42;
constexpr int GroupImage = 43;
constexpr int FolderImage = 22;
constexpr int ClipImage = 55;

const QString GroupExtension = QStringLiteral(".grp");

// The pictures of the groups and clips pages; the folder and clip pictures
// are those of the note tree.
QIcon listImage(int imageIndex)
{
    const char* name = nullptr;
    if (imageIndex == LevelUpImage)
        name = "levelup";
    else if (imageIndex == GroupImage)
        name = "group";
    else
        return NoteImageIcon(imageIndex);
    static QHash<int, QIcon> cache;
    const auto found = cache.constFind(imageIndex);
    if (found != cache.constEnd())
        return *found;
    const QString file = IncludeTrailingBackslash(AAA.ProgramDir) + QStringLiteral("icons/notes/")
                         + QLatin1String(name) + QStringLiteral(".svg");
    // A missing picture is looked for again next time.
    if (AAA.ProgramDir.isEmpty() || !QFileInfo::exists(file))
        return QIcon();
    const QIcon icon(file);
    cache.insert(imageIndex, icon);
    return icon;
}

QListWidgetItem* addListItem(QListWidget* list, const QString& caption, int imageIndex)
{
    auto* item = new QListWidgetItem(listImage(imageIndex), caption, list);
    return item;
}


// A name that stays a file of its folder: no "/", not "." or "..". Names
// read from the folder may hold characters a typed name may not.
bool isNameInFolder(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0))
           && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

// The trash purge counts a file's age from the move.
bool MoveFileToTrash(const QString& file)
{
    if (AAA.TrashDir.isEmpty())
        return false;
    QMutexLocker locker(&GlobalFileLock);
    ForceDirectoriesLocked(AAA.TrashDir);
    const QString target = UniqueFileName(IncludeTrailingBackslash(AAA.TrashDir) + QFileInfo(file).fileName());
    if (!CopyFileLocked(file, target))
        return false;
    SetFileDateTime(target, qvdt::Now());
    return DeleteFileLocked(file);
}

bool ClipListLess(bool aIsClip, const QString& aCaption, bool bIsClip, const QString& bCaption)
{
    if (aIsClip != bIsClip)
        return bIsClip;
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(aCaption, bCaption) < 0;
}

// ---- the groups page -------------------------------------------------------------------------

void TfrmMain::createTabGroupCommands()
{
    auto command = [this](const char* objectName, void (TfrmMain::*handler)()) {
        auto* action = new QAction(ActionList1 ? ActionList1 : this);
        action->setObjectName(QLatin1String(objectName));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    pbGroupSave = command("pbGroupSave", &TfrmMain::pbGroupSaveClick);
    pbGroupOpen = command("pbGroupOpen", &TfrmMain::pbGroupOpenClick);
    pbGroupDelete = command("pbGroupDelete", &TfrmMain::pbGroupDeleteClick);
    mnuRightGroupOpen = command("mnuRightGroupOpen", &TfrmMain::pbGroupOpenClick);
    mnuRightGroupDelete = command("mnuRightGroupDelete", &TfrmMain::pbGroupDeleteClick);
    mnuRightGroupRename = command("mnuRightGroupRename", &TfrmMain::mnuRightGroupRenameClick);

    TBGroups = new QToolBar(TabSheetGroups);
    TBGroups->setObjectName(QStringLiteral("TBGroups"));
    TBGroups->setMovable(false);
    TBGroups->setFloatable(false);
    TBGroups->setToolButtonStyle(Qt::ToolButtonTextOnly);
    TBGroups->addActions({pbGroupSave, pbGroupOpen, pbGroupDelete});
    if (auto* column = qobject_cast<QBoxLayout*>(TabSheetGroups->layout()))
        column->insertWidget(0, TBGroups);

    if (mnuRightGroup)
        mnuRightGroup->addActions({mnuRightGroupOpen, mnuRightGroupDelete, mnuRightGroupRename});
    ListViewGroup->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListViewGroup, &QWidget::customContextMenuRequested, this, &TfrmMain::mnuRightGroupPopup);
    connect(ListViewGroup, &QListWidget::itemDoubleClicked, this, [this] { pbGroupOpenClick(); });
}

void TfrmMain::applyTabGroupCaptions()
{
    pbGroupSave->setText(GetText(2306));
    pbGroupOpen->setText(GetText(2307));
    pbGroupDelete->setText(GetText(2308));
    mnuRightGroupOpen->setText(GetText(2307));
    mnuRightGroupDelete->setText(GetText(2003));
    mnuRightGroupRename->setText(GetText(2059) + QStringLiteral("..."));
    TBGroups->setWindowTitle(GetText(2305));
    TBGroups->setAccessibleName(GetText(2305));
}

QString TfrmMain::TabGroupFolder() const
{
    return IncludeTrailingBackslash(AAA.ConfigDir) + QStringLiteral("groups");
}

QString TfrmMain::TabGroupFile(const QString& name) const
{
    const QString folder = IncludeTrailingBackslash(TabGroupFolder());
    const QString file = folder + name + GroupExtension;
    if (name.isEmpty() || QFileInfo::exists(file))
        return file;
    // The list shows groups whose extension is written in other capitals
    // ("Arbeit.GRP", copied from a system that does not tell them apart):
    // the group of that name is that file.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : names) {
        if (entry.size() == name.size() + GroupExtension.size() && entry.startsWith(name) &&
            entry.endsWith(GroupExtension, Qt::CaseInsensitive))
            return folder + entry;
    }
    return file;
}

void TfrmMain::FillGroupList()
{
    ListViewGroup->setUpdatesEnabled(false);
    ListViewGroup->clear();
    // The groups in the order of their names; other files are left out.
    const QFileInfoList files =
        QDir(TabGroupFolder()).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        if (name.size() > GroupExtension.size() && name.endsWith(GroupExtension, Qt::CaseInsensitive))
            addListItem(ListViewGroup, name.chopped(GroupExtension.size()), GroupImage);
    }
    ListViewGroup->setUpdatesEnabled(true);
}

QString TfrmMain::SelectedTabGroup() const
{
    const QListWidgetItem* item = ListViewGroup->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

bool TfrmMain::SaveNamedTabGroup(const QString& name)
{
    if (name.isEmpty())
        return false;
    // The name becomes a file of the groups folder and nothing else.
    if (!IsValidFileName(name)) {
        ShowInfoMessage(GetText(1005));
        return false;
    }
    ForceDirectoriesLocked(TabGroupFolder());
    const QString file = TabGroupFile(name);
    if (FileExistsEx(file)) {
        ShowInfoMessage(GetText(2331));
        return false;
    }
    const bool saved = SaveTabGroup(file);
    FillGroupList();
    return saved;
}

bool TfrmMain::OpenNamedTabGroup(const QString& name)
{
    if (!isNameInFolder(name))
        return false;
    const QString file = TabGroupFile(name);
    if (!FileExistsEx(file)) {
        // Gone since the list was filled: the list shows what is there.
        FillGroupList();
        return false;
    }
    return OpenTabGroup(file, true);
}

bool TfrmMain::DeleteNamedTabGroup(const QString& name)
{
    if (!isNameInFolder(name))
        return false;
    const QString file = TabGroupFile(name);
    // The backups of the group file go for good, the group into the trash.
    for (const char* backup : {"_bak", "_bak2", "_bak3"})
        DeleteFileLocked(file + QLatin1String(backup));
    const bool moved = !FileExistsEx(file) || MoveFileToTrash(file);
    FillGroupList();
    return moved;
}

bool TfrmMain::RenameNamedTabGroup(const QString& oldName, const QString& newName)
{
    if (newName.isEmpty() || newName.compare(oldName, Qt::CaseInsensitive) == 0 || !isNameInFolder(oldName))
        return false;
    if (!IsValidFileName(newName)) {
        ShowInfoMessage(GetText(1005));
        return false;
    }
    const QString target = TabGroupFile(newName);
    if (FileExistsEx(target)) {
        ShowInfoMessage(GetText(2331));
        return false;
    }
    bool renamed = false;
    {
        // A rename that never replaces a file; the backups keep their names.
        QMutexLocker locker(&GlobalFileLock);
        renamed = QFile::rename(TabGroupFile(oldName), target);
    }
    if (!renamed)
        return false;
    const QList<QListWidgetItem*> rows = ListViewGroup->findItems(oldName, Qt::MatchExactly);
    if (rows.isEmpty())
        FillGroupList();
    for (QListWidgetItem* row : rows)
        row->setText(newName);
    return true;
}

void TfrmMain::pbGroupSaveClick()
{
    ForceDirectoriesLocked(TabGroupFolder());
    const QString name = AskNoteName(GetText(2330), QString());
    if (!name.isEmpty())
        SaveNamedTabGroup(name);
}

void TfrmMain::pbGroupOpenClick()
{
    const QString name = SelectedTabGroup();
    if (!name.isEmpty())
        OpenNamedTabGroup(name);
}

void TfrmMain::pbGroupDeleteClick()
{
    const QString name = SelectedTabGroup();
    if (name.isEmpty())
        return;
    if (AskYesNoCancel(GetText(2332) + QStringLiteral("\r\n") + name) == IDYES)
        DeleteNamedTabGroup(name);
}

void TfrmMain::mnuRightGroupRenameClick()
{
    const QString name = SelectedTabGroup();
    if (name.isEmpty())
        return;
    RenameNamedTabGroup(name, AskNoteName(GetText(2339), name));
}

void TfrmMain::mnuRightGroupPopup(const QPoint& position)
{
    const bool onRow = ListViewGroup->itemAt(position) != nullptr;
    for (QAction* item : {mnuRightGroupOpen, mnuRightGroupDelete, mnuRightGroupRename})
        item->setEnabled(onRow);
    if (mnuRightGroup)
        mnuRightGroup->popup(ListViewGroup->viewport()->mapToGlobal(position));
}

// ---- the clips page ----------------------------------------------------------------------------

void TfrmMain::FillClipList(const QString& folder)
{
    FClipFolder = folder;
    const bool atRoot = IncludeTrailingBackslash(folder) == IncludeTrailingBackslash(AAA.ClipsDir);

    struct Row
    {
        QString caption;
        bool isClip;
    };
    QList<Row> rows;
    // Links are not followed: the list never leads out of the clips folder.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.trimmed() == QLatin1String(".") || name.trimmed() == QLatin1String(".."))
            continue;
        if (entry.isDir())
            rows.append({name, false});
        else if (name.size() > 4 && name.endsWith(QLatin1String(".rvf"), Qt::CaseInsensitive))
            rows.append({name.chopped(4), true});
    }
    std::sort(rows.begin(), rows.end(),
              [](const Row& a, const Row& b) { return ClipListLess(a.isClip, a.caption, b.isClip, b.caption); });

    ListViewClip->setUpdatesEnabled(false);
    ListViewClip->clear();
    if (!atRoot) {
        QListWidgetItem* up = addListItem(ListViewClip, QStringLiteral(".."), LevelUpImage);
        up->setData(ClipKindRole, QStringLiteral("level_up"));
    }
    for (const Row& row : rows) {
        QListWidgetItem* item = addListItem(ListViewClip, row.caption, row.isClip ? ClipImage : FolderImage);
        item->setData(ClipKindRole, row.isClip ? QStringLiteral("clip") : QStringLiteral("folder"));
    }
    ListViewClip->setUpdatesEnabled(true);
}
