// The today page: which to-dos, calendar entries, yearly entries and
// birthdays of a fixture day it lists, in which order and form; markup in
// the lists stays text; empty sections are blanked; the window writes and
// shows the page.
#include "dlg_Today.h"

#include "SPSource.h"
#include "myWebBrowser.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytranstext.h"
#include "testsupport.h"
#include "uAdr.h"
#include "uPlanner.h"
#include "uTodo.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TDateTime dt(int y, int m, int d, int h = 0, int n = 0)
{
    return qvdt::Encode(y, m, d, h, n);
}

// Comparisons go through std::string because gtest prints it as readable text when a check fails,
// which it does not do for a QString by itself.
std::string str(const QString& s)
{
    return s.toStdString();
}

// A template with every placeholder and marker and nothing else around the
// lists, so that the lists can be read back exactly.
const QString kTemplate = QStringLiteral("D={date}|"
                                         "<begin_todo>T={txt_todo}:{todolist}<end_todo>|"
                                         "<begin_planner>P={txt_planner}:{plannerlist}<end_planner>|"
                                         "<begin_birthday>B={txt_birthdays}:{birthdaylist}<end_birthday>");

// gtest builds a new fixture object for each test, so the lists start empty and a test adds just
// the entries it is about. Language texts, program folder and clock are program-wide instead, so
// SetUp sets them each time.
class TodayPageTest : public ::testing::Test
{
protected:
    TTodoList todos;
    // Declared before planner, which gets its address in SetUp: members are destroyed in reverse
    // order, so the source outlives the planner that points to it.
    TSPPlannerSource source;
    TPlanner planner;
    TAdrList contacts;
    // Monday, 4 March 2024, 09:00.
    const TDateTime now = dt(2024, 3, 4, 9, 0);

    void SetUp() override
    {
        AAA.ProgramDir = testsupport::resourceDir();
        InitLanguageTexts();
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral("english.lng")));
        planner.Source = &source;
        qvdt::SetClock([] { return QDateTime(QDate(2024, 3, 4), QTime(9, 0)); });
    }
    void TearDown() override { qvdt::ResetClock(); }

    TTodayPageLists lists() { return {&todos, &source, &planner, &contacts}; }

    void addTodo(const QString& subject, TDateTime due, bool done = false, bool deleted = false)
    {
        TTodoListItem* item = todos.Add();
        item->Subject = subject;
        item->DueDate = due;
        item->Done = done;
        item->Deleted = deleted;
    }

    // A calendar entry has two parts: the plan item in source, which holds the times, and a
    // TPlannerItem record attached to it, which holds the Generated flag. Both get the subject.
    TSPPlanItem* addEntry(const QString& subject, TDateTime start, TDateTime end, bool allDay,
                          bool generated = false)
    {
        TSPPlanItem* entry =
            source.AddItem(QStringLiteral("resource1"), subject, start, end, allDay, false, clNone, 2);
        // The record is filled first and then moved into the entry; after SetData the local
        // pointer must not be used any more.
        auto record = std::make_unique<TPlannerItem>();
        record->Subject = subject;
        record->Generated = generated;
        entry->SetData(std::move(record));
        return entry;
    }

    // Yearly entries are added to the planner, not to source, yet the page lists them in the same
    // section as the calendar entries.
    void addYearly(const QString& subject, TDateTime date)
    {
        TPlannerItemYearly* entry = planner.AddYearly();
        entry->Subject = subject;
        entry->Date = date;
    }

    // The text of one section of kTemplate's output.
    static QString section(const QString& html, int index)
    {
        // Splitting at "|" gives part 0 for the date and parts 1 to 3 for to-dos, calendar and
        // birthdays; this holds as long as no subject contains a "|". An index past the end gives
        // an empty string.
        return html.split(QLatin1Char('|')).value(index);
    }
};

TEST_F(TodayPageTest, ListsWhatIsDueOnTheFixtureDay)
{
    // Overdue is measured against the minute, not the day. With now at 4 March 09:00, 3 March
    // 12:00 and 4 March 08:59 are overdue, while 17:00 on the same day is not.
    addTodo(QStringLiteral("Overdue first"), dt(2024, 3, 3, 12));
    addTodo(QStringLiteral("Later today"), dt(2024, 3, 4, 17));
    addTodo(QStringLiteral("Done"), dt(2024, 3, 1), true);
    addTodo(QStringLiteral("Deleted"), dt(2024, 3, 1), false, true);
    // Compared as a date, 0 would lie long before now; the expected list shows that it is taken as
    // no due date instead.
    addTodo(QStringLiteral("No due date"), 0);
    addTodo(QStringLiteral("Overdue second"), dt(2024, 3, 4, 8, 59));

    addEntry(QStringLiteral("Standup"), dt(2024, 3, 4, 8), dt(2024, 3, 4, 8, 30), false);
    addEntry(QStringLiteral("Review"), dt(2024, 3, 4, 10), dt(2024, 3, 4, 11), false);
    // Added after Review but expected before it, since entries of a group are ordered by start
    // time. The class names begin with a, b and c in the order in which the groups follow each
    // other.
    addEntry(QStringLiteral("Right now"), now, dt(2024, 3, 4, 10), false);
    addEntry(QStringLiteral("Trip"), AllDayStart(dt(2024, 3, 3)), AllDayEnd(dt(2024, 3, 5)), true);
    addEntry(QStringLiteral("Generated"), AllDayStart(dt(2024, 3, 4)), AllDayEnd(dt(2024, 3, 4)), true, true);
    addEntry(QStringLiteral("Tomorrow"), dt(2024, 3, 5, 9), dt(2024, 3, 5, 10), false);
    // Added straight to the source without SetData: an entry that has no record is skipped,
    // although its time fits.
    source.AddItem(QStringLiteral("resource1"), QStringLiteral("No record"), dt(2024, 3, 4, 12),
                   dt(2024, 3, 4, 13), false, false, clNone, 2);
    addYearly(QStringLiteral("Anniversary"), dt(2024, 3, 4));
    // Same day and month, but a year earlier, and not in the expected list: for yearly entries the
    // stored date counts with its year, unlike the birthdays below.
    addYearly(QStringLiteral("Last year's date"), dt(2023, 3, 4));

    TAdrItem* contact = contacts.Add();
    contact->Birthday1Name = QStringLiteral("Ann");
    contact->Birthday1Date = dt(1980, 3, 4);
    contact->Birthday2Name = QStringLiteral("Ben");
    contact->Birthday2Date = dt(1990, 3, 5);
    contact->Birthday3Date = dt(1985, 3, 4); // no name: no birthday
    TAdrItem* other = contacts.Add();
    other->Birthday5Name = QStringLiteral("Cid");
    other->Birthday5Date = dt(2001, 3, 4);

    const QString html = BuildTodayPageHtml(kTemplate, lists(), now);

    EXPECT_EQ(str(section(html, 0)),
              str(QStringLiteral("D=") + QLocale().toString(QDate(2024, 3, 4), QLocale::LongFormat)));
    // To-dos from the last to the first of the list.
    EXPECT_EQ(str(section(html, 1)),
              "<begin_todo>T=overdue to-dos:<li>Overdue second<li>Overdue first<end_todo>");
    // All-day and yearly first, then started, then coming entries; an entry
    // starting at this very minute is still to come.
    EXPECT_EQ(str(section(html, 2)), "<begin_planner>P=appointments today:"
                                     "<li class=\"a_alldayevent\">Anniversary\r\n"
                                     "<li class=\"a_alldayevent\">Trip\r\n"
                                     "<li class=\"b_closed\">08:00 - Standup\r\n"
                                     "<li class=\"c_open\">09:00 - Right now\r\n"
                                     "<li class=\"c_open\">10:00 - Review\r\n"
                                     "<end_planner>");
    // Birthdays match by day and month: 1980 and 2001 are both listed for 4 March, while Ben, born
    // on 5 March, is not.
    EXPECT_EQ(str(section(html, 3)),
              "<begin_birthday>B=birthdays and dates today:<li>Ann<li>Cid<end_birthday>");
}

// Entries of one kind and start time stand in the alphabetical order of
// the user's language, letter case ignored.
TEST_F(TodayPageTest, CalendarLinesOfOneKindAreInTheOrderOfTheUsersLanguage)
{
    // By character code the order would be Zebra, apfel, Ärger, éclair, because capitals come
    // before small letters and accented letters after both. The expected order apfel, Ärger,
    // éclair, Zebra needs a comparison by locale.
    for (const QString& subject : {QStringLiteral("Zebra"), QStringLiteral("\u00c4rger"),
                                   QStringLiteral("apfel"), QStringLiteral("\u00e9clair")})
        addEntry(subject, AllDayStart(dt(2024, 3, 4)), AllDayEnd(dt(2024, 3, 4)), true);
    for (const QString& subject : {QStringLiteral("Zoo"), QStringLiteral("\u00d6l"), QStringLiteral("ober")})
        addEntry(subject, dt(2024, 3, 4, 10), dt(2024, 3, 4, 11), false);
    // A default-constructed QLocale is a copy of the current default. German is set just around
    // the call that builds the page and put back before the check, because the default holds for
    // the whole process.
    const QLocale saved;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const QString html = BuildTodayPageHtml(kTemplate, lists(), now);
    QLocale::setDefault(saved);
    EXPECT_EQ(str(section(html, 2)), str(QStringLiteral("<begin_planner>P=appointments today:"
                                                        "<li class=\"a_alldayevent\">apfel\r\n"
                                                        "<li class=\"a_alldayevent\">\u00c4rger\r\n"
                                                        "<li class=\"a_alldayevent\">\u00e9clair\r\n"
                                                        "<li class=\"a_alldayevent\">Zebra\r\n"
                                                        "<li class=\"c_open\">10:00 - ober\r\n"
                                                        "<li class=\"c_open\">10:00 - \u00d6l\r\n"
                                                        "<li class=\"c_open\">10:00 - Zoo\r\n"
                                                        "<end_planner>")));
}

TEST_F(TodayPageTest, MarkupInTheListsStaysText)
{
    // Besides tags and an ampersand the subject holds a placeholder. If the lists were filled in
    // one after the other over the whole page, the birthdays could end up in the middle of this
    // subject.
    const QString subject = QStringLiteral("<b>bold</b> & <a href=\"http://x\">link</a> {birthdaylist}");
    addTodo(subject, dt(2024, 3, 1));
    addEntry(subject, dt(2024, 3, 4, 10), dt(2024, 3, 4, 11), false);
    TAdrItem* contact = contacts.Add();
    contact->Birthday1Name = QStringLiteral("<script>alert(1)</script>");
    contact->Birthday1Date = dt(1980, 3, 4);

    QString templateText;
    ASSERT_TRUE(
        LoadTextFile(testsupport::resourceDir() + QStringLiteral("/templates/today.htm"), templateText));
    const QString html = BuildTodayPageHtml(templateText, lists(), now);
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<a ")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));

    QTextDocument document;
    document.setHtml(html);
    const QString shown = document.toPlainText();
    // Two hits are needed, one from the to-do and one from the calendar entry; a replaced
    // {birthdaylist} or a lost character would lower the count.
    EXPECT_EQ(shown.count(QStringLiteral("<b>bold</b> & <a href=\"http://x\">link</a> {birthdaylist}")), 2)
        << str(shown);
    EXPECT_TRUE(shown.contains(QStringLiteral("10:00 - <b>bold</b>")));
    EXPECT_TRUE(shown.contains(QStringLiteral("<script>alert(1)</script>")));
    // The real template: headings from the language texts, no placeholder
    // or marker left visible.
    EXPECT_TRUE(shown.contains(QStringLiteral("overdue to-dos")));
    EXPECT_FALSE(shown.contains(QStringLiteral("{txt_")));
    EXPECT_FALSE(shown.contains(QStringLiteral("begin_")));
}

TEST_F(TodayPageTest, EmptySectionsAreBlankedAndPlaceholdersIgnoreCase)
{
    // Both placeholders at the start are spelled in another case, and {Txt_Todo} stands outside
    // its section, so the heading stays although the to-do list is empty.
    const QString templateText = QStringLiteral("{DATE} {Txt_Todo}<begin_todo>{todolist}<end_todo>"
                                                "<begin_planner>{plannerlist}<end_planner>"
                                                "<begin_birthday>{birthdaylist}<end_birthday>!");
    const QString html = BuildTodayPageHtml(templateText, lists(), now);
    const QString date = QLocale().toString(QDate(2024, 3, 4), QLocale::LongFormat);
    const QString expectedHead = date + QStringLiteral(" overdue to-dos");
    ASSERT_TRUE(html.startsWith(expectedHead)) << str(html);
    // The three sections are 32, 41 and 44 characters long, so 117 blanks and the "!" make 118.
    // Filling in an empty list before the blanking would give fewer.
    const QString rest = html.mid(expectedHead.size());
    // Both markers included; the length stays the same.
    EXPECT_EQ(rest.size(), templateText.size() - QStringLiteral("{DATE} {Txt_Todo}").size());
    EXPECT_EQ(str(rest.trimmed()), "!");
}

TEST_F(TodayPageTest, DatesNeverSetAreNoBirthdaysOnTheirDay)
{
    // Day 0 is 30 December 1899: a slot whose date was never set must not
    // turn up on every 30 December.
    qvdt::SetClock([] { return QDateTime(QDate(2024, 12, 30), QTime(9, 0)); });
    TAdrItem* contact = contacts.Add();
    contact->Birthday1Name = QStringLiteral("Never set");
    contact->Birthday2Name = QStringLiteral("Real");
    contact->Birthday2Date = dt(1975, 12, 30);
    const QString html = BuildTodayPageHtml(QStringLiteral("<begin_birthday>{birthdaylist}<end_birthday>"),
                                            lists(), dt(2024, 12, 30, 9));
    EXPECT_EQ(str(html), "<begin_birthday><li>Real<end_birthday>");
}

TEST_F(TodayPageTest, BornOnTheTwentyNinthOfFebruaryIsListedEveryYear)
{
    TAdrItem* contact = contacts.Add();
    contact->Birthday1Name = QStringLiteral("Leap");
    contact->Birthday1Date = dt(1988, 2, 29);
    // In a year without 29 February the birthday falls on the 28th and not on 1 March; in the leap
    // year 2028 it stays on the 29th and the 28th lists nothing.
    const struct
    {
        TDateTime day;
        const char* listed;
    } days[] = {
        {dt(2025, 2, 28, 9), "<begin_birthday><li>Leap<end_birthday>"},
        {dt(2025, 3, 1, 9), ""},
        {dt(2028, 2, 28, 9), ""},
        {dt(2028, 2, 29, 9), "<begin_birthday><li>Leap<end_birthday>"},
    };
    for (const auto& d : days) {
        const QString html = BuildTodayPageHtml(
            QStringLiteral("<begin_birthday>{birthdaylist}<end_birthday>"), lists(), d.day);
        // A section without entries comes back as blanks, hence the trimming before the comparison
        // with "". The fixture clock still says 2024, so the day has to come from the argument.
        EXPECT_EQ(str(html.trimmed()), d.listed) << qvdt::ToDate(d.day).toString(Qt::ISODate).toStdString();
    }
}

TEST(RemoveSection, BlanksEachMarkedSection)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // "<b>x<e>" is seven characters, markers included, and becomes seven blanks, so the text after
    // it keeps its position.
    const Case cases[] = {
        {"a<b>x<e>c", "a       c"},
        {"<b>1<e>-<b>2<e>", "       -       "},
        // An end marker before the begin marker: the next end after it.
        {"<e>a<b>x<e>z", "<e>a       z"},
        // A missing end marker stops the walk.
        {"a<b>x", "a<b>x"},
        {"<e>a<b>x", "<e>a<b>x"},
        {"no markers", "no markers"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            str(RemoveSection(QString::fromLatin1(c.text), QStringLiteral("<b>"), QStringLiteral("<e>"))),
            c.expected)
            << c.text;
    }
}

TEST_F(TodayPageTest, WindowWritesThePageAndShowsIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString savedTemp = AAA.TempDir;
    const QString savedConfig = AAA.ConfigDir;
    AAA.TempDir = folder.path() + QStringLiteral("/temp/");
    AAA.ConfigDir = folder.path() + QStringLiteral("/");
    {
        // The window gets a function that makes the page, not the text itself. The block destroys
        // the window before the settings file is read below.
        TdlgToday window([] { return QStringLiteral("<html><body><p>Today page</p></body></html>"); });
        EXPECT_EQ(str(window.windowTitle()), "QV-Quorvane Today");
        EXPECT_EQ(str(window.mnuPrint->text()), "Print...");
        // No event loop runs between show and the checks, so the page must be written and loaded
        // by the time show returns.
        window.show();
        EXPECT_EQ(str(QString::fromUtf8(testsupport::readBytes(TodayPageFileName()))),
                  "<html><body><p>Today page</p></body></html>");
        EXPECT_EQ(str(window.wbPreview->LocationURL()),
                  str(QUrl::fromLocalFile(TodayPageFileName()).toString()));
        EXPECT_TRUE(window.wbPreview->toPlainText().contains(QStringLiteral("Today page")));
        window.resize(500, 400);
        window.ActionClose->trigger();
        EXPECT_FALSE(window.isVisible());
    }
    QString ini;
    ASSERT_TRUE(LoadTextFile(folder.path() + QStringLiteral("/quorvane2.ini"), ini));
    EXPECT_TRUE(ini.contains(QStringLiteral("[ShowToday]")));
    EXPECT_TRUE(ini.contains(QStringLiteral("Width=500")));
    AAA.TempDir = savedTemp;
    AAA.ConfigDir = savedConfig;
}

TEST_F(TodayPageTest, APageThatCouldNotBeWrittenIsShownAndPrintsFromMemory)
{
    // The temporary folder cannot be made: a file stands where it belongs.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile blocker(folder.path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString savedTemp = AAA.TempDir;
    const QString savedConfig = AAA.ConfigDir;
    // The path goes through a plain file as if it were a folder, so creating "temp" below it fails
    // whatever rights the user has.
    AAA.TempDir = blocker.fileName() + QStringLiteral("/temp/");
    AAA.ConfigDir = folder.path() + QStringLiteral("/");
    // The write is not tried again after waits.
    const int savedWait = FileRetryWaitPercent();
    SetFileRetryWaitPercent(0);
    const QString printed = folder.path() + QStringLiteral("/printed.pdf");
    int dialogs = 0;
    // Takes the place of the print dialog: it sends the output to a PDF file and returns true as
    // if the user had confirmed. It holds references to dialogs and printed, so it must be removed
    // before these go out of scope.
    SetPrintDialogHandler([&](QPrinter& printer, QWidget*) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    {
        TdlgToday window([] { return QStringLiteral("<html><body><p>Today page</p></body></html>"); });
        window.show();
        EXPECT_TRUE(window.wbPreview->toPlainText().contains(QStringLiteral("Today page")));
        window.mnuPrint->trigger();
        EXPECT_EQ(dialogs, 1);
        // QFileInfo gives size 0 for a missing file too, so this one check covers both a missing
        // and an empty printout.
        EXPECT_GT(QFileInfo(printed).size(), 0);
        window.ActionClose->trigger();
    }
    SetPrintDialogHandler(nullptr);
    SetFileRetryWaitPercent(savedWait);
    AAA.TempDir = savedTemp;
    AAA.ConfigDir = savedConfig;
}

} // namespace
