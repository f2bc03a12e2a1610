/*
 * Lists alarms in a sortable table and lets the user add, edit and delete them. FormCreate builds
 * the toolbar, shortcuts and tree; the first show fills the rows through FillAlarmList and
 * SetAlarmRow, which takes its date and time texts from the two free functions at the top. Rows
 * hold an alarm's id instead of a pointer, so a command can ask the list again after a nested
 * editor has run. Changes reach the shared alarm list at once, but the file is written only when
 * done() calls FormClose. A null list is accepted and gives an empty table.
 */
#include "dlg_wecker.h"

#include "QVIconImage.h"
#include "QVVTree.h"
#include "dlg_wecker_edit.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "myvt.h"
#include "uAlarm.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// The cells
// ---------------------------------------------------------------------------

QString AlarmDateText(const TAlarmItem& alarm)
{
    // DateOf drops the time of day, and the cut at ten characters keeps just the "yyyy-mm-dd" part
    // of the ISO text.
    if (!alarm.IsRepeating())
        return DateTimeToIsoText(qvdt::DateOf(alarm.RemindTime)).left(10);
    QStringList parts;
    // The two arrays run in step, Monday first, so reordering one alone would show the wrong days.
    // With Mon and Wed set, the loop picks the texts 2045 and 2047.
    const bool weekdays[] = {alarm.Mon, alarm.Tue, alarm.Wed, alarm.Thu, alarm.Fri, alarm.Sat, alarm.Sun};
    const int weekdayTexts[] = {2045, 2046, 2047, 2048, 2049, 2050, 2051};
    for (int i = 0; i < 7; ++i) {
        if (weekdays[i])
            parts << GetText(weekdayTexts[i]);
    }
    const QString day = QLocale().toString(qvdt::ToDate(alarm.RemindTime), QLocale::ShortFormat);
    // Each flag is tested by itself: an alarm that carries weekdays as well as a monthly or yearly
    // flag shows them all, although clicking the editor's boxes clears the other kinds.
    if (alarm.Month)
        parts << GetText(2138) + QStringLiteral(" - ") + day;
    if (alarm.Year)
        parts << GetText(2139) + QStringLiteral(" - ") + day;
    return parts.join(QLatin1Char(','));
}

QString AlarmTimeText(const TAlarmItem& alarm)
{
    // The long time format without the time zone, which the locale's long
    // form adds.
    static const QRegularExpression timeZone(QStringLiteral("\\s*\\bt{1,4}\\b"));
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // Removes a free-standing run of one to four "t" with the blanks before it: "HH:mm:ss t"
    // becomes "HH:mm:ss". If the zone comes first, a leading blank remains, which trimmed() takes
    // away below.
    format.remove(timeZone);
    return QLocale().toString(qvdt::ToTime(alarm.RemindTime), format.trimmed());
}

// ---------------------------------------------------------------------------
// TdlgWecker
// ---------------------------------------------------------------------------

namespace {

QString secondIniFile()
{
    return IncludeTrailingBackslash(AAA.ConfigDir) + QStringLiteral("quorvane2.ini");
}

QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QLatin1String(name), QApplication::style()->standardIcon(fallback));
}

// A small clock face; a repeating alarm's clock is blue.
QIcon clockIcon(int size, bool repeating)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor rim = repeating ? QColor(0x1f, 0x5f, 0xbf) : QColor(0x50, 0x50, 0x50);
    // The rim grows with the image but is never thinner than one pixel: 1.2 at size 12, 2.4 at
    // size 24.
    painter.setPen(QPen(rim, std::max(1.0, size / 10.0)));
    painter.setBrush(QColor(Qt::white));
    const QRectF face(0.5, 0.5, size - 1.0, size - 1.0);
    painter.drawEllipse(face);
    const QPointF centre = face.center();
    // The hands show three o'clock. At size 12 the face spans 0.5 to 11.5 with its centre at 6, so
    // the upright hand ends at y 2.9 and the level one at x 8.5.
    painter.drawLine(centre, QPointF(centre.x(), face.top() + size * 0.2));
    painter.drawLine(centre, QPointF(face.right() - size * 0.25, centre.y()));
    return QIcon(pixmap);
}

} // namespace

TdlgWecker::TdlgWecker(TAlarmList* alarms, QWidget* owner) : QDialog(owner), FAlarms(alarms)
{
    FormCreate();
}

void TdlgWecker::FormCreate()
{
    setObjectName(QStringLiteral("dlgWecker"));

    // The row images: 12 pixels, or the larger variants where the screen's
    // icons are 24 or 32 pixels.
    const int scaled = ScaledIconSize(16);
    const int imageSize = scaled == 32 ? 24 : (scaled == 24 ? 16 : 12);
    FImages = new TQVImageList(imageSize, imageSize, this);
    // The order fixes the image indexes that SetAlarmRow uses: 0 for a repeating alarm, 1 for a
    // one-time alarm.
    FImages->Add(clockIcon(imageSize, true));
    FImages->Add(clockIcon(imageSize, false));

    TBAlarm = new QToolBar(this);
    TBAlarm->setObjectName(QStringLiteral("TBAlarm"));
    TBAlarm->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TBAlarm->setIconSize(QSize(ScaledIconSize(16), ScaledIconSize(16)));
    // The actions start without text; their captions are set further down, after PrepareForm.
    auto addItem = [this](const char* name, const QIcon& icon, void (TdlgWecker::*handler)()) {
        QAction* item = TBAlarm->addAction(icon, QString());
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    pbNew = addItem("pbNew", themeIcon("document-new", QStyle::SP_FileIcon), &TdlgWecker::pbNewClick);
    pbEdit = addItem("pbEdit", themeIcon("document-properties", QStyle::SP_FileDialogDetailedView),
                     &TdlgWecker::pbEditClick);
    pbDelete =
        addItem("pbDelete", themeIcon("edit-delete", QStyle::SP_TrashIcon), &TdlgWecker::pbDeleteClick);
    TBAlarm->addSeparator();
    pbClose = addItem("pbClose", themeIcon("window-close", QStyle::SP_DialogCloseButton),
                      &TdlgWecker::pbCloseClick);

    // These two actions have no button. They belong to the dialog itself so that their shortcuts
    // work wherever the focus is in it.
    ActionNew = new QAction(this);
    ActionNew->setObjectName(QStringLiteral("ActionNew"));
    ActionNew->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    connect(ActionNew, &QAction::triggered, this, &TdlgWecker::pbNewClick);
    ActionClose = new QAction(this);
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    ActionClose->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(ActionClose, &QAction::triggered, this, &TdlgWecker::pbCloseClick);
    addActions({ActionNew, ActionClose});

    vtAlarm = new TQVVTree(this);
    vtAlarm->setObjectName(QStringLiteral("vtAlarm"));
    vtAlarm->setAccessibleName(GetText(2036));
    vtAlarm->AddColumn(QStringLiteral("colDate"), 150);
    vtAlarm->AddColumn(QStringLiteral("colTime"), 80);
    vtAlarm->AddColumn(QStringLiteral("colInfo"), 200);
    vtAlarm->Setaaa_AllowSort(true);
    vtAlarm->Setaaa_Hottrack(true);
    vtAlarm->SetImages(FImages);
    vtAlarm->aaa_OnInitColIndex = [this](TQVVTree*) { vtAlarmaaa_OnInitColIndex(); };
    vtAlarm->aaa_OnSelectRow = [this](TQVVTree*, TQVVTreeItem*) { UpdateButtons(); };
    vtAlarm->aaa_OnDblClick = [this](TQVVTree*, TQVVTreeItem* row) { editAlarm(row); };
    vtAlarm->Loaded();
    // In the list Enter edits the selected alarm as a double-click does and
    // Delete removes it as the toolbar's button does.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        new QShortcut(QKeySequence(key), vtAlarm, this, &TdlgWecker::pbEditClick, Qt::WidgetShortcut);
    // A shortcut does not look at the toolbar action's state, so the handler checks it. The widget
    // context limits the key to the time when the list has the focus.
    new QShortcut(
        QKeySequence(Qt::Key_Delete), vtAlarm, this,
        [this] {
            if (pbDelete->isEnabled())
                pbDeleteClick();
        },
        Qt::WidgetShortcut);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TBAlarm);
    layout->addWidget(vtAlarm, 1);

    PrepareForm(this);
    VtApplyDefaultFont(this, vtAlarm);
    setWindowTitle(GetText(2036));
    pbNew->setText(GetText(1002));
    pbEdit->setText(GetText(1008));
    pbDelete->setText(GetText(1009));
    pbClose->setText(GetText(1010));
    vtAlarm->SetColumnText(FColDate, GetText(2021));
    vtAlarm->SetColumnText(FColTime, GetText(2022));
    vtAlarm->SetColumnText(FColInfo, GetText(2038));
    resize(ScaleToDpi(470), ScaleToDpi(300));
    // File, section and key name must match those in FormClose, or the saved layout is not found
    // again.
    LoadFormSize(this, secondIniFile(), QStringLiteral("Alarm"));
    VtLoadColumnWidths(vtAlarm, secondIniFile(), QStringLiteral("Alarm"), QStringLiteral("ColWidth"));
    // No rows exist before the first show, so Edit and Delete start disabled.
    UpdateButtons();
    MakeToolbarButtonsTabStops(TBAlarm);
    vtAlarm->setFocus();
}

void TdlgWecker::vtAlarmaaa_OnInitColIndex()
{
    // The names must be the ones given to AddColumn in FormCreate.
    vtAlarm->MyInitColumnIndex(FColDate, QStringLiteral("colDate"));
    vtAlarm->MyInitColumnIndex(FColTime, QStringLiteral("colTime"));
    vtAlarm->MyInitColumnIndex(FColInfo, QStringLiteral("colInfo"));
}

void TdlgWecker::showEvent(QShowEvent* event)
{
    // A dialog can be shown again, for instance after being minimised; the flag keeps that from
    // rebuilding the rows and losing the selection.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TdlgWecker::FormShow()
{
    FillAlarmList();
}

void TdlgWecker::FillAlarmList()
{
    vtAlarm->BeginUpdate();
    vtAlarm->Clear();
    if (FAlarms) {
        for (const TAlarmItem* alarm : FAlarms->Items())
            SetAlarmRow(vtAlarm->AddItem(), *alarm);
    }
    vtAlarm->EndUpdate();
    // Clearing the rows drops the selection, so the buttons are brought up to date here.
    UpdateButtons();
}

void TdlgWecker::SetAlarmRow(TQVVTreeItem* row, const TAlarmItem& alarm)
{
    if (!row)
        return;
    row->Data = alarm.Id();
    row->SetImageIndex(alarm.IsRepeating() ? 0 : 1);
    row->SetCellText(FColDate, AlarmDateText(alarm));
    // As text, "10:00:00 AM" would sort before "9:00:00 AM"; the separate key compares
    // "09:00:00.000" with "10:00:00.000" instead.
    row->SetCellText(FColTime, AlarmTimeText(alarm));
    // The locale may show "9:00:00 AM": the column sorts by the time itself.
    row->SetCellSortKey(FColTime, qvdt::ToTime(alarm.RemindTime).toString(QStringLiteral("HH:mm:ss.zzz")));
    row->SetCellText(FColInfo, alarm.Info);
}

void TdlgWecker::UpdateButtons()
{
    const bool selected = vtAlarm->GetSelectedItem() != nullptr;
    pbEdit->setEnabled(selected);
    pbDelete->setEnabled(selected);
}

TAlarmItem* TdlgWecker::SelectedAlarm() const
{
    const TQVVTreeItem* row = vtAlarm->GetSelectedItem();
    // The result is also null when the row's id is no longer in the list. The alarm belongs to the
    // list, so the pointer must not be kept beyond its deletion.
    return row && FAlarms ? FAlarms->FindById(row->Data) : nullptr;
}

void TdlgWecker::pbNewClick()
{
    if (!FAlarms)
        return;
    TdlgWeckerBearbeiten editor(this, FAlarms);
    // On OK the editor itself has added the new alarm to FAlarms, so only the row is missing here;
    // adding the alarm again would duplicate it. Cancel leaves the list and the table as they
    // were.
    if (RunOrganizerDialog(editor) == QDialog::Accepted && editor.Alarm()) {
        TQVVTreeItem* row = vtAlarm->AddItem();
        SetAlarmRow(row, *editor.Alarm());
        vtAlarm->SelectItem(row);
    }
    UpdateButtons();
}

void TdlgWecker::pbEditClick()
{
    editAlarm(vtAlarm->GetSelectedItem());
}

void TdlgWecker::editAlarm(TQVVTreeItem* row)
{
    if (!row || !FAlarms)
        return;
    // The id is copied before the editor runs, because neither the row nor the alarm pointer may
    // be relied on afterwards.
    const quint64 id = row->Data;
    TAlarmItem* alarm = FAlarms->FindById(id);
    if (!alarm)
        return;
    TdlgWeckerBearbeiten editor(this, FAlarms, alarm);
    if (RunOrganizerDialog(editor) == QDialog::Accepted) {
        // The row may have gone while the editor was open; find it again.
        for (TQVVTreeItem* item = vtAlarm->FirstItem(); item; item = vtAlarm->NextItem(item)) {
            if (item->Data == id) {
                if (const TAlarmItem* edited = FAlarms->FindById(id))
                    SetAlarmRow(item, *edited);
                // One row stands for one alarm, so the search ends at the first match, even if the
                // alarm itself has gone.
                break;
            }
        }
    }
    UpdateButtons();
}

void TdlgWecker::pbDeleteClick()
{
    TQVVTreeItem* row = vtAlarm->GetSelectedItem();
    if (!row)
        return;
    // The id must be read before DeleteItem, which ends the row's life. The row goes even when the
    // list no longer knows the alarm.
    const quint64 id = row->Data;
    vtAlarm->DeleteItem(row);
    if (FAlarms) {
        if (const TAlarmItem* alarm = FAlarms->FindById(id))
            FAlarms->Delete(alarm);
    }
    UpdateButtons();
}

void TdlgWecker::pbCloseClick()
{
    // Closing a visible QDialog leads through reject() to done(), so this path saves as well.
    close();
}

void TdlgWecker::FormClose()
{
    // A failed write shows the message of the list's save; the dialog closes
    // all the same and the alarms stay in memory.
    if (FAlarms)
        FAlarms->SaveToFile();
    SaveFormSize(this, secondIniFile(), QStringLiteral("Alarm"));
    VtSaveColumnWidths(vtAlarm, secondIniFile(), QStringLiteral("Alarm"), QStringLiteral("ColWidth"));
}

void TdlgWecker::done(int result)
{
    // Saves once, even if done() is reached again, and before QDialog::done hides the window. The
    // flag is not reset, so one dialog object serves one showing.
    if (!FClosed) {
        FClosed = true;
        FormClose();
    }
    QDialog::done(result);
}
