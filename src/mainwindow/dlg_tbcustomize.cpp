/*
 * Stores the visibility, dock row and dock position of toolbars in an ini file, restores them, and
 * runs a dialog that shows or hides toolbars and their items. Saving a dock first syncs it from
 * its layout; loading one ends by syncing it and placing the toolbars. In the dialog, Fill copies
 * the chosen toolbar's state into the controls, and Apply copies it back. FFilling mutes the
 * chooser and list handlers while code changes those controls, and Modified tells Apply whether
 * there is anything to take over. Applied changes live in the toolbars alone; the dialog writes no
 * file.
 */
#include "dlg_tbcustomize.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "QVCheckBox.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "qvAnsiIniFiles.h"
#include "qvToolbarDock.h"

namespace {

QString sectionOf(const QToolBar* toolbar)
{
    // A toolbar named Main gets the section TB_Main. Names must differ between toolbars, since two
    // equal ones would share a section.
    return QStringLiteral("TB_") + toolbar->objectName();
}

QString itemKey(const QAction* item)
{
    // An item named actNew gives Item_actNew_Visible; one without a name gives Item__Visible.
    return QStringLiteral("Item_") + ToolbarItemName(item) + QStringLiteral("_Visible");
}

QList<QToolBar*> dockToolbars(QWidget* dock)
{
    if (auto* toolbarDock = qobject_cast<TToolbarDock*>(dock))
        return toolbarDock->Toolbars();
    return {};
}

// The kinds of items the dialog lists: plain items, submenu items and
// separators (not widgets).
bool isListedItem(const QAction* item)
{
    return !qobject_cast<const QWidgetAction*>(item);
}

} // namespace

QString ToolbarItemName(const QAction* item)
{
    if (!item->objectName().isEmpty())
        return item->objectName();
    if (auto* widgetItem = qobject_cast<const QWidgetAction*>(item))
        if (QWidget* widget = widgetItem->defaultWidget())
            return widget->objectName();
    return QString();
}

// ---------------------------------------------------------------------------
// The layout file
// ---------------------------------------------------------------------------

void LoadToolbarsFromIni(const QString& fileName, const QList<QToolBar*>& toolbars)
{
    const TAnsiIniFile ini(fileName);
    for (QToolBar* toolbar : toolbars) {
        const QString section = sectionOf(toolbar);
        // isHidden tells whether the toolbar itself is hidden. isVisible would also be false while
        // the parent window is not on screen, and that would then be taken for the toolbar's own
        // state.
        toolbar->setVisible(ini.ReadBool(section, "TB_Visible", !toolbar->isHidden()));
        SetToolbarDockRow(toolbar, ini.ReadInteger(section, "TB_DockRow", ToolbarDockRow(toolbar)));
        SetToolbarDockPos(toolbar, ini.ReadInteger(section, "TB_DockPos", ToolbarDockPos(toolbar)));
        for (QAction* item : toolbar->actions())
            item->setVisible(ini.ReadBool(section, itemKey(item), item->isVisible()));
    }
}

bool SaveToolbarsToIni(const QString& fileName, const QList<QToolBar*>& toolbars)
{
    TAnsiIniFile ini(fileName);
    // Starting from an empty file text means that the list passed in must hold every toolbar whose
    // section is to be kept.
    ini.Clear();
    for (QToolBar* toolbar : toolbars) {
        const QString section = sectionOf(toolbar);
        ini.WriteBool(section, "TB_Visible", !toolbar->isHidden());
        ini.WriteInteger(section, "TB_DockRow", ToolbarDockRow(toolbar));
        ini.WriteInteger(section, "TB_DockPos", ToolbarDockPos(toolbar));
        for (QAction* item : toolbar->actions())
            ini.WriteBool(section, itemKey(item), item->isVisible());
    }
    // Written only when the text changed.
    return !ini.Modified() || ini.UpdateFile();
}

void LoadToolbarLayout(const QString& fileName, QWidget* dock)
{
    auto* toolbarDock = qobject_cast<TToolbarDock*>(dock);
    if (!toolbarDock)
        return;
    LoadToolbarsFromIni(fileName, toolbarDock->Toolbars());
    CompactToolbars(toolbarDock);
}

bool SaveToolbarLayout(const QString& fileName, QWidget* dock)
{
    auto* toolbarDock = qobject_cast<TToolbarDock*>(dock);
    // A dock of another class gives false before the file is touched, while LoadToolbarLayout just
    // returns.
    if (!toolbarDock)
        return false;
    // Must precede the writing, which asks for row and position: the file would otherwise miss
    // what the user has dragged since the last sync.
    toolbarDock->SyncFromLayout();
    return SaveToolbarsToIni(fileName, dockToolbars(dock));
}

void CompactToolbars(TToolbarDock* dock)
{
    if (!dock)
        return;
    dock->SyncFromLayout();
    dock->PlaceToolbars();
}

void LockToolbars(TToolbarDock* dock, bool lock)
{
    if (!dock)
        return;
    // Unlocking only allows dragging again; the toolbars stay where they stand.
    dock->SetAllowDrag(!lock);
    if (lock)
        CompactToolbars(dock);
}

void CustomizeToolbars(const QList<QToolBar*>& toolbars, QWidget* owner)
{
    TdlgTBCustomize dialog(owner);
    // Must come before exec, because showing the dialog fills it from this list. The pointers are
    // kept, not owned, so the toolbars have to outlive the dialog.
    dialog.SetToolbars(toolbars);
    dialog.exec();
}

// ---------------------------------------------------------------------------
// TdlgTBCustomize
// ---------------------------------------------------------------------------

TdlgTBCustomize::TdlgTBCustomize(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("dlgTBCustomize"));
    setWindowTitle(QStringLiteral("Toolbar"));

    cmbToolbar = new QComboBox(this);
    cmbToolbar->setObjectName(QStringLiteral("cmbToolbar"));
    cmbToolbar->setAccessibleName(QStringLiteral("Toolbar"));
    cbShowToolbar = new TQVCheckBox(QStringLiteral("Show Toolbar"), this);
    cbShowToolbar->setObjectName(QStringLiteral("cbShowToolbar"));
    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("Buttons"));
    ListView1->setIconSize(QSize(16, 16));

    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    pbApply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::ApplyRole);
    pbApply->setObjectName(QStringLiteral("pbApply"));
    CancelBtn = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cmbToolbar);
    layout->addWidget(cbShowToolbar);
    layout->addWidget(ListView1, 1);
    layout->addWidget(buttons);
    resize(320, 420);

    connect(OKBtn, &QPushButton::clicked, this, &TdlgTBCustomize::OKBtnClick);
    connect(pbApply, &QPushButton::clicked, this, &TdlgTBCustomize::Apply);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmbToolbar, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            cmbToolbarChange();
    });
    // clicked comes from the user and not from setChecked, so Fill can set the box without the
    // FFilling test that the other handlers need.
    connect(cbShowToolbar, &QCheckBox::clicked, this, [this] { Modified = true; });
    connect(ListView1, &QListWidget::itemChanged, this, [this] {
        if (!FFilling)
            Modified = true;
    });
    connect(ListView1, &QListWidget::currentRowChanged, this, [this] {
        if (!FFilling)
            Modified = true;
    });
    FormCreate();
}

void TdlgTBCustomize::FormCreate()
{
    PrepareForm(this);
    CurrentToolbar = nullptr;
    Modified = false;
}

void TdlgTBCustomize::SetToolbars(const QList<QToolBar*>& toolbars)
{
    Toolbars = toolbars;
    // Adding the first caption moves the combo box from index -1 to 0, which would run
    // cmbToolbarChange. The flag holds that back; the item list is filled when the dialog is
    // shown.
    FFilling = true;
    cmbToolbar->clear();
    for (QToolBar* toolbar : toolbars)
        cmbToolbar->addItem(toolbar->windowTitle());
    FFilling = false;
}

void TdlgTBCustomize::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Filling again then would throw away ticks not yet applied.
    if (!event->spontaneous())
        FormShow();
}

void TdlgTBCustomize::FormShow()
{
    if (!Toolbars.isEmpty()) {
        // Muted because Fill follows in any case, and a change of index would otherwise fill the
        // list twice.
        FFilling = true;
        cmbToolbar->setCurrentIndex(0);
        FFilling = false;
    }
    Fill();
}

void TdlgTBCustomize::Fill()
{
    if (Toolbars.isEmpty())
        return;
    FFilling = true;
    // With a single toolbar there is nothing to choose, and the disabled check box keeps the user
    // from hiding it here.
    const bool choice = Toolbars.size() > 1;
    cmbToolbar->setEnabled(choice);
    cbShowToolbar->setEnabled(choice);
    // A combo box with no selection reports -1, which becomes 0; with three toolbars the result
    // stays within 0 to 2.
    FShownIndex = qBound(0, cmbToolbar->currentIndex(), int(Toolbars.size()) - 1);
    CurrentToolbar = Toolbars.at(FShownIndex);
    cbShowToolbar->setChecked(!CurrentToolbar->isHidden());
    ListView1->clear();
    ListView1->setIconSize(CurrentToolbar->iconSize());
    for (QAction* item : CurrentToolbar->actions()) {
        // Skipping widget items makes row numbers differ from action positions: for the actions A,
        // widget, B, row 1 is B although actions().at(1) is the widget. Each row therefore carries
        // its own action.
        if (!isListedItem(item))
            continue;
        // The list as parent appends the row and owns it, so the next clear deletes it.
        auto* row = new QListWidgetItem(ListView1);
        row->setText(item->isSeparator() ? QString(40, QLatin1Char('-')) : item->iconText());
        row->setIcon(item->icon());
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(item->isVisible() ? Qt::Checked : Qt::Unchecked);
        // Stored as QObject*, the type RowItem reads back before it casts to QAction; both sides
        // must change together.
        row->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(item)));
    }
    Modified = false;
    FFilling = false;
}

QAction* TdlgTBCustomize::RowItem(int row) const
{
    // item() gives null for a row outside the list, so the result is null there too.
    QListWidgetItem* listRow = ListView1->item(row);
    return listRow ? qobject_cast<QAction*>(listRow->data(Qt::UserRole).value<QObject*>()) : nullptr;
}

void TdlgTBCustomize::Apply()
{
    // Without edits the toolbar is left untouched, so OK on an unchanged dialog only closes it.
    if (!CurrentToolbar || !Modified)
        return;
    CurrentToolbar->setVisible(cbShowToolbar->isChecked());
    for (int row = 0; row < ListView1->count(); ++row)
        if (QAction* item = RowItem(row))
            item->setVisible(ListView1->item(row)->checkState() == Qt::Checked);
    // The controls and the toolbar agree again, so choosing another toolbar next does not ask.
    Modified = false;
}

void TdlgTBCustomize::cmbToolbarChange()
{
    // CurrentToolbar still points at the former toolbar here, so the edits land where they were
    // made. Fill must come after this, as it moves the pointer and overwrites the ticks.
    if (Modified && AskYesNoCancel(QStringLiteral("Apply changes?")) == IDYES)
        Apply();
    Fill();
}

void TdlgTBCustomize::OKBtnClick()
{
    Apply();
    accept();
}
