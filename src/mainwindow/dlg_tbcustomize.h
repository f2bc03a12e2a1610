#pragma once
// The layout of the main window's toolbars and the dialog that customizes
// them.
//
// "toolbar.ini" in the configuration folder keeps the layout, one section
// per toolbar of the dock, in the dock's order, named "TB_" + the toolbar's
// name:
//   TB_Visible   "1"/"0"  the toolbar is shown
//   TB_DockRow   integer  its row in the dock
//   TB_DockPos   integer  its position in that row, in pixels
//   Item_<item name>_Visible, one per item of the toolbar in item order
//                (separators included; items without a name share a key)
// A key that is missing leaves its value as it is. Sections of toolbars
// that no longer exist are ignored when reading and dropped when writing.
#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolBar;
class QWidget;
class TQVCheckBox;
class TToolbarDock;

// The name of a toolbar item in the file: the action's name, for a widget
// item that of its widget when the action has none.
QString ToolbarItemName(const QAction* item);

// Reads the file for every toolbar of the dock, then packs the rows.
void LoadToolbarLayout(const QString& fileName, QWidget* dock);
// Writes the file for every toolbar of the dock; false when it could not
// be written.
bool SaveToolbarLayout(const QString& fileName, QWidget* dock);
void LoadToolbarsFromIni(const QString& fileName, const QList<QToolBar*>& toolbars);
bool SaveToolbarsToIni(const QString& fileName, const QList<QToolBar*>& toolbars);
// Packs the shown toolbars of every row towards the row's start (after
// taking over where the user dragged them).
void CompactToolbars(TToolbarDock* dock);
// Dragging off (and the rows packed) or on.
void LockToolbars(TToolbarDock* dock, bool lock);
// Runs the dialog for these toolbars (in the order given).
void CustomizeToolbars(const QList<QToolBar*>& toolbars, QWidget* owner = nullptr);

class TdlgTBCustomize : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgTBCustomize(QWidget* owner = nullptr);

    QComboBox* cmbToolbar = nullptr;
    TQVCheckBox* cbShowToolbar = nullptr;
    QListWidget* ListView1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* pbApply = nullptr;
    QPushButton* CancelBtn = nullptr;

    QList<QToolBar*> Toolbars;
    QToolBar* CurrentToolbar = nullptr;
    bool Modified = false;

    // The toolbars offered; their captions fill the chooser.
    void SetToolbars(const QList<QToolBar*>& toolbars);
    void FormCreate();
    void FormShow();
    // Lists the items of the chosen toolbar.
    void Fill();
    // Takes the list and the check box over into the current toolbar.
    void Apply();
    void cmbToolbarChange();
    void OKBtnClick();
    // The toolbar item a row of the list stands for.
    QAction* RowItem(int row) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool FFilling = false;
    int FShownIndex = -1;
};
