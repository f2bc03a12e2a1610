// The widget-free part of the organizer list prints (main_listprint.h).
#include "main_listprint.h"

#include <QLocale>

#include "mytranstext.h"
#include "uAdr.h"
#include "uTodo.h"

namespace {

// The position of needle in haystack at or after from, comparing ASCII
// letters without regard to case (markers and placeholders are ASCII);
// -1 when none.
qsizetype indexOfIgnoringCase(const QString& haystack, const QString& needle, qsizetype from)
{
    return haystack.indexOf(needle, from, Qt::CaseInsensitive);
}

// The view is cut to what is left of the text, so a key running past the end compares unequal and
// no length check is needed.
bool matchesAt(const QString& text, qsizetype position, const QString& key)
{
    return QStringView(text).mid(position, key.size()).compare(key, Qt::CaseInsensitive) == 0;
}

// Shared by both escapers. Each character is looked at once and its replacement goes straight to
// the output, so the "&" of an inserted "&lt;" is never escaped again.
void appendEscaped(QString& out, QChar ch)
{
    switch (ch.unicode()) {
    case '&':
        out += QLatin1String("&amp;");
        break;
    case '<':
        out += QLatin1String("&lt;");
        break;
    case '>':
        out += QLatin1String("&gt;");
        break;
    case '"':
        out += QLatin1String("&quot;");
        break;
    default:
        out += ch;
    }
}

// Escapes & < > " without the blank and line-break rules (language texts).
QString escapeMarkup(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar ch : text)
        appendEscaped(out, ch);
    return out;
}

QString priorityText(int priority)
{
    switch (priority) {
    case 0:
        return QStringLiteral("<b>Urgent</b>");
    case 1:
        return QStringLiteral("<b>High</b>");
    case 3:
        return QStringLiteral("Low");
    default:
        return QString();
    }
}

// For an all-day entry the time is ignored and the date stands alone. Otherwise two non-breaking
// spaces part date and time; a blank date still leaves "&nbsp;" in its place before them.
QString dateAndTime(const QString& dateText, bool allDay, TDateTime time)
{
    const QString date = ListPrintEscape(dateText);
    if (allDay)
        return date;
    return date + QStringLiteral("&nbsp;&nbsp;") + ListPrintEscape(ListPrintLongTime(time));
}

} // namespace

// The markers themselves are dropped: "A{b}R{e}Z" with markers "{b}" and "{e}" gives head "A", row
// block "R" and tail "Z". On false all three parts are empty, whatever they held before.
bool SplitListPrintTemplate(const QString& text, const QString& beginMarker, const QString& endMarker,
                            ListPrintTemplate& parts)
{
    parts = ListPrintTemplate{};
    const qsizetype begin = indexOfIgnoringCase(text, beginMarker, 0);
    if (begin < 0)
        return false;
    // Searching for the end from here leaves an end marker that stands before the begin marker in
    // the head as plain text, and keeps the block's length from going negative.
    const qsizetype blockStart = begin + beginMarker.size();
    const qsizetype end = indexOfIgnoringCase(text, endMarker, blockStart);
    if (end < 0)
        return false;
    parts.Head = text.left(begin);
    parts.RowBlock = text.mid(blockStart, end - blockStart);
    parts.Tail = text.mid(end + endMarker.size());
    return true;
}

// Keys are tried only where a "{" stands, so a key must start with one to be found. When several
// keys fit at the same place, the first in the list wins. An unknown placeholder stays in the
// output as written.
QString FillListPrintFields(const QString& text, const ListPrintFields& fields)
{
    QString out;
    out.reserve(text.size() * 2);
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype brace = text.indexOf(QLatin1Char('{'), position);
        if (brace < 0) {
            out += QStringView(text).mid(position);
            break;
        }
        out += QStringView(text).mid(position, brace - position);
        position = brace;
        bool replaced = false;
        for (const auto& [key, value] : fields) {
            // An empty key would match at every brace without moving the position on, and the loop
            // would never end.
            if (!key.isEmpty() && matchesAt(text, position, key)) {
                out += value;
                position += key.size();
                replaced = true;
                break;
            }
        }
        // The brace is copied and stepped over alone, or the next search would find it again. Only
        // one character is skipped, so in "{{name}" the second brace is still tried and the name
        // is filled in.
        if (!replaced) {
            out += text.at(position);
            ++position;
        }
    }
    return out;
}

// Blank includes a text of only spaces or line breaks, so "\r\n" alone gives "&nbsp;" and not
// "<br>". The result is never empty.
QString ListPrintEscape(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("&nbsp;");
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\r')) {
            // Skipping the LF of a CR LF pair makes "a\r\nb" come out as "a<br>b" with a single
            // break.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("<br>");
        } else if (ch == QLatin1Char('\n')) {
            out += QLatin1String("<br>");
        } else {
            appendEscaped(out, ch);
        }
    }
    return out;
}

// Nothing is escaped here, so the text must already be HTML. Unlike in ListPrintEscape, a text of
// spaces is not empty and is returned unchanged.
QString HtmlOrNbsp(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("&nbsp;") : text;
}

QString ListPrintShortDate(TDateTime date)
{
    // As the grid shows it: the short format with the year's four digits.
    return QLocale().toString(qvdt::ToDate(date), qvdt::DateEditFormat());
}

QString ListPrintLongTime(TDateTime time)
{
    // The long format of Qt names the time zone ("t"); the time alone is
    // what the list shows.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    // Removing the zone letter can leave a space behind: "HH:mm:ss t" becomes "HH:mm:ss " and then
    // "HH:mm:ss".
    format = format.trimmed();
    if (format.isEmpty())
        format = QStringLiteral("HH:mm:ss");
    return QLocale::system().toString(qvdt::ToTime(time), format);
}

// A due date of 0 means none and prints as "&nbsp;" instead of being formatted as a date. The
// completion is only a number and a percent sign, so it needs no escaping.
ListPrintFields TodoPrintFields(const TTodoListItem& item)
{
    // The break is added outside the escaping so that it works as markup, and only when there is a
    // memo, so an entry without one gets no extra line.
    const QString info =
        item.Memo.isEmpty() ? QString() : QStringLiteral("<br>") + ListPrintEscape(item.Memo);
    return {
        {QStringLiteral("{priority}"), HtmlOrNbsp(priorityText(item.GetPriority()))},
        {QStringLiteral("{subject}"), HtmlOrNbsp(ListPrintEscape(item.Subject))},
        {QStringLiteral("{info}"), HtmlOrNbsp(info)},
        {QStringLiteral("{group}"), HtmlOrNbsp(ListPrintEscape(item.Group))},
        {QStringLiteral("{duedate}"),
         item.DueDate == 0 ? QStringLiteral("&nbsp;") : ListPrintEscape(ListPrintShortDate(item.DueDate))},
        {QStringLiteral("{completion}"), QString::number(item.Completion) + QLatin1Char('%')},
    };
}

// The start and end times count only when AllDay is false. The line break between subject and note
// becomes "<br>" through the escaping.
ListPrintFields PlannerPrintFields(const PlannerPrintRow& row)
{
    return {
        {QStringLiteral("{subject}"), ListPrintEscape(row.Subject)},
        {QStringLiteral("{starttime}"), dateAndTime(row.StartDateText, row.AllDay, row.StartTime)},
        {QStringLiteral("{endtime}"), dateAndTime(row.EndDateText, row.AllDay, row.EndTime)},
    };
}

ListPrintFields ContactPrintFields(const TAdrItem& item)
{
    return {
        {QStringLiteral("{name}"), ListPrintEscape(item.GetDisplayName())},
        {QStringLiteral("{company}"), ListPrintEscape(item.Company)},
        {QStringLiteral("{street}"), ListPrintEscape(item.Street)},
        {QStringLiteral("{address}"), ListPrintEscape(item.Address)},
        {QStringLiteral("{phone1}"), ListPrintEscape(item.Phone)},
        {QStringLiteral("{phone2}"), ListPrintEscape(item.Phone2)},
    };
}

ListPrintFields ListPrintHeadFields(ListPrintKind kind)
{
    // Uses escapeMarkup and not ListPrintEscape, so an empty language text stays empty instead of
    // becoming "&nbsp;".
    auto text = [](int id) { return escapeMarkup(GetText(id)); };
    switch (kind) {
    case ListPrintKind::Todo:
        return {
            {QStringLiteral("{txt_title}"), text(2409)},   {QStringLiteral("{txt_priority}"), text(2444)},
            {QStringLiteral("{txt_subject}"), text(2424)}, {QStringLiteral("{txt_group}"), text(2443)},
            {QStringLiteral("{txt_duedate}"), text(2446)}, {QStringLiteral("{txt_completion}"), text(2445)},
        };
    case ListPrintKind::Planner:
        return {
            {QStringLiteral("{txt_title}"), text(2488)},
            {QStringLiteral("{txt_subject}"), text(2424)},
            {QStringLiteral("{txt_starttime}"), text(2425)},
            {QStringLiteral("{txt_endtime}"), text(2426)},
        };
    case ListPrintKind::Contacts:
        return {
            {QStringLiteral("{txt_title}"), text(2407)},
            {QStringLiteral("{txt_name}"), text(2388)},
            {QStringLiteral("{txt_address}"), text(2479)},
            {QStringLiteral("{txt_phone}"), text(2498)},
        };
    }
    return {};
}

// The markers here must agree with those in the template files, letter case aside; if they differ,
// BuildListPrintPage returns false.
ListPrintFiles ListPrintFilesOf(ListPrintKind kind)
{
    switch (kind) {
    case ListPrintKind::Todo:
        return {QStringLiteral("templates/todo/print/index.htm"), QStringLiteral("{todo_line_begin}"),
                QStringLiteral("{todo_line_end}"), QStringLiteral("todo.html")};
    case ListPrintKind::Planner:
        return {QStringLiteral("templates/planner/print/index.htm"), QStringLiteral("{task_line_begin}"),
                QStringLiteral("{task_line_end}"), QStringLiteral("planner.html")};
    case ListPrintKind::Contacts:
        return {QStringLiteral("templates/contacts/print/index.htm"), QStringLiteral("{adr_line_begin}"),
                QStringLiteral("{adr_line_end}"), QStringLiteral("addresses.html")};
    }
    return {};
}

// Each part knows only its own fields: language texts are filled in the head alone, row values in
// the row block alone, and the tail is copied as it stands. A "{txt_title}" in the row block or
// tail would therefore print literally. With no rows the page is head and tail, and the result is
// still true.
bool BuildListPrintPage(const QString& templateText, ListPrintKind kind, const QList<ListPrintFields>& rows,
                        QString& page)
{
    // Clearing first keeps an old page from surviving a failure. It also means page must not be
    // the same string as templateText, which would be emptied before it is read.
    page.clear();
    const ListPrintFiles files = ListPrintFilesOf(kind);
    ListPrintTemplate parts;
    if (!SplitListPrintTemplate(templateText, files.BeginMarker, files.EndMarker, parts))
        return false;
    page = FillListPrintFields(parts.Head, ListPrintHeadFields(kind));
    for (const ListPrintFields& row : rows)
        page += FillListPrintFields(parts.RowBlock, row);
    page += parts.Tail;
    return true;
}
