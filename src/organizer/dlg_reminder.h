#pragma once
// The reminder window: every due reminder as one row, postponed all at
// once with OK or dismissed, and the source item of a row opened for
// editing. Created once at start, never owned by another window; it stays
// on top of other windows and does not take the focus when it shows.
//
// The rows name their items by id (dlg_reminder_rows.h), so an item that
// was deleted while its row is shown is skipped by OK and by the edit
// command.
#include "dlg_reminder_rows.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QComboBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableView;

class TdlgReminder : public QDialog
{
    Q_OBJECT

public:
    // host may be null until the main window sets it (SetHost).
    explicit TdlgReminder(const TReminderLists& lists = TReminderLists(), TReminderHost* host = nullptr);

    void SetLists(const TReminderLists& lists) { FLists = lists; }
    void SetHost(TReminderHost* host) { FHost = host; }

    // The rows, which the clock tick appends to.
    TReminderRows* Rows() const { return FRows; }

    // Shows the window for new rows: on top, without activating it. The
    // remind-again value and unit start afresh only when it appears.
    void MyShow();
    // Lays the grid out again and scrolls to its first row (after a sort).
    void RefreshAndScrollToTop();
    // The organizer lists' font for the grid; the rows are at least
    // minRowHeight (96-DPI pixels, raised by the font's extra row size by
    // the caller) and high enough for the font.
    void ApplyListFont(const QFont& font, int minRowHeight);

    // Removes all rows and hides the window, then postpones every reminder
    // that was listed by the value and unit shown (with 0 nothing is
    // postponed) and saves when it postponed.
    void pbOKClick();
    // Opens the source item of the selected row for editing; does nothing
    // but say so while a dialog is open (EntryDialogOpen).
    void pbEditClick();
    // The edit command is off for alarm rows, and while an entry dialog or
    // another modal dialog is open.
    void mnuRightReminderPopup();
    // An entry dialog opened from here, or another modal dialog, is open.
    bool EntryDialogOpen() const;

    // The selected row when it exists and is selected; -1 otherwise.
    int GetValidSelectedRow() const;

    QTableView* ngReminder = nullptr;
    QGroupBox* GroupBoxWarnAgain = nullptr;
    QSpinBox* dfWarnInWert = nullptr;
    QComboBox* cmbWarnInEinheit = nullptr;
    QPushButton* pbOK = nullptr;
    QMenu* mnuRightReminder = nullptr;
    QAction* pbEdit = nullptr;

protected:
    // The window manager's close dismisses the reminders like OK with 0.
    void closeEvent(QCloseEvent* event) override;
    // A modal dialog that would block the window (one open when it shows,
    // or one opened while it is shown) takes it as its own window instead.
    bool event(QEvent* event) override;

public slots:
    // Escape does not dismiss the reminders; OK or closing the window does.
    void reject() override;

private:
    TReminderRows* FRows;
    TReminderLists FLists;
    TReminderHost* FHost;
    // An entry dialog opened by the edit command is open.
    bool FEditing = false;
    // The modal dialog this window was last made to belong to.
    QPointer<QWidget> FOwnerDialog;

    void FormCreate();
    void FormShow();
    void dismiss();
    // While a modal dialog is open: the window stays usable beside it,
    // neither covering nor blocked by it; true when such a dialog is open.
    bool keepUsableBesideModalDialog();
    void fillUnits();
    void selectFirstUnit();
};
