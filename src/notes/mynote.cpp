/*
 * Builds the text, table and diagram editors of one note inside its tab, shows the one that fits
 * the loaded file, and moves notes between file and editor. Loading takes the lock first, then
 * picks a branch by the file's kind, and ends with read-only marking and a reset of undo and
 * modified state. Kind, ReadOnly, FileName and Password are the shared state: Kind picks the
 * editor that is saved or asked for changes, and an empty Password means a plain file. Close()
 * returns everything to an empty state and is also the way out of a failed load.
 */
#include "mynote.h"

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QToolBar>
#include <QVBoxLayout>

#include "QVGrid.h"
#include "dlg_ListFont.h"
#include "encryptednote.h"
#include "main.h"
#include "myDrawHtm.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytranstext.h"
#include "notetree.h"
#include "qvDiagram.h"
#include "qvrichedit.h"
#include "qvrichtext.h"
#include "qvruler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString componentName(const char* prefix)
{
    return QLatin1String(prefix) + UniqueTimeStamp(QString());
}

// Works on a copy of the palette and sets it back, since a widget hands out its own palette as
// const. The other palette roles therefore stay as they were.
void setWidgetBackground(QWidget* widget, TColor color)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    qvcolor::SetBaseKeepingTextLegible(palette, qvcolor::ToQColor(color));
    widget->setPalette(palette);
}

// Whether a file opens for reading as a regular file, without waiting for
// a writer should it be a pipe.
bool isReadableRegularFile(const QString& fileName)
{
    // O_NONBLOCK lets the open of a pipe return at once even when nobody writes to it. The type is
    // then asked of the open descriptor, so the answer is about the very file that was opened.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}

// The font style bits of the table title line, as SheetFontStyle uses them.
enum TitleStyle { TitleBold = 1, TitleItalic = 2, TitleUnderline = 4, TitleStrikeOut = 8 };

} // namespace

// ---------------------------------------------------------------------------
// Creation and destruction
// ---------------------------------------------------------------------------

TMyNote::TMyNote(TNoteTabSheet* tab, int kind) : LockFile(std::make_unique<TMyLockFile>())
{
    Tab = tab;
    FileName.clear();
    IsClip = false;
    TabLocked = false;

    // A layout the tab already has is reused. With a null tab the layout stays null, which is why
    // the editors are added further down only after a check.
    auto* layout = qobject_cast<QVBoxLayout*>(tab ? tab->layout() : nullptr);
    if (tab && !layout) {
        layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

    // The strip that receives the shared diagram toolbar.
    DiagramPanel = new QWidget(tab);
    DiagramPanel->setObjectName(QStringLiteral("DiagramPanel"));
    auto* panelLayout = new QHBoxLayout(DiagramPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    DiagramDock = new QWidget(DiagramPanel);
    DiagramDock->setObjectName(QStringLiteral("DiagramDock"));
    new QHBoxLayout(DiagramDock);
    DiagramDock->layout()->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(DiagramDock, 1);
    DiagramPanel->hide();

    // The rich-text editor.
    RichEdit = new QVRichEdit(tab);
    RichEdit->setObjectName(componentName("RE"));
    RichEdit->setAccessibleName(QStringLiteral("Note text"));
    RichEdit->setBackgroundColor(AAA.NoteBackgroundColor);
    RichEdit->clearContent();
    if (frmMain)
        frmMain->BindLinkEvents(RichEdit);
    Ruler = new QVRuler(tab);
    Ruler->setInches(AAA.RulerInInch);
    Ruler->setEditor(RichEdit);
    Ruler->hide();

    // The table editor with its title line.
    GridTitle = new QLineEdit(tab);
    GridTitle->setObjectName(QStringLiteral("GridTitle"));
    GridTitle->setAccessibleName(QStringLiteral("Table title"));
    GridTitle->setText(GetText(2326));
    QFont titleFont = GridTitle->font();
    titleFont.setBold(true);
    GridTitle->setFont(titleFont);
    // The title takes the focus by mouse click but is skipped by the Tab key. Each focus it gets
    // runs through eventFilter, which switches the format controls to the title's font.
    GridTitle->setFocusPolicy(Qt::ClickFocus);
    setWidgetBackground(GridTitle, AAA.NoteBackgroundColor);
    GridTitle->installEventFilter(this);
    GridTitle->hide();

    Grid = new TQVGrid(tab);
    Grid->setObjectName(componentName("QVGrid"));
    Grid->setAccessibleName(QStringLiteral("Table"));
    Grid->hide();
    ApplyGridSettings();
    if (frmMain)
        frmMain->BindTableGridEvents(Grid);
    // The grid's popup menu, once the main window has filled it.
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is looked up at each request and not kept, so a menu that is missing or still empty
    // now works as soon as it has been filled. Until then a right click shows nothing.
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        QMenu* menu = frmMain ? frmMain->mnuRightGrid : nullptr;
        if (menu && !menu->isEmpty())
            menu->popup(Grid->viewport()->mapToGlobal(point));
    });

    // The diagram editor.
    Diagram = new TQVDiagram(tab);
    Diagram->setObjectName(componentName("Diagram"));
    Diagram->setAccessibleName(QStringLiteral("Diagram"));
    ApplyDiagramSettings();
    Diagram->hide();

    // All strips and editors share one column, and hidden ones take no room. The stretch of 1
    // gives the spare height to whichever editor is shown, while the title, ruler and toolbar
    // strip keep their own height.
    if (layout) {
        layout->addWidget(DiagramPanel);
        layout->addWidget(GridTitle);
        layout->addWidget(Ruler);
        layout->addWidget(RichEdit, 1);
        layout->addWidget(Grid, 1);
        layout->addWidget(Diagram, 1);
    }

    Kind = kind;
    ReadOnly = false;
    // Rich text needs no branch of its own: the ruler, title, grid, diagram and panel were hidden
    // explicitly above, and RichEdit was not.
    if (kind == NoteKindTable) {
        RichEdit->hide();
        Grid->show();
        GridTitle->show();
    } else if (kind == NoteKindDiagram) {
        RichEdit->hide();
        DiagramPanel->show();
        Diagram->show();
    }
    // Focus given to the tab page is passed on to the shown editor. The Show methods and Close()
    // must move this proxy whenever they change the editor, or typing would go to a hidden one.
    if (tab)
        tab->setFocusProxy(kind == NoteKindTable ? static_cast<QWidget*>(Grid)
                           : kind == NoteKindDiagram ? static_cast<QWidget*>(Diagram)
                                                     : static_cast<QWidget*>(RichEdit));
}

// The note must be deleted before its tab: the editors are children of the tab, so a tab deleted
// first would take them along and the deletes here would hit freed objects. Deleted in this order,
// each editor removes itself from the tab.
TMyNote::~TMyNote()
{
    // The shared diagram toolbar goes back to its own dock.
    if (frmMain && frmMain->TBGraph && frmMain->SpTBXDockGraph && DiagramDock
        && frmMain->TBGraph->parentWidget() == DiagramDock) {
        // This has to happen before DiagramPanel is deleted. The toolbar is a child of the dock
        // inside that panel while a diagram uses it, and Qt deletes children with their parent, so
        // every other diagram note would lose it too.
        frmMain->TBGraph->hide();
        frmMain->TBGraph->setParent(frmMain->SpTBXDockGraph);
        if (QLayout* layout = frmMain->SpTBXDockGraph->layout())
            layout->addWidget(frmMain->TBGraph);
    }
    if (Tab)
        Tab->setFocusProxy(nullptr);
    // The ruler lets go of the editor before either is deleted, so it keeps no pointer to a
    // RichEdit that is gone.
    Ruler->setEditor(nullptr);
    delete Ruler;
    delete RichEdit;
    delete GridTitle;
    delete Grid;
    delete Diagram;
    // Takes DiagramDock with it as its child, so the dock needs no delete of its own.
    delete DiagramPanel;
    if (LockFile)
        LockFile->Unlock(true);
}

void RegisterMyNoteFactory()
{
    SetNoteObjectFactory([](TNoteTabSheet* tab, int kind) -> TNoteObject* { return new TMyNote(tab, kind); });
}

// ---------------------------------------------------------------------------
// The tab's caption, hint and image
// ---------------------------------------------------------------------------

namespace {

// Climbs the parents because a page is not a direct child of its QTabWidget: Qt puts a stacked
// widget in between. Gives null for a null tab or one that is in no tab widget, and callers then
// skip the visible part.
QTabWidget* tabWidgetOf(QWidget* tab)
{
    for (QWidget* widget = tab ? tab->parentWidget() : nullptr; widget; widget = widget->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(widget))
            return tabs;
    }
    return nullptr;
}

} // namespace

void TMyNote::SetTabCaption(const QString& caption)
{
    // The plain caption is kept apart from the tab's text, which passes through MenuTextAsTyped.
    // LoadFromFile reads it back through TabCaption() to append the read-only suffix, so it must
    // not hold the converted form.
    tabCaption_ = caption;
    if (QTabWidget* tabs = tabWidgetOf(Tab))
        tabs->setTabText(tabs->indexOf(Tab), MenuTextAsTyped(caption));
    if (Tab)
        Tab->setAccessibleName(caption);
}

QString TMyNote::TabCaption() const
{
    return tabCaption_;
}

void TMyNote::SetTabHint(const QString& hint)
{
    if (QTabWidget* tabs = tabWidgetOf(Tab))
        tabs->setTabToolTip(tabs->indexOf(Tab), PlainToolTip(hint));
}

void TMyNote::SetTabImage(int imageIndex)
{
    tabImage_ = imageIndex;
    if (QTabWidget* tabs = tabWidgetOf(Tab))
        tabs->setTabIcon(tabs->indexOf(Tab), NoteImageIcon(imageIndex));
}

QString TMyNote::GetTabHint(const QString& caption, const QString& fileName) const
{
    QString path = fileName;
    // The slash appended in the test below keeps a sibling folder from matching: with the notes
    // folder /home/u/notes, the file /home/u/notes/work/a.rvf becomes /work/a.rvf and the folder
    // shown is /work/, while /home/u/notes2/a.rvf keeps its full path.
    const QString notesDir = ExcludeTrailingBackslashes(AAA.NotesDir);
    // Only a file inside the notes folder is shown from there on.
    if (!notesDir.isEmpty() && path.startsWith(notesDir + QLatin1Char('/')))
        path = path.mid(notesDir.size());
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    return GetText(2472) + QLatin1Char(' ') + caption + QStringLiteral("\r\n") + GetText(2534) + QLatin1Char(' ')
           + IncludeTrailingBackslash(folder);
}

// Builds caption, hint and image from FileName and TabLocked, so both must be set before the call.
// It replaces the whole caption, including a read-only suffix, which is why LoadFromFile adds the
// suffix afterwards. Save() calls it again because FileName may have changed by then.
void TMyNote::showLoadedCaption(int nodeType)
{
    const QString caption = ExtractFileNameWithoutExt(FileName);
    SetTabCaption(caption);
    SetTabHint(GetTabHint(caption, FileName));
    SetTabImage(NoteImageIndexOf(nodeType, FileName, TabLocked, AAA.ClipsDir));
    NodeType = nodeType;
}

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

bool TMyNote::IsModified()
{
    // With no kind the answer is false whatever the editors hold. That covers a closed note and
    // also one shown read-only because its lock is held elsewhere, since LoadFromFile sets its
    // Kind to none.
    switch (Kind) {
    case NoteKindRichText:
        return RichEdit->isModified();
    case NoteKindTable:
        return Grid->MyModified() || GridTitle->isModified();
    case NoteKindDiagram:
        return Diagram->IsModified();
    default:
        return false;
    }
}

void TMyNote::ClearUndo()
{
    Grid->ClearUndo();
    RichEdit->clearUndo();
    Diagram->ClearUndo();
}

bool TMyNote::IsRichTextReadOnly() const
{
    // Asks which editor is shown and not Kind, because a note opened under someone else's lock has
    // no kind although its text is on screen. isHidden() concerns the editor itself, so a note in
    // a background tab is still recognised.
    return !RichEdit->isHidden() && ReadOnly;
}

bool TMyNote::IsTableReadOnly() const
{
    return !Grid->isHidden() && ReadOnly;
}

bool TMyNote::IsDiagramReadOnly() const
{
    return !Diagram->isHidden() && Diagram->ReadOnly();
}

void TMyNote::SetReadOnly(bool value)
{
    // Set before applyReadOnlyColors(), which picks the background by this field.
    ReadOnly = value;
    RichEdit->setReadOnly(value);
    Grid->SetMyReadOnly(value);
    GridTitle->setReadOnly(value);
    Diagram->SetReadOnly(value);
    applyReadOnlyColors();
}

void TMyNote::applyReadOnlyColors()
{
    const TColor color = ReadOnly ? ReadOnlyNoteColor : AAA.NoteBackgroundColor;
    RichEdit->setBackgroundColor(color);
    setWidgetBackground(Grid, color);
    setWidgetBackground(GridTitle, color);
    setWidgetBackground(Diagram, color);
}

void TMyNote::SaveGridUndoState()
{
    Grid->SaveUndoState();
}

void TMyNote::SetEditorBackgroundColor(TColor color)
{
    // The colour is not remembered here: the next SetReadOnly() paints the editors again from
    // ReadOnly and the settings.
    RichEdit->setBackgroundColor(color);
    setWidgetBackground(Grid, color);
    setWidgetBackground(GridTitle, color);
}

// ---------------------------------------------------------------------------
// Editor switches
// ---------------------------------------------------------------------------

void TMyNote::ShowRichText()
{
    Grid->Clear();
    RichEdit->show();
    Grid->hide();
    GridTitle->hide();
    Diagram->hide();
    DiagramPanel->hide();
    // Comes after RichEdit->show(), because ShowRuler() refuses the ruler while the editor is
    // hidden.
    ShowRuler(frmMain && frmMain->mnuViewRuler && frmMain->mnuViewRuler->isChecked());
    Kind = NoteKindRichText;
    if (Tab)
        Tab->setFocusProxy(RichEdit);
    if (frmMain)
        frmMain->RichViewEdit1CurParaStyleChanged();
}

void TMyNote::ShowTable()
{
    // The rich text is dropped here without a question, so anything worth keeping has to be saved
    // before the switch.
    RichEdit->clearContent();
    RichEdit->hide();
    Ruler->hide();
    Diagram->hide();
    DiagramPanel->hide();
    Grid->show();
    GridTitle->show();
    Kind = NoteKindTable;
    if (Tab)
        Tab->setFocusProxy(Grid);
    UpdateTableFormatControls(1, 1);
}

void TMyNote::ShowDiagram()
{
    RichEdit->clearContent();
    RichEdit->hide();
    Ruler->hide();
    Grid->hide();
    GridTitle->hide();
    DiagramPanel->show();
    Diagram->show();
    Kind = NoteKindDiagram;
    if (Tab)
        Tab->setFocusProxy(Diagram);
}

void TMyNote::ShowRuler(bool wanted)
{
    // The user's wish alone is not enough: a ticked ruler command must not put a ruler above a
    // table or diagram.
    Ruler->setVisible(wanted && !RichEdit->isHidden());
}

void TMyNote::ApplyGridSettings()
{
    Grid->HighlightFormulas = AAA.HighlightCellsWithFormulas;
    setWidgetBackground(Grid, ReadOnly ? ReadOnlyNoteColor : AAA.NoteBackgroundColor);
    // An empty font name leaves the grid's font alone, and a size of 0 or less changes the family
    // but keeps the present size.
    if (AAA.SpreadsheetFont && !AAA.SpreadsheetFont->FontName.isEmpty()) {
        QFont font = Grid->font();
        font.setFamily(AAA.SpreadsheetFont->FontName);
        if (AAA.SpreadsheetFont->FontSize > 0)
            font.setPointSize(AAA.SpreadsheetFont->FontSize);
        Grid->setFont(font);
    }
    // Shown on top of the heights the table file stores, so the file keeps
    // its own heights however often a note is loaded and saved.
    Grid->setRowHeightIncrease(AAA.SpreadsheetFont ? AAA.SpreadsheetFont->IncreaseRowSize : 0);
}

void TMyNote::ApplyDiagramSettings()
{
    // The main window's diagram serves as the template for settings; the last test keeps a diagram
    // from being copied onto itself.
    if (frmMain && frmMain->QVDiagram1 && frmMain->QVDiagram1 != Diagram)
        Diagram->CopySettingsFrom(*frmMain->QVDiagram1);
}

void TMyNote::GoToStart()
{
    if (Kind == NoteKindRichText) {
        RichEdit->moveCaretToStart();
    } else if (Kind == NoteKindTable) {
        // Focus is taken only when the grid is really on screen, so a note in a background tab
        // does not claim it. The cell is set either way.
        if (Grid->isVisible())
            Grid->setFocus();
        Grid->setCurrentCell(1, 1);
        UpdateTableFormatControls(1, 1);
    }
}

void TMyNote::GridTitleEnter()
{
    // The pair -1, -1 stands for the title line, where other calls pass a cell such as 1, 1.
    UpdateTableFormatControls(-1, -1);
}

bool TMyNote::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GridTitle && event->type() == QEvent::FocusIn)
        GridTitleEnter();
    // The base class answers false, so the title line still handles the focus event itself.
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

bool TMyNote::RefusesFile(const QString& fileName)
{
    // A file that is no note is refused silently, while an encrypted note that cannot be opened
    // gives a message. The method is static and changes no note, so it can be asked before a tab
    // exists.
    const int fileKind = NoteKindOfFile(fileName);
    if (fileKind == 0)
        return true;
    if (fileKind == nkEncrypted && !EncryptedNotesSupported()) {
        ShowInfoMessage(QString::fromLatin1(NoteOpenErrorText));
        return true;
    }
    return false;
}

QString LockedNoteQuestion(const QString& fileName)
{
    // A path of exactly 100 characters is shown whole. One of 120 becomes three dots and its last
    // 95, 98 in all, which keeps the file name end readable.
    const QString shown = fileName.size() > 100 ? QStringLiteral("...") + fileName.right(95) : fileName;
    return shown + QStringLiteral("\r\n\r\n") + GetText(2346) + QStringLiteral("\r\n") + GetText(2347);
}

void TMyNote::markAllUnmodified()
{
    // All three editors are reset and not just the shown one, because a load also clears or
    // refills editors that it then hides.
    RichEdit->clearUndo();
    RichEdit->setModified(false);
    Grid->ClearUndo();
    Grid->SetMyModified(false);
    GridTitle->setModified(false);
    Diagram->ClearUndo();
    Diagram->SetModified(false);
}

// Replaces what the note held without saving or asking, so a caller must settle unsaved changes
// first. A refused file leaves the note untouched; a file that fails later leaves it closed.
bool TMyNote::LoadFromFile(const QString& fileName)
{
    // 1. The file shown already.
    if (!fileName.isEmpty() && fileName == FileName)
        return true;

    // Refused before anything changes: files that are no note, and encrypted
    // notes while they cannot be opened.
    if (RefusesFile(fileName))
        return false;
    const int fileKind = NoteKindOfFile(fileName);

    // 2. The lock file; another holder means read-only (after asking).
    auto newLock = std::make_unique<TMyLockFile>();
    bool openReadOnly = false;
    while (!newLock->Lock(fileName + QStringLiteral(".tmp"))) {
        if (!newLock->HeldElsewhere()) {
            // Nobody holds the note, but its lock file cannot be made: the
            // note is shown read-only, and asking to try again would only
            // repeat the same failure.
            ShowInfoMessage(GetText(3392) + QStringLiteral("\r\n\r\n") + fileName);
            openReadOnly = true;
            break;
        }
        // Yes goes round the loop and tries the lock again; any other answer opens the note
        // read-only. With the question switched off in the settings, the first failure already
        // means read-only.
        if (!AAA.MessageOpenLockedNote || AskYesNoCancel(LockedNoteQuestion(fileName)) != IDYES) {
            openReadOnly = true;
            break;
        }
    }
    // LockFile still holds the previous note's lock at this point, so Close() releases that one
    // and not the new attempt.
    if (openReadOnly)
        Close();

    // 3. The previous lock is let go however loading ends.
    IsClip = !AAA.ClipsDir.isEmpty() && fileName.startsWith(IncludeTrailingBackslash(AAA.ClipsDir));
    // Moved out before LockFile is overwritten, so two locks exist side by side during the load. A
    // Close() in the branches below then releases the new one, and the guard releases the previous
    // one at whichever return is reached.
    std::unique_ptr<TMyLockFile> previousLock = std::move(LockFile);
    LockFile = std::move(newLock);
    const auto releasePrevious = qScopeGuard([&previousLock] {
        if (previousLock)
            previousLock->Unlock(true);
    });

    // 4. The file by its kind.
    Kind = NoteKindNone;
    // Save() and FileBytes() choose the encrypted form by a non-empty Password. One left over from
    // the previous note would make a plain note be written encrypted.
    WipeSecret(Password);
    bool result = false;
    bool damagedTable = false;
    switch (fileKind) {
    case nkRichText: {
        FileName = fileName;
        ShowRichText();
        RichEdit->clearContent();
        // Only a regular file of a note's size: a pipe or a device (or a
        // link to one) could wait or run for ever.
        const QFileInfo info(fileName);
        QByteArray bytes;
        // The size is checked before reading, so an oversized file is never brought into memory.
        // The last test accepts a file of zero bytes whatever LoadFileBytes answers for it; its
        // empty content then goes to loadRvf like any other.
        const bool read = info.isFile() && info.size() <= qvrichtext::MaxNoteFileBytes &&
                          (LoadFileBytes(fileName, bytes) || info.size() == 0);
        if (!read || !RichEdit->loadRvf(bytes)) {
            Close();
            ShowInfoMessage(QString::fromLatin1(NoteOpenErrorText));
            return false;
        }
        showLoadedCaption(nkRichText);
        SetReadOnly(false);
        result = true;
        break;
    }
    case nkEncrypted: {
        FileName = fileName;
        ShowRichText();
        RichEdit->clearContent();
        // Until start-up is complete an encrypted note is not tried at all, so no password
        // question appears; the note is left closed and the caller gets false.
        if (!AAA.StartupComplete) {
            Close();
            return false;
        }
        // Failed has already closed the note, so the steps after the switch must not run for it.
        // Cancelled does go on to them, but with a false result.
        const EncryptedLoad loaded = loadEncrypted();
        if (loaded == EncryptedLoad::Failed)
            return false;
        result = loaded == EncryptedLoad::Loaded;
        break;
    }
    case nkTable: {
        FileName = fileName;
        ShowTable();
        Grid->Clear();
        // The table reader takes a missing file for a new, empty table. A
        // file that is there but cannot be read (no right to read it, a
        // pipe, a folder) must not show so: the next save would put the
        // empty table in its place, with no copy of what it held.
        if (QFileInfo::exists(fileName) && !isReadableRegularFile(fileName)) {
            Close();
            ShowInfoMessage(QString::fromLatin1(NoteOpenErrorText));
            return false;
        }
        // A damaged table is still shown, with whatever could be read. Step 6 makes it read-only,
        // and Save() writes nothing for a read-only note, so the file on disk is not replaced by
        // the partial table.
        damagedTable = Grid->LoadFromFile(fileName) == TableLoadResult::Damaged;
        showLoadedCaption(nkTable);
        // The title line is a separate widget, so text, style and colour are copied out of the
        // grid here. takeGridTitle() copies the same values back before a save.
        GridTitle->setText(Grid->TitleText);
        QFont font = GridTitle->font();
        font.setBold(Grid->TitleBold);
        font.setItalic(Grid->TitleItalic);
        font.setUnderline(Grid->TitleUnderlined);
        font.setStrikeOut(Grid->TitleStrikeOut);
        GridTitle->setFont(font);
        QPalette palette = GridTitle->palette();
        palette.setColor(QPalette::Text, qvcolor::ToQColor(Grid->TitleColor));
        GridTitle->setPalette(palette);
        GridTitle->setModified(false);
        ApplyGridSettings();
        if (Grid->isVisible())
            Grid->setFocus();
        // Row 0 and column 0 are the fixed headings, so the current cell has to start at 1. A
        // stored position of column 0, row 3 becomes column 1, row 3.
        if (Grid->col() < 1 || Grid->row() < 1)
            Grid->setCurrentCell(std::max(1, Grid->col()), std::max(1, Grid->row()));
        Grid->sheet().setFixed(1, 1);
        result = true;
        UpdateTableFormatControls(1, 1);
        break;
    }
    case nkDiagram: {
        FileName = fileName;
        ShowDiagram();
        if (!Diagram->LoadFromFile(fileName)) {
            Close();
            return false;
        }
        showLoadedCaption(nkDiagram);
        ApplyDiagramSettings();
        if (Diagram->isVisible())
            Diagram->setFocus();
        result = true;
        break;
    }
    default:
        break;
    }

    // 6. Read-only: another program holds the lock, or the table is damaged.
    if (openReadOnly || damagedTable) {
        // A note under a foreign lock loses its kind, so IsRichText() and its siblings say no and
        // the read-only questions go by the shown editor. A damaged table keeps its kind.
        if (openReadOnly)
            Kind = NoteKindNone;
        // Has to follow the switch: the branches write a fresh caption, and rich text also
        // switches read-only off. A note named list ends up as "list [ReadOnly]".
        SetTabCaption(TabCaption() + QLatin1String(ReadOnlyCaptionSuffix));
        SetReadOnly(true);
    }
    // 7. A freshly opened note is unmodified and has no undo history.
    markAllUnmodified();
    RememberFileIdentity();
    if (damagedTable)
        ShowInfoMessage(DamagedTableMessage() + QStringLiteral("\r\n\r\n") + fileName);
    return result;
}

// ---------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------

bool TMyNote::Save()
{
    if (FileName.isEmpty() || ReadOnly)
        return true;
    // Renamed or moved by another program since the note read or wrote it:
    // written where the file is now.
    if (frmMain)
        frmMain->FollowMovedNoteFile(this);
    switch (Kind) {
    case NoteKindRichText: {
        // Runs before the content is taken, for plain and encrypted notes alike, so the written
        // file holds the PNG copies.
        ConvertBitmapsToPng(RichEdit);
        // The backup copies move on together with the write: a save that
        // does not fit leaves the file and every copy as they were.
        const bool written = Password.isEmpty() ? SaveFileBytesWithBackups(FileName, RichEdit->saveRvf(), BakFiles)
                                                : saveEncrypted();
        if (!written) {
            ShowInfoMessage(QString::fromLatin1(NoteSaveErrorText) + QStringLiteral("\r\n\r\n") + FileName);
            return false;
        }
        RememberFileIdentity();
        showLoadedCaption(Password.isEmpty() ? nkRichText : nkEncrypted);
        RichEdit->setModified(false);
        return true;
    }
    case NoteKindTable: {
        takeGridTitle();
        if (!Grid->SaveToFile(FileName, BakFiles)) {
            // When the grid reports that the save was declined, no error is shown, but false is
            // still returned and the table stays modified.
            if (!Grid->LastSaveDeclined())
                ShowInfoMessage(QString::fromLatin1(TableSaveErrorText) + QStringLiteral("\r\n\r\n") + FileName);
            return false;
        }
        RememberFileIdentity();
        showLoadedCaption(nkTable);
        GridTitle->setModified(false);
        return true;
    }
    case NoteKindDiagram: {
        if (!Diagram->SaveToFile(FileName, BakFiles)) {
            ShowInfoMessage(QString::fromLatin1(DiagramSaveErrorText) + QStringLiteral("\r\n\r\n") + FileName);
            return false;
        }
        RememberFileIdentity();
        showLoadedCaption(nkDiagram);
        return true;
    }
    default:
        return true;
    }
}

// Gives the note's file content in memory; it writes no file and leaves the editors' modified
// state set. It is not free of effects, though: BMP pictures are converted, and an open table cell
// is committed.
QByteArray TMyNote::FileBytes()
{
    switch (Kind) {
    case NoteKindRichText: {
        ConvertBitmapsToPng(RichEdit);
        if (Password.isEmpty())
            return RichEdit->saveRvf();
        QByteArray plain = RichEdit->saveRvf();
        QByteArray file = BuildEncryptedNote(plain, Password);
        // The readable text is wiped once the encrypted bytes are built, so it does not linger in
        // memory after the call.
        WipeSecret(plain);
        return file;
    }
    case NoteKindTable:
        takeGridTitle();
        return Grid->GetXml();
    case NoteKindDiagram:
        return Diagram->GetXml();
    default:
        return {};
    }
}

// Must run before the grid is written or turned into XML. Otherwise the grid would still carry the
// title it was loaded with, and changes made in the title line would be lost.
void TMyNote::takeGridTitle()
{
    // The text of a cell still being edited belongs to the table.
    Grid->commitEditor();
    Grid->TitleText = GridTitle->text();
    const QFont font = GridTitle->font();
    Grid->TitleBold = font.bold();
    Grid->TitleItalic = font.italic();
    Grid->TitleUnderlined = font.underline();
    Grid->TitleStrikeOut = font.strikeOut();
    Grid->TitleColor = qvcolor::FromQColor(GridTitle->palette().color(QPalette::Text));
}

void TMyNote::Close()
{
    if (LockFile)
        LockFile->Unlock(true);
    // An empty name also lets the same file be opened again: LoadFromFile returns at once when the
    // name equals FileName.
    FileName.clear();
    FileIdentity = {};
    FileIdentityPath.clear();
    WipeSecret(Password);
    RichEdit->clearContent();
    SetReadOnly(false);
    // SetReadOnly(false) first restores the normal colours and the flag; then the text editor
    // alone is locked against typing. ReadOnly thus stays false, and a closed note does not count
    // as a read-only rich-text note.
    RichEdit->setReadOnly(true);
    Ruler->hide();
    Kind = NoteKindNone;
    SetTabCaption(QStringLiteral("(") + GetText(2345) + QStringLiteral(")"));
    SetTabHint(QString());
    SetTabImage(-1);
    NodeType = 0;
    TabLocked = false;
    // A hidden text editor means a table or diagram was shown. The switch is done by hand because
    // ShowRichText() would set Kind to rich text, and a closed note must have none.
    if (RichEdit->isHidden()) {
        GridTitle->clear();
        Grid->Clear();
        RichEdit->show();
        Grid->hide();
        GridTitle->hide();
        Diagram->hide();
        DiagramPanel->hide();
        if (Tab)
            Tab->setFocusProxy(RichEdit);
    }
}

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

void ConvertBitmapsToPng(QVRichEdit* editor)
{
    if (!editor)
        return;
    QTextDocument* document = editor->document();
    struct Replacement
    {
        int position;
        QTextImageFormat format;
    };
    // Replacements are collected first and applied afterwards, since changing formats during the
    // walk would alter the fragments being iterated.
    QList<Replacement> replacements;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            QByteArray encoded;
            QByteArray kind;
            if (!qvrichtext::ParseImageDataUrl(format.name(), &encoded, &kind) || kind != "bmp")
                continue;
            const QImage image = qvrichtext::DecodeImage(encoded);
            // A picture that cannot be decoded, or not written as PNG below, is skipped and stays
            // in the document as BMP.
            if (image.isNull())
                continue;
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG"))
                continue;
            // Only the name changes in this copy of the format, so size and alignment carry over.
            format.setName(qvrichtext::ImageDataUrl(png, "image/png"));
            // Each picture is one character, and neighbours with the same format share one
            // fragment. A fragment at position 10 with length 3 gives replacements for 10, 11 and
            // 12.
            for (int offset = 0; offset < fragment.length(); ++offset)
                replacements.append({fragment.position() + offset, format});
        }
    }
    // Leaves before the edit block, so a note without BMP pictures gets no extra undo step.
    if (replacements.isEmpty())
        return;
    // Setting formats marks the document as changed. The earlier state is put back at the end, so
    // the conversion alone does not make a note look edited.
    const bool modified = editor->isModified();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const Replacement& replacement : replacements) {
        // Selects exactly the one picture character. A format change neither adds nor removes
        // characters, so the positions collected earlier stay valid through the whole loop.
        cursor.setPosition(replacement.position);
        cursor.setPosition(replacement.position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(replacement.format);
    }
    cursor.endEditBlock();
    editor->setModified(modified);
}
