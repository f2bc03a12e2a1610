#include "dlg_reminder.h"

#include "SPSource.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "qvFormStyler.h"
#include "uAdr.h"
#include "uPlanner.h"
#include "uTodo.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// The unit at a place of the list in the language texts in use: the list
// shows those of the language the window appeared in, which may have been
// changed while it was open.
QString unitText(int index)
{
    const int texts[] = {2041, 2440, 2132, 2133};
    return index >= 0 && index < 4 ? GetText(texts[index]) : QString();
}

} // namespace

TdlgReminder::TdlgReminder(const TReminderLists& lists, TReminderHost* host)
    : QDialog(nullptr), FRows(new TReminderRows(this)), FLists(lists), FHost(host)
{
    FormCreate();
}

void TdlgReminder::FormCreate()
{
    // No owner: the window is not hidden or minimised with the main window.
    // It has no title-bar buttons; it stays on top and shows without taking
    // the focus.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("dlgReminder"));

    ngReminder = new QTableView(this);
    ngReminder->setObjectName(QStringLiteral("ngReminder"));
    ngReminder->setAccessibleName(QStringLiteral("Reminders"));
    ngReminder->setModel(FRows);
    ngReminder->setShowGrid(true);
    ngReminder->setSelectionBehavior(QAbstractItemView::SelectRows);
    ngReminder->setSelectionMode(QAbstractItemView::SingleSelection);
    ngReminder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ngReminder->setMouseTracking(true);
    ngReminder->setWordWrap(false);
    ngReminder->setContextMenuPolicy(Qt::CustomContextMenu);
    ngReminder->verticalHeader()->hide();
    ngReminder->horizontalHeader()->hide();
    ngReminder->setColumnHidden(TReminderRows::colReminderType, true);
    ngReminder->setColumnHidden(TReminderRows::colReminderSortDate, true);
    QHeaderView* columns = ngReminder->horizontalHeader();
    columns->setSectionResizeMode(TReminderRows::colReminderImage, QHeaderView::Fixed);
    columns->resizeSection(TReminderRows::colReminderImage, ScaleToDpi(20));
    columns->setSectionResizeMode(TReminderRows::colReminderDate, QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(TReminderRows::colReminderTime, QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(TReminderRows::colReminderText, QHeaderView::Stretch);
    ngReminder->setIconSize(QSize(ScaleToDpi(16), ScaleToDpi(16)));

    GroupBoxWarnAgain = new QGroupBox(this);
    dfWarnInWert = new QSpinBox(GroupBoxWarnAgain);
    dfWarnInWert->setObjectName(QStringLiteral("dfWarnInWert"));
    dfWarnInWert->setRange(0, 1000);
    cmbWarnInEinheit = new QComboBox(GroupBoxWarnAgain);
    cmbWarnInEinheit->setObjectName(QStringLiteral("cmbWarnInEinheit"));
    fillUnits();
    selectFirstUnit();
    auto* warnLayout = new QHBoxLayout(GroupBoxWarnAgain);
    warnLayout->addWidget(dfWarnInWert);
    warnLayout->addWidget(cmbWarnInEinheit);
    warnLayout->addStretch(1);

    pbOK = new QPushButton(this);
    pbOK->setObjectName(QStringLiteral("pbOK"));
    pbOK->setDefault(true);
    connect(pbOK, &QPushButton::clicked, this, &TdlgReminder::pbOKClick);

    mnuRightReminder = new QMenu(this);
    pbEdit = mnuRightReminder->addAction(QString());
    pbEdit->setObjectName(QStringLiteral("pbEdit"));
    connect(pbEdit, &QAction::triggered, this, &TdlgReminder::pbEditClick);
    connect(mnuRightReminder, &QMenu::aboutToShow, this, &TdlgReminder::mnuRightReminderPopup);
    connect(ngReminder, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        const QModelIndex index = ngReminder->indexAt(position);
        if (index.isValid())
            ngReminder->selectRow(index.row());
        mnuRightReminder->popup(ngReminder->viewport()->mapToGlobal(position));
    });
    connect(ngReminder, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex&) { pbEditClick(); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(GroupBoxWarnAgain, 1);
    bottom->addWidget(pbOK, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ngReminder, 1);
    layout->addLayout(bottom);

    PrepareForm(this);
    (new TqvFormStyler(this))->Loaded();
    FormShow();
    resize(ScaleToDpi(495), ScaleToDpi(349));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    hide();
}

void TdlgReminder::FormShow()
{
    setWindowTitle(QStringLiteral("QV-Quorvane - ") + GetText(2399) + QStringLiteral("     (") +
                   DateTimeToEnglishText(true, qvdt::Now()) + QStringLiteral(")"));
    pbEdit->setText(GetText(1008) + QStringLiteral("..."));
    pbOK->setText(GetText(1003));
    GroupBoxWarnAgain->setTitle(GetText(2134));
    dfWarnInWert->setAccessibleName(GetText(2134));
    fillUnits();
    ngReminder->verticalHeader()->setDefaultSectionSize(
        std::max(ScaleToDpi(20), ngReminder->verticalHeader()->defaultSectionSize()));
    selectFirstUnit();
    dfWarnInWert->setValue(DefaultRemindAgainIn);
}

void TdlgReminder::fillUnits()
{
    // Filled again as the window appears: the window lives for the whole
    // run, and the language may change meanwhile.
    cmbWarnInEinheit->clear();
    cmbWarnInEinheit->addItems({GetText(2041), GetText(2440), GetText(2132), GetText(2133)});
}

void TdlgReminder::selectFirstUnit()
{
    if (cmbWarnInEinheit->count() > 0)
        cmbWarnInEinheit->setCurrentIndex(0);
}

void TdlgReminder::MyShow()
{
    // The caption, the texts and the remind-again value and unit are set
    // when the window appears (FormShow), not for each row added while it
    // is open: what the person chose or is typing stays, so that OK then
    // puts off every row, the new ones too.
    if (!isVisible()) {
        FormShow();
        show();
    }
    SetFormTopMost(this, true);
    // Over an open dialog the window neither comes to the front nor takes
    // the keys that are typed into the dialog.
    if (keepUsableBesideModalDialog())
        return;
    raise();
    // Only takes effect once the user activates the window.
    dfWarnInWert->setFocus();
}

bool TdlgReminder::event(QEvent* event)
{
    if (event->type() == QEvent::WindowBlocked)
        QTimer::singleShot(0, this, [this] { keepUsableBesideModalDialog(); });
    return QDialog::event(event);
}

bool TdlgReminder::keepUsableBesideModalDialog()
{
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || dialog == this || !isVisible())
        return false;
    dialog = dialog->window();
    dialog->winId();
    winId();
    QWindow* handle = windowHandle();
    QWindow* dialogHandle = dialog->windowHandle();
    if (!handle || !dialogHandle)
        return true;
    // A dialog of this window's own (its message, or one owned by it while
    // it was the active window) blocks it, as any dialog blocks its owner.
    // Taking it as this window's owner would make each window the other's
    // owner, and the window system would walk that circle without end.
    int depth = 0;
    for (const QWindow* owner = dialogHandle; owner && depth < 64;
         owner = owner->parent(QWindow::IncludeTransients), ++depth) {
        if (owner == handle)
            return true;
    }
    // A window that belongs to the modal dialog is not blocked by it.
    handle->setTransientParent(dialogHandle);
    // A dialog shown over another one (a message) is this window's owner
    // only while it lives; the dialog under it becomes the owner again.
    if (FOwnerDialog != dialog) {
        FOwnerDialog = dialog;
        connect(dialog, &QObject::destroyed, this,
                [this] { QTimer::singleShot(0, this, [this] { keepUsableBesideModalDialog(); }); });
    }

    // Beside the dialog, not over it: to its right, left, below or above,
    // the first place where the whole window fits on the dialog's screen.
    const QRect area = dialog->screen() ? dialog->screen()->availableGeometry() : QRect();
    const QRect busy = dialog->frameGeometry();
    const QRect own = frameGeometry();
    const QPoint offset = pos() - own.topLeft();
    const int gap = ScaleToDpi(8);
    const QPoint places[] = {
        {busy.right() + 1 + gap, busy.top()},
        {busy.left() - gap - own.width(), busy.top()},
        {busy.left(), busy.bottom() + 1 + gap},
        {busy.left(), busy.top() - gap - own.height()},
    };
    const bool fits = own.width() <= area.width() && own.height() <= area.height();
    if (fits && own.intersects(busy)) {
        for (const QPoint& place : places) {
            QRect candidate(place, own.size());
            if (candidate.top() < area.top() || candidate.bottom() > area.bottom())
                candidate.moveTop(std::clamp(candidate.top(), area.top(), area.bottom() - own.height() + 1));
            if (candidate.left() < area.left() || candidate.right() > area.right())
                candidate.moveLeft(std::clamp(candidate.left(), area.left(), area.right() - own.width() + 1));
            if (area.contains(candidate) && !candidate.intersects(busy)) {
                move(candidate.topLeft() + offset);
                break;
            }
        }
    }
    return true;
}

void TdlgReminder::RefreshAndScrollToTop()
{
    ngReminder->viewport()->update();
    if (FRows->RowCount() > 0)
        ngReminder->scrollToTop();
}

void TdlgReminder::ApplyListFont(const QFont& font, int minRowHeight)
{
    ngReminder->setFont(font);
    const int fontRow = QFontMetrics(font).height() + ScaleToDpi(4);
    ngReminder->verticalHeader()->setDefaultSectionSize(std::max(ScaleToDpi(minRowHeight), fontRow));
}

int TdlgReminder::GetValidSelectedRow() const
{
    const QModelIndex current = ngReminder->currentIndex();
    if (!current.isValid())
        return -1;
    const int row = current.row();
    if (row < 0 || row >= FRows->RowCount() || ngReminder->isRowHidden(row))
        return -1;
    return ngReminder->selectionModel()->isRowSelected(row, QModelIndex()) ? row : -1;
}

void TdlgReminder::pbOKClick()
{
    dfWarnInWert->interpretText();
    const int value = dfWarnInWert->value();
    // The rows as they are now, taken out before saving: the save may wait
    // in a message box, beside which this window stays usable, and a second
    // OK there must not put them off twice (an alarm row would add a second
    // alarm). Reminders the clock raises meanwhile come as new rows and show
    // the window again.
    const QList<TReminderRow> rows = FRows->Rows();
    QSet<quint64> handled;
    for (const TReminderRow& row : rows)
        handled.insert(row.Serial);
    FRows->RemoveSerials(handled);
    if (FRows->RowCount() == 0)
        hide();
    if (value > 0) {
        const TDateTime newTime =
            RemindAgainTime(qvdt::CurrentDateTime(), value, unitText(cmbWarnInEinheit->currentIndex()));
        PostponeReminders(rows, newTime, FLists, FHost);
        if (FHost)
            FHost->SaveAll();
    }
}

void TdlgReminder::dismiss()
{
    FRows->Clear();
    hide();
}

bool TdlgReminder::EntryDialogOpen() const
{
    if (FEditing)
        return true;
    const QWidget* dialog = QApplication::activeModalWidget();
    return dialog && dialog->window() != this;
}

void TdlgReminder::pbEditClick()
{
    const int index = GetValidSelectedRow();
    if (index < 0)
        return;
    // One entry dialog at a time. An open dialog may show this very item
    // (opened from its view, or from this window before): a second one on
    // it would be overwritten by the first one's OK. The row stays, to be
    // opened once the open dialog is closed.
    if (EntryDialogOpen()) {
        if (FRows->Row(index).Kind != QLatin1String("alarm") &&
            FRows->Row(index).Kind != QLatin1String("yearly"))
            ShowInfoMessage(GetText(2871));
        return;
    }
    const QScopedValueRollback<bool> editing(FEditing, true);
    // The dialog may run while the clock adds and sorts rows: keep what is
    // needed of the row, and find it again by its serial afterwards.
    const TReminderRow row = FRows->Row(index);
    const auto writeBack = [this, &row](const QString& text) {
        const int now = FRows->IndexOfSerial(row.Serial);
        if (now >= 0)
            FRows->SetRowText(now, text);
    };

    bool available = true;
    SetFormTopMost(this, false);
    if (row.Kind == QLatin1String("todo")) {
        if (TTodoListItem* todo = FLists.Todos ? FLists.Todos->FindById(row.ItemId) : nullptr) {
            available = FHost && FHost->EditTodo(todo);
            // The dialog may have deleted the to-do.
            if (available && (todo = FLists.Todos->FindById(row.ItemId)))
                writeBack(todo->Subject);
        }
    } else if (row.Kind == QLatin1String("calendar")) {
        if (TSPPlanItem* entry =
                FLists.PlannerSource ? FLists.PlannerSource->FindById(row.ItemId) : nullptr) {
            available = FHost && FHost->EditPlannerItem(entry);
            if (available) {
                if (const TPlannerItem* data = PlannerItemOf(FLists.PlannerSource->FindById(row.ItemId)))
                    writeBack(data->Subject);
            }
        }
    } else if (row.Kind.contains(QLatin1String("contacts"))) {
        if (TAdrItem* contact = FLists.Contacts ? FLists.Contacts->FindById(row.ItemId) : nullptr)
            available = FHost && FHost->EditContact(contact);
    }
    if (!available)
        ShowInfoMessage(GetText(2870));
    SetFormTopMost(this, true);
}

void TdlgReminder::mnuRightReminderPopup()
{
    const int index = GetValidSelectedRow();
    if (index < 0)
        return;
    pbEdit->setEnabled(FRows->Row(index).Kind != QLatin1String("alarm") && !EntryDialogOpen());
}

void TdlgReminder::closeEvent(QCloseEvent* event)
{
    dismiss();
    event->accept();
}

void TdlgReminder::reject() {}
