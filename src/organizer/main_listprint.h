#pragma once
// The HTML prints of the organizer lists (to-do list, calendar table,
// contacts), without widgets: splitting a print template into head, row
// block and tail, filling placeholders, and the field values of one row.
// The main window's PrintTodoList, PrintPlanner and PrintAddresses
// (main_listprint.cpp) collect the rows their grids show and call these.
//
// Placeholders are filled in one pass over the template: a value is never
// searched again, so a subject that reads "{group}" prints as that text.
// Every value from the lists goes through ListPrintEscape (&, <, >, " and
// line breaks), so no entry can add markup to the page.
#include <QList>
#include <QPair>
#include <QString>

#include "qvdatetime.h"

class TAdrItem;
class TTodoListItem;

// A template cut at its markers. The markers are found ignoring letter
// case; the first begin marker counts, and the first end marker after it.
struct ListPrintTemplate
{
    QString Head;
    QString RowBlock;
    QString Tail;
};
// False when the begin marker is missing or no end marker follows it.
bool SplitListPrintTemplate(const QString& text, const QString& beginMarker, const QString& endMarker,
                            ListPrintTemplate& parts);

// Placeholder and value pairs, in the order they are tried at a position.
using ListPrintFields = QList<QPair<QString, QString>>;
// Replaces every placeholder of fields (compared ignoring letter case) in
// one left-to-right pass; inserted values are not searched again.
QString FillListPrintFields(const QString& text, const ListPrintFields& fields);

// Text made safe between HTML tags: "&" "<" ">" and '"' become references,
// each line break (CR LF, CR or LF) "<br>"; a blank text gives "&nbsp;".
QString ListPrintEscape(const QString& text);
// The text itself, or "&nbsp;" when it is empty.
QString HtmlOrNbsp(const QString& text);

// The short date of the user's locale with a four-digit year (as the grids
// show dates); the long time of the user's locale
// (with seconds when that format has them, without a time-zone name).
QString ListPrintShortDate(TDateTime date);
QString ListPrintLongTime(TDateTime time);

// One row of the calendar table as the grid shows it.
struct PlannerPrintRow
{
    QString Subject; // the entry's subject (a line break, then its note)
    bool AllDay = false;
    QString StartDateText; // the texts of the start and end date cells
    QString EndDateText;
    TDateTime StartTime = 0; // the values of the start and end time cells
    TDateTime EndTime = 0;
};

// The field values of one row: to-dos "{priority}", "{subject}", "{info}",
// "{group}", "{duedate}", "{completion}"; calendar "{subject}",
// "{starttime}", "{endtime}"; contacts "{name}", "{company}", "{street}",
// "{address}", "{phone1}", "{phone2}".
ListPrintFields TodoPrintFields(const TTodoListItem& item);
ListPrintFields PlannerPrintFields(const PlannerPrintRow& row);
ListPrintFields ContactPrintFields(const TAdrItem& item);

// The language-text placeholders of a list's head ("{txt_title}" ...),
// their texts escaped.
enum class ListPrintKind { Todo, Planner, Contacts };
ListPrintFields ListPrintHeadFields(ListPrintKind kind);

// What one print is made of: the template's path below the program folder,
// its markers and the output file's name in the temporary folder.
struct ListPrintFiles
{
    QString Template;
    QString BeginMarker;
    QString EndMarker;
    QString Output;
};
ListPrintFiles ListPrintFilesOf(ListPrintKind kind);

// The whole page: the head with its language texts, one copy of the row
// block per row, the tail. False (and page empty) when the template lacks
// its markers.
bool BuildListPrintPage(const QString& templateText, ListPrintKind kind, const QList<ListPrintFields>& rows,
                        QString& page);
