#pragma once
// The today page: a small HTML overview of the day (overdue to-dos, today's
// calendar and yearly entries, today's birthdays) built from the template
// "templates/today.htm", written to "today.html" in the temporary folder and
// shown in the program's browser control, which runs no scripts and
// follows no links.
//
// The template's placeholders ({date}, {txt_todo}, {txt_planner},
// {txt_birthdays}, {todolist}, {plannerlist}, {birthdaylist}) are replaced
// ignoring letter case. Each list sits between a marker pair
// ("<begin_todo>" .. "<end_todo>", "<begin_planner>" .. "<end_planner>",
// "<begin_birthday>" .. "<end_birthday>"); a section whose list is empty is
// overwritten with blanks, a section with content keeps its markers.
//
// Every text taken from the lists (subjects, names) is HTML-escaped, so a
// subject holding markup shows as text and cannot add elements, links or
// placeholders to the page.
#include "qvdatetime.h"

#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QToolBar;
class TAdrList;
class TMyWebBrowser;
class TPlanner;
class TSPCustomSource;
class TTodoList;

// ---------------------------------------------------------------------------
// Building the page (no widgets)
// ---------------------------------------------------------------------------

// The text with every marked section overwritten with blanks, from the
// begin marker through the end marker (the length stays the same). An end
// marker before the begin marker is skipped for the next one after it; the
// walk stops when a marker is missing. Markers compare exactly.
QString RemoveSection(const QString& Text, const QString& BeginMarker, const QString& EndMarker);

// A list text made safe for the page: "&", "<", ">", double quotes and the
// braces of the placeholders become character references.
QString TodayHtmlEscape(const QString& text);

// The lists the page reads; any may be null (then it adds nothing).
struct TTodayPageLists
{
    const TTodoList* Todos = nullptr;
    const TSPCustomSource* Source = nullptr;
    const TPlanner* Planner = nullptr;
    TAdrList* Contacts = nullptr;
};

// The page for the moment now, from the template text:
//  - to-dos not done and not deleted whose due date is set and lies before
//    now, from the last to the first of the list, as "<li>" + subject;
//  - calendar entries with an organizer record that was not generated:
//    all-day entries covering today as <li class="a_alldayevent">, timed
//    entries starting today as <li class="b_closed"> (started) or
//    <li class="c_open"> (now at or before the start), each with the start
//    "hh:nn - " before the subject; yearly entries dated today as
//    <li class="a_alldayevent">; these lines sorted without regard to case,
//    each followed by CR LF;
//  - for each contact in list order and each of its five date slots with a
//    name and a date on today's month and day (29 February on 28 February
//    in a common year), "<li>" + the slot's name.
QString BuildTodayPageHtml(const QString& templateText, const TTodayPageLists& lists, TDateTime now);

// "today.html" in the temporary folder.
QString TodayPageFileName();

// ---------------------------------------------------------------------------
// TdlgToday
// ---------------------------------------------------------------------------

class TdlgToday : public QDialog
{
    Q_OBJECT
public:
    // buildHtml gives the page's HTML when the window shows (the main
    // window's BuildTodayHtml). The window has no owner and stays on top.
    explicit TdlgToday(std::function<QString()> buildHtml, QWidget* owner = nullptr);

    void FormCreate();
    // Builds the page, writes it and shows it.
    void FormShow();
    void FormClose();
    void mnuPrintClick();
    void ActionCloseExecute();

    QToolBar* TBToday = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* ActionClose = nullptr;
    TMyWebBrowser* wbPreview = nullptr;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<QString()> FBuildHtml;
    bool FShown = false;
    bool FClosed = false;
};
