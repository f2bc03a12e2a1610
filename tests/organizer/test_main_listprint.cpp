// The HTML prints of the organizer lists: templates cut at their markers,
// placeholders filled in one pass, every list value escaped, the field
// values of to-do, calendar and contact rows, the installed templates, and
// the print commands of the main window (page written to the temporary
// folder and shown; an unreadable template or a failed write shows an
// error and opens nothing).
#include "../notes/exporttest.h"

#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTextDocument>

#include "QVNextGrid.h"
#include "dlg_PreviewHtml.h"
#include "main_listprint.h"
#include "myWebBrowser.h"
#include "uAdr.h"
#include "uPlannerSeries.h"
#include "uTodo.h"

namespace {

QString fieldValue(const ListPrintFields& fields, const QString& key)
{
    for (const auto& [name, value] : fields)
        if (name == key)
            return value;
    return QStringLiteral("<missing>");
}

QString readText(const QString& path)
{
    return QString::fromUtf8(testsupport::readBytes(path));
}

} // namespace

TEST(ListPrintTemplate, SplitsAtTheFirstMarkersIgnoringCase)
{
    ListPrintTemplate parts;
    ASSERT_TRUE(
        SplitListPrintTemplate(QStringLiteral("head{TODO_Line_Begin}row{todo_line_END}tail{todo_line_end}"),
                               "{todo_line_begin}", "{todo_line_end}", parts));
    EXPECT_EQ(parts.Head, "head");
    EXPECT_EQ(parts.RowBlock, "row");
    EXPECT_EQ(parts.Tail, "tail{todo_line_end}");

    // Missing markers, or the end marker only before the begin marker.
    for (const char* text : {"no markers", "a{todo_line_begin}b", "a{todo_line_end}b{todo_line_begin}c"})
        EXPECT_FALSE(
            SplitListPrintTemplate(QString::fromLatin1(text), "{todo_line_begin}", "{todo_line_end}", parts))
            << text;
}

TEST(ListPrintTemplate, FillsEveryPlaceholderInOnePass)
{
    const ListPrintFields fields = {{"{subject}", "{group}"}, {"{group}", "G"}};
    // Letter case does not matter, a placeholder twice is filled twice, a
    // value that looks like a placeholder is not filled again, and a brace
    // that starts no placeholder stays.
    EXPECT_EQ(FillListPrintFields("{SUBJECT}|{Group}|{subject}|{x}|{", fields), "{group}|G|{group}|{x}|{");
}

TEST(ListPrintTemplate, EscapesMarkupQuotesAndLineBreaks)
{
    const struct
    {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"", "&nbsp;"},
        {"  \t", "&nbsp;"},
        {"a < b > c", "a &lt; b &gt; c"},
        {"Tom & \"Jerry\"", "Tom &amp; &quot;Jerry&quot;"},
        {"one\r\ntwo\nthree\rfour", "one<br>two<br>three<br>four"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListPrintEscape(QString::fromUtf8(c.text)), QString::fromUtf8(c.escaped)) << c.text;
    EXPECT_EQ(HtmlOrNbsp(QString()), "&nbsp;");
    EXPECT_EQ(HtmlOrNbsp("x"), "x");
}

TEST(ListPrintRows, TodoFields)
{
    TTodoListItem normal;
    normal.SetPriority(2);
    normal.Subject = QStringLiteral("Buy <milk> & {group}");
    normal.Completion = 50;
    const ListPrintFields plain = TodoPrintFields(normal);
    EXPECT_EQ(fieldValue(plain, "{priority}"), "&nbsp;");
    EXPECT_EQ(fieldValue(plain, "{subject}"), "Buy &lt;milk&gt; &amp; {group}");
    EXPECT_EQ(fieldValue(plain, "{info}"), "&nbsp;");
    EXPECT_EQ(fieldValue(plain, "{group}"), "&nbsp;");
    EXPECT_EQ(fieldValue(plain, "{duedate}"), "&nbsp;");
    EXPECT_EQ(fieldValue(plain, "{completion}"), "50%");

    TTodoListItem urgent;
    urgent.SetPriority(0);
    urgent.Memo = QStringLiteral("first\r\nsecond");
    urgent.Group = QStringLiteral("Home");
    urgent.DueDate = qvdt::Encode(2024, 3, 5);
    const ListPrintFields full = TodoPrintFields(urgent);
    EXPECT_EQ(fieldValue(full, "{priority}"), "<b>Urgent</b>");
    EXPECT_EQ(fieldValue(full, "{info}"), "<br>first<br>second");
    EXPECT_EQ(fieldValue(full, "{group}"), "Home");
    // The due date as the grid shows it, the year with its four digits.
    const QLocale saved;
    for (const auto& [name, date] : {std::pair{"en_US", "3/5/2024"}, std::pair{"de_DE", "05.03.2024"}}) {
        QLocale::setDefault(QLocale(QLatin1String(name)));
        EXPECT_EQ(fieldValue(TodoPrintFields(urgent), "{duedate}"), date) << name;
    }
    QLocale::setDefault(saved);

    for (const auto& [priority, text] : {std::pair{1, "<b>High</b>"}, std::pair{3, "Low"}}) {
        TTodoListItem item;
        item.SetPriority(priority);
        EXPECT_EQ(fieldValue(TodoPrintFields(item), "{priority}"), text);
    }
}

TEST(ListPrintRows, CalendarFieldsShowTimesOnlyForTimedEntries)
{
    PlannerPrintRow row;
    row.Subject = QStringLiteral("Dentist\r\nbring <card>");
    row.StartDateText = QStringLiteral("05.03.2024");
    row.EndDateText = QStringLiteral("06.03.2024");
    row.StartTime = qvdt::Encode(2024, 3, 5, 9, 30, 15);
    row.EndTime = qvdt::Encode(2024, 3, 6, 10, 0, 0);
    const ListPrintFields timed = PlannerPrintFields(row);
    EXPECT_EQ(fieldValue(timed, "{subject}"), "Dentist<br>bring &lt;card&gt;");
    EXPECT_EQ(fieldValue(timed, "{starttime}"), "05.03.2024&nbsp;&nbsp;" + ListPrintLongTime(row.StartTime));
    EXPECT_EQ(fieldValue(timed, "{endtime}"), "06.03.2024&nbsp;&nbsp;" + ListPrintLongTime(row.EndTime));
    // The long time carries the seconds where the locale's format has them,
    // but never a time-zone name.
    EXPECT_FALSE(ListPrintLongTime(row.StartTime).contains(QRegularExpression("[A-Za-z]{3,}")));

    row.AllDay = true;
    const ListPrintFields allDay = PlannerPrintFields(row);
    EXPECT_EQ(fieldValue(allDay, "{starttime}"), "05.03.2024");
    EXPECT_EQ(fieldValue(allDay, "{endtime}"), "06.03.2024");
}

TEST(ListPrintRows, ContactFields)
{
    TAdrItem contact;
    contact.Name = QStringLiteral("Smith");
    contact.FirstName = QStringLiteral("Ann");
    contact.Street = QStringLiteral("1 \"Main\" St");
    contact.Phone = QStringLiteral("123");
    const ListPrintFields fields = ContactPrintFields(contact);
    EXPECT_EQ(fieldValue(fields, "{name}"), "Smith Ann");
    EXPECT_EQ(fieldValue(fields, "{company}"), "&nbsp;");
    EXPECT_EQ(fieldValue(fields, "{street}"), "1 &quot;Main&quot; St");
    EXPECT_EQ(fieldValue(fields, "{address}"), "&nbsp;");
    EXPECT_EQ(fieldValue(fields, "{phone1}"), "123");
    EXPECT_EQ(fieldValue(fields, "{phone2}"), "&nbsp;");
}

// The installed templates: every language placeholder of the head is
// filled, the row block is repeated per row, an empty list leaves head and
// tail, and the page reads as valid HTML with one table row per entry.
TEST(ListPrintTemplates, InstalledTemplatesBuildPages)
{
    TTodoListItem first;
    first.Subject = QStringLiteral("First <b>");
    TTodoListItem second;
    second.Subject = QStringLiteral("Second");
    TAdrItem contact;
    contact.Name = QStringLiteral("Smith");
    PlannerPrintRow entry;
    entry.Subject = QStringLiteral("Meeting");
    entry.AllDay = true;
    const struct
    {
        ListPrintKind kind;
        QList<ListPrintFields> rows;
        const char* firstText;
    } lists[] = {
        {ListPrintKind::Todo, {TodoPrintFields(first), TodoPrintFields(second)}, "First <b>"},
        {ListPrintKind::Planner, {PlannerPrintFields(entry)}, "Meeting"},
        {ListPrintKind::Contacts, {ContactPrintFields(contact)}, "Smith"},
    };
    for (const auto& list : lists) {
        const ListPrintFiles files = ListPrintFilesOf(list.kind);
        const QString templateText = readText(testsupport::resourceDir() + "/" + files.Template);
        ASSERT_FALSE(templateText.isEmpty()) << files.Template.toStdString();

        QString empty;
        ASSERT_TRUE(BuildListPrintPage(templateText, list.kind, {}, empty));
        QString page;
        ASSERT_TRUE(BuildListPrintPage(templateText, list.kind, list.rows, page));
        for (const QString& text : {empty, page}) {
            EXPECT_FALSE(text.contains(QStringLiteral("{txt_"), Qt::CaseInsensitive))
                << files.Template.toStdString();
            EXPECT_FALSE(text.contains(files.BeginMarker, Qt::CaseInsensitive));
            EXPECT_FALSE(text.contains(files.EndMarker, Qt::CaseInsensitive));
        }
        EXPECT_FALSE(empty.contains(QStringLiteral("<td>")));
        EXPECT_EQ(page.count(QStringLiteral("<tr><td>")), list.rows.size());
        EXPECT_FALSE(page.contains(QRegularExpression(QStringLiteral("\\{[a-z0-9]+\\}"))));

        // The rows' comments pair up: the page shows the rows and no
        // stray comment text.
        QTextDocument shown;
        shown.setHtml(page);
        EXPECT_TRUE(shown.toPlainText().contains(QString::fromUtf8(list.firstText))) << page.toStdString();
        EXPECT_FALSE(shown.toPlainText().contains(QStringLiteral("-->")));
    }
}

// ---------------------------------------------------------------------------
// The print commands of the main window
// ---------------------------------------------------------------------------

namespace {

class ListPrintCommandTest : public exporttest::StartedWindowTest
{
protected:
    QString output(const char* name) const { return IncludeTrailingBackslash(AAA.TempDir) + name; }
};

} // namespace

TEST_F(ListPrintCommandTest, PageIsWrittenAndShownInThePreview)
{
    QString shownLocation;
    exporttest::closeNextModal([&](QWidget* modal) {
        auto* preview = qobject_cast<TdlgPreviewHtml*>(modal);
        ASSERT_TRUE(preview);
        shownLocation = preview->wbPreview->LocationURL();
    });
    EXPECT_TRUE(form->PrintTodoList(true));
    const QString page = readText(output("todo.html"));
    EXPECT_TRUE(page.contains("<title>" + GetText(2409) + "</title>"));
    EXPECT_TRUE(shownLocation.contains(QStringLiteral("todo.html")));
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // A second print replaces the first page.
    ASSERT_TRUE(testsupport::writeBytes(output("addresses.html"), "old page"));
    exporttest::closeNextModal();
    EXPECT_TRUE(form->PrintAddresses(false));
    EXPECT_TRUE(readText(output("addresses.html")).contains(GetText(2407)));
}

TEST_F(ListPrintCommandTest, UnreadableTemplateOrFailedWriteOpensNoPreview)
{
    ASSERT_TRUE(testsupport::writeBytes(output("planner.html"), "stale page"));
    QFile::remove(programDir + "/templates/planner/print/index.htm");
    EXPECT_FALSE(form->PrintPlanner(false));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].text.startsWith(GetText(2950)));
    EXPECT_EQ(readText(output("planner.html")), "stale page");

    // A template without its markers.
    ASSERT_TRUE(
        testsupport::writeBytes(programDir + "/templates/todo/print/index.htm", "<html>{txt_title}</html>"));
    EXPECT_FALSE(form->PrintTodoList(false));
    EXPECT_EQ(dialogs.messages().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(output("todo.html")));

    // The page cannot be written: a folder stands where the file goes.
    QDir().mkpath(output("addresses.html"));
    EXPECT_FALSE(form->PrintAddresses(false));
    ASSERT_EQ(dialogs.messages().size(), 3);
    EXPECT_TRUE(dialogs.messages()[2].text.startsWith(GetText(2951)));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ListPrintCommandTest, TodoPrintHasTheRowsTheGridShowsInItsOrder)
{
    auto add = [this](const QString& subject, bool done) {
        TTodoListItem* item = form->FTodoList->Add();
        item->Subject = subject;
        item->Done = done;
        item->Completion = done ? 100 : 0;
    };
    add(QStringLiteral("Beta <b>bold</b>"), false);
    add(QStringLiteral("Alpha {group}"), false);
    add(QStringLiteral("Done already"), true); // the view hides done entries
    form->ShowModule(form->tsRightTodo);
    form->FillTodoGroupLists();
    form->FillTodoGrid();
    QStringList gridOrder;
    for (int row = 0; row < form->NextGridTodo1->RowCount(); ++row)
        gridOrder << form->NextGridTodo1->CellText(form->NextGridTodo1->ColumnIndex("colTodoSubject"), row);
    ASSERT_EQ(gridOrder.size(), 2);

    exporttest::closeNextModal();
    form->ActionPrint->trigger();
    const QString page = readText(output("todo.html"));
    QTextDocument shown;
    shown.setHtml(page);
    const QString text = shown.toPlainText();
    EXPECT_LT(text.indexOf(gridOrder[0]), text.indexOf(gridOrder[1])) << text.toStdString();
    EXPECT_TRUE(text.contains("Beta <b>bold</b>"));
    EXPECT_TRUE(page.contains("Alpha {group}"));
    EXPECT_FALSE(text.contains("Done already"));
}

// The calendar print gives a timed entry its start and end times as the
// table's rows show them, and an all-day entry its dates alone.
TEST_F(ListPrintCommandTest, CalendarPrintShowsTheTimesOfTheTableRows)
{
    const TDateTime day = qvdt::Encode(2031, 5, 6);
    TPlannerEntryValues timed;
    timed.Subject = QStringLiteral("Dentist");
    timed.Start = day + (9 * 60 + 30) / 1440.0;
    timed.End = day + (10 * 60 + 45) / 1440.0;
    AddPlannerEntry(form->SPPlannerSource1, timed, QString());
    TPlannerEntryValues allDay;
    allDay.Subject = QStringLiteral("Holiday");
    allDay.AllDay = true;
    allDay.Start = day + 1;
    allDay.End = day + 1 + 0.9999;
    AddPlannerEntry(form->SPPlannerSource1, allDay, QString());
    form->ShowModule(form->tsRightCalendar);
    form->ActionSelectTable->trigger();
    ASSERT_EQ(form->NextGridPlanner1->RowCount(), 2);

    exporttest::closeNextModal();
    ASSERT_TRUE(form->PrintPlanner(true));
    QTextDocument shown;
    shown.setHtml(readText(output("planner.html")));
    const QString text = shown.toPlainText();
    TQVNextGrid* grid = form->NextGridPlanner1;
    const int dentist =
        grid->CellText(grid->ColumnIndex(QStringLiteral("colPlannerSubject")), 0) == QStringLiteral("Dentist")
            ? 0
            : 1;
    const QString date = grid->CellText(grid->ColumnIndex(QStringLiteral("colPlannerStartDate")), dentist);
    const QString holiday =
        grid->CellText(grid->ColumnIndex(QStringLiteral("colPlannerStartDate")), 1 - dentist);
    const QString gap = QStringLiteral("  "); // the two non-breaking blanks, as plain text
    EXPECT_TRUE(text.contains(date + gap + ListPrintLongTime(qvdt::FromTime(QTime(9, 30)))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(date + gap + ListPrintLongTime(qvdt::FromTime(QTime(10, 45)))))
        << text.toStdString();
    EXPECT_FALSE(text.contains(ListPrintLongTime(0))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Holiday\n") + holiday + QLatin1Char('\n') + holiday))
        << text.toStdString();
}

// A subject being typed into its cell is printed as typed: the print takes
// the open cell into its entry first, as saving does.
TEST_F(ListPrintCommandTest, TodoPrintHasTheTextOfACellBeingEdited)
{
    TTodoListItem* item = form->FTodoList->Add();
    item->Subject = QStringLiteral("Old subject");
    form->ShowModule(form->tsRightTodo);
    form->FillTodoGroupLists();
    form->FillTodoGrid();
    TQVNextGrid* grid = form->NextGridTodo1;
    const int subject = grid->ColumnIndex(QStringLiteral("colTodoSubject"));
    grid->SelectSingleRow(0);
    grid->selectionModel()->setCurrentIndex(grid->model()->index(0, subject),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    form->StartTodoQuickEdit();
    auto* editor = qobject_cast<QLineEdit*>(grid->CurrentEditor());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Typed subject"));

    exporttest::closeNextModal();
    ASSERT_TRUE(form->PrintTodoList(true));
    const QString page = readText(output("todo.html"));
    EXPECT_TRUE(page.contains(QStringLiteral("Typed subject"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("Old subject")));
    EXPECT_EQ(item->Subject, QStringLiteral("Typed subject"));
    EXPECT_FALSE(grid->IsEditing());
}

// Templates a person keeps in an older character set, named in their head.
namespace {

class LegacyCharsetTemplateTest : public exporttest::StartedWindowTest
{
protected:
    static QString todoHeading() { return QString::fromUtf8("Úkoly – přehled, žluťoučký kůň"); }
    static QString todayHeading() { return QString::fromUtf8("Сегодня: ёлка и щи"); }
    QString output(const char* name) const { return IncludeTrailingBackslash(AAA.TempDir) + name; }

    static void rewrite(const QString& path, const QString& meta, const QString& heading, const char* charset)
    {
        QString text = readText(path);
        ASSERT_TRUE(text.contains("<meta charset=\"utf-8\">")) << path.toStdString();
        text.replace("<meta charset=\"utf-8\">", meta);
        text.replace("<body>", "<body><h2>" + heading + "</h2>");
        QStringEncoder encoder(charset);
        ASSERT_TRUE(encoder.isValid());
        ASSERT_TRUE(testsupport::writeBytes(path, encoder.encode(text)));
    }

    void writeProgramFiles() override
    {
        exporttest::StartedWindowTest::writeProgramFiles();
        rewrite(programDir + "/templates/todo/print/index.htm",
                "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">",
                todoHeading(), "windows-1250");
        rewrite(programDir + "/templates/today.htm", "<meta charset='KOI8-R'>", todayHeading(), "KOI8-R");
    }
};

} // namespace

TEST_F(LegacyCharsetTemplateTest, TemplatesAreReadInTheCharacterSetTheirHeadNames)
{
    exporttest::closeNextModal();
    EXPECT_TRUE(form->PrintTodoList(false));
    // The page is written in UTF-8, which the preview reads first.
    EXPECT_TRUE(readText(output("todo.html")).contains(todoHeading()));
    EXPECT_TRUE(dialogs.messages().isEmpty());

    QString today;
    form->BuildTodayHtml(today);
    EXPECT_TRUE(today.contains(todayHeading()));
}

// A to-do list of many entries with notes of several lines, printed from
// the preview: a row that goes on over a page break gives each of its lines
// once in the PDF, so searching or copying the printed list finds no line
// twice.
TEST_F(ListPrintCommandTest, TodoRowsSplitByPageBreaksPrintEachLineOnce)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // Some notes are long, one longer than a page.
    int steps = 0;
    for (int i = 1; i <= 70; ++i) {
        TTodoListItem* item = form->FTodoList->Add();
        item->Subject = QStringLiteral("Task%1").arg(i);
        QStringList memo;
        for (int line = 0; line < (i == 30 ? 90 : i % 4 == 0 ? 12 : 3); ++line)
            memo << QStringLiteral("Step%1").arg(++steps);
        item->Memo = memo.join(QStringLiteral("\r\n"));
        item->Group = QStringLiteral("Home");
    }
    form->ShowModule(form->tsRightTodo);
    form->FillTodoGroupLists();
    form->FillTodoGrid();
    ASSERT_EQ(form->NextGridTodo1->RowCount(), 70);

    const QString pdf = root.path() + "/todo.pdf";
    SetPrintDialogHandler([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    exporttest::closeNextModal([](QWidget* modal) {
        auto* preview = qobject_cast<TdlgPreviewHtml*>(modal);
        ASSERT_TRUE(preview);
        preview->TBXItem4->trigger();
    });
    form->ActionPrintPreview->trigger();
    SetPrintDialogHandler({});

    QProcess process;
    process.start(pdftotext, {pdf, "-"});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    ASSERT_GT(pages.size(), 3);
    const QString all = pages.join(QLatin1Char(' ')).simplified() + QLatin1Char(' ');
    for (int i = 1; i <= 70; ++i)
        EXPECT_EQ(all.count(QStringLiteral("Task%1 ").arg(i)), 1) << i;
    for (int i = 1; i <= steps; ++i)
        EXPECT_EQ(all.count(QStringLiteral("Step%1 ").arg(i)), 1) << i;
}
