/*
 * Gathers the day's to-dos, calendar entries and birthdays into an HTML page and shows it in a
 * dialog. Each gatherer returns ready list markup, which BuildTodayPageHtml puts into the
 * template, blanking the section of a list that came back empty. The dialog holds only the
 * function that builds the page and calls it at its first show. The page then reaches the browser
 * through a temporary file, or from memory when that file cannot be written. Closing ends in done,
 * which saves the window size once.
 */
#include "dlg_Today.h"

#include "SPSource.h"
#include "myWebBrowser.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "uAdr.h"
#include "uPlanner.h"
#include "uTodo.h"

#include <QAction>
#include <QCollator>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Building the page
// ---------------------------------------------------------------------------

QString RemoveSection(const QString& Text, const QString& BeginMarker, const QString& EndMarker)
{
    QString result = Text;
    if (BeginMarker.isEmpty() || EndMarker.isEmpty())
        return result;
    // Each round searches from position 1 again: the section just handled is blank by then, so its
    // begin marker is not found a second time. Positions count from 1, and 0 means not found.
    for (;;) {
        const int b = PosFrom(BeginMarker, result, 1);
        if (b == 0)
            break;
        int e = PosFrom(EndMarker, result, 1);
        if (e == 0)
            break;
        if (e <= b) {
            e = PosFrom(EndMarker, result, b + 1);
            if (e == 0)
                break;
        }
        // The count takes in both markers. In "x[b]y[e]z" with the markers "[b]" and "[e]", b is 2
        // and e is 6, so 6 + 3 - 2 = 7 characters from position 2 turn blank, and x and z stay.
        FillChars(result, QLatin1Char(' '), b, e + int(EndMarker.size()) - b);
    }
    return result;
}

QString TodayHtmlEscape(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&':
            result += QLatin1String("&amp;");
            break;
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case '"':
            result += QLatin1String("&quot;");
            break;
        // The page is filled in several passes. A to-do named {birthdaylist} is already in the
        // text when that placeholder is replaced, and without this it would be swapped for the
        // list.
        case '{':
            result += QLatin1String("&#123;");
            break;
        case '}':
            result += QLatin1String("&#125;");
            break;
        default:
            result += ch;
        }
    }
    return result;
}

namespace {

// The whole day of a day number (Delphi's Trunc for the dates in use).
qint64 dayOf(TDateTime value)
{
    return static_cast<qint64>(std::trunc(value));
}

QString startTimeText(TDateTime start)
{
    // The hour has two digits because the lines are later sorted as text: "09:30" comes before
    // "10:00", but "9:30" would come after it.
    return qvdt::ToTime(start).toString(QStringLiteral("HH:mm"));
}

QString todoLines(const TTodoList* todos, TDateTime now)
{
    QString text;
    if (!todos)
        return text;
    const auto& items = todos->Items();
    for (int i = items.Count() - 1; i >= 0; --i) {
        const TTodoListItem* item = items[i];
        // The comparison is with the moment, not the day: a task due on day 45000 with no time is
        // overdue at noon of that same day, as 45000.0 is less than 45000.5.
        if (item->DueDate != 0 && item->DueDate < now && !item->Done && !item->Deleted)
            text += QStringLiteral("<li>") + TodayHtmlEscape(item->Subject);
    }
    return text;
}

QStringList plannerLines(const TTodayPageLists& lists, TDateTime now)
{
    QStringList lines;
    const qint64 today = dayOf(now);
    if (const TSPCustomSource* source = lists.Source) {
        for (int i = source->Count() - 1; i >= 0; --i) {
            const TSPPlanItem* entry = source->Items(i);
            const TPlannerItem* record = PlannerItemOf(entry);
            if (!record || record->Generated)
                continue;
            const QString subject = TodayHtmlEscape(record->Subject);
            if (!entry->AllDay()) {
                // Only the start day counts for a timed entry: one that began yesterday at 23:00
                // and runs past midnight gives no line today.
                if (dayOf(entry->StartTime()) != today)
                    continue;
                // The leading letters a, b and c of the class names put all-day entries first,
                // then started ones, then those still to come. Renaming a class can change the
                // order on the page.
                const QString cssClass =
                    now <= entry->StartTime() ? QStringLiteral("c_open") : QStringLiteral("b_closed");
                // arg fills in the literal alone, before the subject is joined on, so a "%1" in a
                // subject stays as typed.
                lines << QStringLiteral("<li class=\"%1\">").arg(cssClass) +
                             startTimeText(entry->StartTime()) + QStringLiteral(" - ") + subject;
            } else if (dayOf(entry->StartTime()) <= today && today <= dayOf(entry->EndTime())) {
                lines << QStringLiteral("<li class=\"a_alldayevent\">") + subject;
            }
        }
    }
    if (const TPlanner* planner = lists.Planner) {
        for (const TPlannerItemYearly* entry : planner->Yearly()) {
            // The full day number is compared, year included, so an entry is listed only while its
            // stored date lies in the current year.
            if (dayOf(entry->Date) == today)
                lines << QStringLiteral("<li class=\"a_alldayevent\">") + TodayHtmlEscape(entry->Subject);
        }
    }
    return lines;
}

QString birthdayLines(TAdrList* contacts, TDateTime now)
{
    QString text;
    if (!contacts)
        return text;
    const QDate today = qvdt::ToDate(now);
    for (TAdrItem* contact : contacts->Items()) {
        for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
            const TAdrBirthdaySlot birthday = contact->Birthday(slot);
            // A slot without a name, or whose date was never set (day 0, 30
            // December 1899), holds no birthday.
            if (birthday.Name.isEmpty() || birthday.Date == 0)
                continue;
            const QDate date = qvdt::ToDate(birthday.Date);
            // Born on 29 February: on 28 February in a common year.
            const int day =
                date.month() == 2 && date.day() == 29 && !QDate::isLeapYear(today.year()) ? 28 : date.day();
            if (date.month() == today.month() && day == today.day())
                text += QStringLiteral("<li>") + TodayHtmlEscape(birthday.Name);
        }
    }
    return text;
}

} // namespace

QString BuildTodayPageHtml(const QString& templateText, const TTodayPageLists& lists, TDateTime now)
{
    // The three lists are gathered for the same now, so they agree on what today is even if
    // midnight passes meanwhile.
    const QString todos = todoLines(lists.Todos, now);
    QStringList planner = plannerLines(lists, now);
    const QString birthdays = birthdayLines(lists.Contacts, now);

    QString html = templateText;
    html = StringReplaceEx(html, QStringLiteral("{date}"),
                           TodayHtmlEscape(QLocale().toString(qvdt::ToDate(now), QLocale::LongFormat)), true);
    html = StringReplaceEx(html, QStringLiteral("{txt_todo}"), TodayHtmlEscape(GetText(2405)), true);
    html = StringReplaceEx(html, QStringLiteral("{txt_planner}"), TodayHtmlEscape(GetText(2488)), true);
    html = StringReplaceEx(html, QStringLiteral("{txt_birthdays}"), TodayHtmlEscape(GetText(2489)), true);

    if (!todos.isEmpty())
        html = StringReplaceEx(html, QStringLiteral("{todolist}"), todos, true);
    else
        html = RemoveSection(html, QStringLiteral("<begin_todo>"), QStringLiteral("<end_todo>"));

    if (!planner.isEmpty()) {
        // The order of the user's language, letter case ignored: the kind
        // (its class name), then the start time, then the subject.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Lines that compare equal keep the order plannerLines gave them: calendar entries from
        // last to first, then yearly ones.
        std::stable_sort(planner.begin(), planner.end(), [&collator](const QString& a, const QString& b) {
            return collator.compare(a, b) < 0;
        });
        QString text;
        for (const QString& line : planner)
            text += line + QStringLiteral("\r\n");
        html = StringReplaceEx(html, QStringLiteral("{plannerlist}"), text, true);
    } else {
        html = RemoveSection(html, QStringLiteral("<begin_planner>"), QStringLiteral("<end_planner>"));
    }

    if (!birthdays.isEmpty())
        html = StringReplaceEx(html, QStringLiteral("{birthdaylist}"), birthdays, true);
    else
        html = RemoveSection(html, QStringLiteral("<begin_birthday>"), QStringLiteral("<end_birthday>"));
    return html;
}

QString TodayPageFileName()
{
    return IncludeTrailingBackslash(AAA.TempDir) + QStringLiteral("today.html");
}

// ---------------------------------------------------------------------------
// TdlgToday
// ---------------------------------------------------------------------------

namespace {

QString secondIniFile()
{
    // FormCreate loads the size from this file and FormClose saves it there; both must use the
    // same file and section name.
    return IncludeTrailingBackslash(AAA.ConfigDir) + QStringLiteral("quorvane2.ini");
}

// Takes the shown window into or out of the always-on-top band through its
// native window only. Changing the widget's own flags would hide and show
// it again, and hiding a modal dialog ends its modal loop.
void setShownWindowOnTop(QWidget* window, bool onTop)
{
    // There is no handle until the native window has been created, and then nothing changes.
    if (QWindow* handle = window->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

} // namespace

TdlgToday::TdlgToday(std::function<QString()> buildHtml, QWidget* owner)
    : QDialog(owner), FBuildHtml(std::move(buildHtml))
{
    // The builder is only stored so far. It runs in FormShow, so whatever it refers to must live
    // until then.
    FormCreate();
}

void TdlgToday::FormCreate()
{
    setObjectName(QStringLiteral("dlgToday"));
    // Only the system menu and the close box; no help or size buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);

    TBToday = new QToolBar(this);
    TBToday->setObjectName(QStringLiteral("TBToday"));
    TBToday->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TBToday->setIconSize(QSize(ScaledIconSize(16), ScaledIconSize(16)));
    mnuPrint = TBToday->addAction(QIcon::fromTheme(QStringLiteral("document-print")), QString());
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    connect(mnuPrint, &QAction::triggered, this, &TdlgToday::mnuPrintClick);

    wbPreview = new TMyWebBrowser(this);
    wbPreview->setObjectName(QStringLiteral("wbPreview"));
    wbPreview->setAccessibleName(QStringLiteral("Today"));
    // A link on the page opens nothing: the browser reports it and the page
    // stays (there are no new windows either).
    connect(wbPreview, &TMyWebBrowser::OnLinkClicked, this, [](const QUrl&) {});

    ActionClose = new QAction(this);
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    ActionClose->setShortcut(QKeySequence(Qt::Key_Escape));
    ActionClose->setShortcutContext(Qt::WindowShortcut);
    addAction(ActionClose);
    connect(ActionClose, &QAction::triggered, this, &TdlgToday::ActionCloseExecute);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TBToday);
    layout->addWidget(wbPreview, 1);
    MakeToolbarButtonsTabStops(TBToday);

    PrepareForm(this);
    setWindowTitle(QStringLiteral("QV-Quorvane ") + GetText(2357));
    mnuPrint->setText(GetText(2029) + QStringLiteral("..."));
    // The default size comes first, a stored one may replace it, and the position is worked out
    // last because centring needs the final size.
    resize(ScaleToDpi(409), ScaleToDpi(313));
    LoadFormSize(this, secondIniFile(), QStringLiteral("ShowToday"));
    // Centred on the screen of the main window (the window has no owner).
    const QWidget* mainForm = MainFormWidget();
    const QScreen* screen =
        mainForm && mainForm->screen() ? mainForm->screen() : QGuiApplication::primaryScreen();
    // With the main window centred at 960, 540 and this one 409 by 313, rect().center() is 204,
    // 156, so the top left corner goes to 756, 384.
    if (mainForm && mainForm->isVisible())
        move(mainForm->frameGeometry().center() - rect().center());
    else if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

void TdlgToday::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt can send further show events, for example when a minimised window is restored. FShown
    // keeps these from building and writing the page again.
    if (!FShown) {
        FShown = true;
        raise();
        FormShow();
    }
}

void TdlgToday::FormShow()
{
    // Calling an empty std::function throws, so without a builder the page is just empty.
    const QString html = FBuildHtml ? FBuildHtml() : QString();
    const QString fileName = TodayPageFileName();
    ForceDirectoriesLocked(AAA.TempDir);
    if (SaveTextFile(fileName, html, false)) {
        wbPreview->NavigateEx(fileName);
    } else {
        // The page cannot be written (full disk, no temporary folder): it
        // is shown from memory instead of an old or missing file.
        wbPreview->setHtml(html);
    }
    wbPreview->ActivateDocument();
}

void TdlgToday::FormClose()
{
    SaveFormSize(this, secondIniFile(), QStringLiteral("ShowToday"));
}

void TdlgToday::mnuPrintClick()
{
    // An always-on-top window could cover the print dialog, so the flag is off meanwhile. Both
    // branches run on to the line that sets it again, also when the user cancels.
    setShownWindowOnTop(this, false);
    if (wbPreview->IsDocumentLoaded()) {
        wbPreview->Print();
    } else {
        // The page is shown from memory (it could not be written): the
        // browser has no file to print, so the shown document is printed.
        QPrinter printer(QPrinter::HighResolution);
        if (RunPrintDialog(printer, this)) {
            wbPreview->print(&printer);
            ReportFailedPrint(printer);
        }
    }
    setShownWindowOnTop(this, true);
    raise();
}

void TdlgToday::ActionCloseExecute()
{
    // Qt turns close on a visible dialog into reject and so into done, the same way the close box
    // takes.
    close();
}

void TdlgToday::done(int result)
{
    // FClosed lets the size be saved the first time only, should done be called again. It is saved
    // before the base call, which hides the window.
    if (!FClosed) {
        FClosed = true;
        FormClose();
    }
    QDialog::done(result);
}
