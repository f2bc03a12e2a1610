// The ".tbl" table file: the XML form and its round trip, hand-written
// fixtures of the XML and the older text form, damaged and hostile files.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "QVGrid.h"
#include "mytool.h"
#include "qvdialogs.h"
#include "testsupport.h"

namespace {

// Swaps Qt's default locale for the life of the object. The tests below create it before their
// grids and then expect the grid's DecimalSeparator to match it, so it has to stand first in the
// scope.
class LocaleScope
{
public:
    // A default-built QLocale is a copy of the current default. The initialiser runs before the
    // body, so saved_ holds the old locale before setDefault replaces it.
    explicit LocaleScope(const QLocale& locale) : saved_(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

QString fixture(const char* name)
{
    return testsupport::dataPath(QStringLiteral("table/") + QLatin1String(name));
}

// Installs a dialog stand-in that records every message box.
struct Dialogs
{
    // Must stay declared before the scope. Members are built in declaration order and destroyed in
    // reverse, so the scope gets a pointer to a finished provider and is gone before the provider
    // is.
    ScriptedDialogProvider provider;
    ScopedDialogProvider scope{&provider};
    // Collected afresh from the provider on each call, so after provider.clear() the list is empty
    // too.
    QStringList texts() const
    {
        QStringList t;
        for (const MessageRequest& m : provider.messages())
            t << m.text;
        return t;
    }
};

// Fills a grid with one example of many things the file has to carry: markup characters and a
// non-ASCII sign in the title, a number, a formula, a cell with a line break, a border, a column
// width and a merged area.
void fillTable(TQVGrid& grid)
{
    grid.NewTable(4, 6);
    grid.TitleText = QStringLiteral("Prices <&> \u20ac");
    // Only two of the four style flags are set, so a reader or writer that mixes them up is
    // noticed.
    grid.TitleBold = true;
    grid.TitleStrikeOut = true;
    grid.TitleColor = clBlue;
    SheetModel& m = grid.sheet();
    m.setCellText(1, 1, QStringLiteral("Item"));
    // Cells are addressed column first, counting from 1: (2, 1) is the B1 that the formula in the
    // next cell doubles.
    m.setCellValue(2, 1, SheetValue::fromNumber(3.75));
    m.setCellFormula(3, 1, QStringLiteral("B1*2"));
    m.updateCell(1, 2, [](SheetCell& c) {
        c.value = SheetValue::fromText(QStringLiteral("multi\r\nline"));
        c.font.style = SheetItalic;
        c.border[SheetSideTop] = {1, clBlack};
    });
    m.setColWidth(2, 150);
    m.mergeCells({1, 4, 3, 5});
    // Away from (1, 1), where a file without a cursor ends up, so a lost position would show.
    grid.setCurrentCell(3, 2);
}

} // namespace

TEST(TableFile, RoundTripThroughAFileKeepsTheWholeTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Prices.tbl"));
    TQVGrid a;
    fillTable(a);
    ASSERT_TRUE(a.SaveToFile(path));
    EXPECT_FALSE(a.MyModified());
    const QByteArray written = testsupport::readBytes(path);
    // Saving writes exactly the bytes GetXml gives, and the save itself changes nothing that
    // GetXml would write differently afterwards.
    EXPECT_EQ(written, a.GetXml());

    Dialogs dialogs;
    TQVGrid b;
    EXPECT_EQ(b.LoadFromFile(path), TableLoadResult::Loaded);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_FALSE(b.MyModified());
    // Equal bytes show that loading loses nothing the writer puts out. They can't show a value the
    // writer leaves out itself, which is why the single fields are compared as well.
    EXPECT_EQ(b.GetXml(), written);
    EXPECT_EQ(b.TitleText, a.TitleText);
    EXPECT_TRUE(b.TitleBold);
    EXPECT_FALSE(b.TitleItalic);
    EXPECT_TRUE(b.TitleStrikeOut);
    EXPECT_EQ(b.TitleColor, clBlue);
    EXPECT_EQ(std::pair(b.col(), b.row()), std::pair(3, 2));
    EXPECT_EQ(b.GetSnapshot(), a.GetSnapshot());
    // Loading is not a step that can be undone: no snapshot may lead back to the grid before the
    // file.
    EXPECT_TRUE(b.UndoSnapshots.isEmpty());
    EXPECT_TRUE(b.DamagedFileName().isEmpty());
}

TEST(TableFile, WrittenFormHasEveryElementInOrder)
{
    TQVGrid grid;
    grid.NewTable(2, 2);
    const QByteArray xml = grid.GetXml();
    const QString text = QString::fromUtf8(xml);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root>\r\n  <header>\r\n"
                                               "    <version>1</version>\r\n  </header>\r\n  <title>\r\n")));
    EXPECT_FALSE(xml.contains("\n\n"));
    // Each CRLF holds exactly one LF, so equal counts mean that no LF stands alone.
    EXPECT_EQ(xml.count("\n"), xml.count("\r\n"));
    // The "<title" after "<title>" is the inner element of the same name. It has no closing
    // bracket here so that an empty element written as "<title/>" matches as well.
    const QStringList order = {"<header>", "<version>1</version>", "<title>", "<title", "<bold>False</bold>",
                               "<italic>False</italic>", "<underlined>False</underlined>",
                               "<strikeout>False</strikeout>", "<color>", "<spreadsheet>", "<TopRow>1</TopRow>",
                               "<LeftCol>1</LeftCol>", "<SelectedRow>1</SelectedRow>", "<SelectedCol>1</SelectedCol>",
                               "<colcount>2</colcount>", "<rowcount>2</rowcount>", "<sheet>"};
    qsizetype at = 0;
    for (const QString& piece : order) {
        const qsizetype found = text.indexOf(piece, at);
        // Has to stop the test: going on with -1 would set the next start to 0, and pieces in the
        // wrong order could then be found from the beginning again.
        ASSERT_GE(found, 0) << piece.toStdString();
        // One character further is enough not to find the same tag twice, so the second "<title"
        // search lands on the nested element.
        at = found + 1;
    }

    // An empty title reads back empty, and the counts in the file are not read.
    QByteArray edited = xml;
    edited.replace("<colcount>2</colcount>", "<colcount>77</colcount>");
    edited.replace("<rowcount>2</rowcount>", "<rowcount>-4</rowcount>");
    TQVGrid back;
    EXPECT_EQ(back.LoadFromXml(edited), TableLoadResult::Loaded);
    EXPECT_EQ(back.TitleText, "");
    EXPECT_FALSE(back.TitleBold || back.TitleItalic || back.TitleUnderlined || back.TitleStrikeOut);
    EXPECT_EQ(back.sheet().colCount(), 2);
    EXPECT_EQ(back.sheet().rowCount(), 2);
}

TEST(TableFile, HandWrittenXmlFixtureLoads)
{
    Dialogs dialogs;
    TQVGrid grid;
    grid.show();
    ASSERT_EQ(grid.LoadFromFile(fixture("shopping.tbl")), TableLoadResult::Loaded);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(grid.TitleText, "Shopping & prices");
    EXPECT_TRUE(grid.TitleBold);
    EXPECT_TRUE(grid.TitleUnderlined);
    EXPECT_FALSE(grid.TitleItalic);
    EXPECT_EQ(grid.TitleColor, clRed);
    EXPECT_EQ(std::pair(grid.col(), grid.row()), std::pair(2, 3));
    const SheetModel& m = grid.sheet();
    EXPECT_EQ(m.colCount(), 4);
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(m.displayText(1, 2), QStringLiteral("\u00c4pfel"));
    EXPECT_EQ(m.cell(2, 2).value.number, 1.25);
    EXPECT_EQ(m.cell(2, 2).numberFormat, "0.00");
    // Compared as a whole, not masked: bold must be the only style the cell has.
    EXPECT_EQ(m.cell(1, 1).font.style, SheetBold);
    EXPECT_EQ(m.cell(2, 3).border[SheetSideBottom].width, 1);
    EXPECT_EQ(m.colWidth(1), 100);
    EXPECT_EQ(m.rowHeight(2), 30);
    ASSERT_EQ(m.mergeAreas().size(), 1u);
    EXPECT_EQ(m.displayText(1, 4), "Two lines\r\nin a merged cell");
    EXPECT_FALSE(grid.MyModified());
}

TEST(TableFile, MissingCursorGoesToTheFirstCell)
{
    TQVGrid grid;
    grid.setCurrentCell(1, 1);
    ASSERT_EQ(grid.LoadFromFile(fixture("no_cursor.tbl")), TableLoadResult::Loaded);
    EXPECT_EQ(std::pair(grid.col(), grid.row()), std::pair(1, 1));
    EXPECT_EQ(grid.sheet().colCount(), 4); // "colcount" 99 in the file is not read
}

TEST(TableFile, SheetWrappedIntoLinesOrIndentedByOtherProgramsIsRead)
{
    TQVGrid a;
    fillTable(a);
    const QByteArray xml = a.GetXml();
    // The 7 is the length of "<sheet>", so this points at the first character of the payload.
    // "<spreadsheet>" is not found by mistake, because there the "<" is not directly before
    // "sheet>".
    const qsizetype from = xml.indexOf("<sheet>") + 7;
    const QByteArray base64 = xml.mid(from, xml.indexOf("</sheet>") - from);
    QByteArray wrapped; // 76 characters a line, as base64 tools and mail write it
    // The last piece may be shorter, since mid() stops at the end: 200 characters give lines of
    // 76, 76 and 48.
    for (qsizetype i = 0; i < base64.size(); i += 76)
        wrapped += base64.mid(i, 76) + "\n";
    QByteArray crlf = wrapped;
    crlf.replace("\n", "\r\n");
    // In turn: LF lines after a leading break, CRLF lines with spaces around them, and one
    // unbroken line with a tab before it.
    const QByteArray forms[] = {"\n" + wrapped, "\r\n      " + crlf + "    ", "\n\t" + base64 + "\n  "};
    for (const QByteArray& form : forms) {
        Dialogs dialogs;
        TQVGrid b;
        // replace() changes the array it is called on, so each round works on a copy and the xml
        // stays whole for the next form.
        EXPECT_EQ(b.LoadFromXml(QByteArray(xml).replace(base64, form)), TableLoadResult::Loaded)
            << form.left(20).data();
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_EQ(b.GetSnapshot(), a.GetSnapshot());
    }
    // A payload damaged inside is still refused.
    QByteArray damaged = wrapped;
    // Changes the middle character whatever it is: an "A" becomes "B", anything else becomes "A".
    // Both are valid base64 characters, so it is the content that is wrong, not the alphabet.
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
    Dialogs dialogs;
    TQVGrid c;
    EXPECT_EQ(c.LoadFromXml(QByteArray(xml).replace(base64, damaged)), TableLoadResult::Damaged);
    EXPECT_EQ(dialogs.texts(), QStringList{"Error: Invalid or damaged Spreadsheet file"});
}

TEST(TableFile, DamagedSheetOpensEmptyWithTheTitleAndIsNotSavedOverUnasked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Damaged.tbl"));
    // Works on a copy, since the test ends by writing over the file and the fixture must stay as
    // it is.
    ASSERT_TRUE(QFile::copy(fixture("damaged_sheet.tbl"), path));
    const QByteArray original = testsupport::readBytes(path);

    Dialogs dialogs;
    TQVGrid grid;
    EXPECT_EQ(grid.LoadFromFile(path), TableLoadResult::Damaged);
    EXPECT_EQ(dialogs.texts(), QStringList{"Error: Invalid or damaged Spreadsheet file"});
    EXPECT_TRUE(dialogs.provider.messages()[0].systemModal);
    EXPECT_EQ(grid.TitleText, "Still titled");
    EXPECT_TRUE(grid.TitleItalic);
    // The title and the sheet are read separately: a sheet that can't be read leaves no columns,
    // but the title before it is kept.
    EXPECT_EQ(grid.sheet().colCount(), 0);
    // The remembered path decides later whether a save has to ask. It matters only for a save to
    // this same file.
    EXPECT_EQ(grid.DamagedFileName(), path);
    EXPECT_FALSE(DamagedTableMessage().isEmpty());

    // Opened read-only, as the caller does: saving writes nothing.
    grid.SetMyReadOnly(true);
    // A read-only grid reports success without writing, so a caller can't take true as proof that
    // the file was written.
    EXPECT_TRUE(grid.SaveToFile(path));
    EXPECT_EQ(testsupport::readBytes(path), original);

    // Made editable again: saving asks first; No keeps the file.
    grid.SetMyReadOnly(false);
    // Putting a new table into the grid does not lift the damaged mark; the save below still has
    // to ask.
    grid.NewTable(2, 2);
    // Drops the message from loading, so that the count of 1 and index 0 below mean the question
    // alone.
    dialogs.provider.clear();
    dialogs.provider.queueAnswer(IDNO);
    EXPECT_FALSE(grid.SaveToFile(path));
    // Tells a save the person refused from one that failed, as both return false. The successful
    // save further down resets it.
    EXPECT_TRUE(grid.LastSaveDeclined());
    ASSERT_EQ(dialogs.provider.messages().size(), 1);
    EXPECT_EQ(dialogs.provider.messages()[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(dialogs.texts()[0].contains(path));
    EXPECT_EQ(testsupport::readBytes(path), original);

    // Saving elsewhere needs no question; Yes writes over the damaged file.
    const QString copy = dir.filePath(QStringLiteral("Copy.tbl"));
    EXPECT_TRUE(grid.SaveToFile(copy));
    // Still the one question from before: writing the copy added none.
    EXPECT_EQ(dialogs.provider.messages().size(), 1);
    dialogs.provider.queueAnswer(IDYES);
    EXPECT_TRUE(grid.SaveToFile(path));
    EXPECT_FALSE(grid.LastSaveDeclined());
    EXPECT_NE(testsupport::readBytes(path), original);
    EXPECT_TRUE(grid.DamagedFileName().isEmpty());
    dialogs.provider.clear();
    EXPECT_TRUE(grid.SaveToFile(path)); // sound now: no more questions
    EXPECT_TRUE(dialogs.provider.messages().isEmpty());
}

TEST(TableFile, UnreadableFilesAreReportedAndEmptyOnesAreNot)
{
    // A missing file counts as empty and gives no message, unlike a damaged one. Text that is no
    // XML and a sheet that can't be read are both Damaged but are reported with different
    // messages.
    const struct
    {
        const char* name;
        TableLoadResult result;
        QStringList messages;
    } cases[] = {
        {"foreign_sheet.tbl", TableLoadResult::Damaged, {"Error: Invalid or damaged Spreadsheet file"}},
        {"not_xml.tbl", TableLoadResult::Damaged, {"Error reading table..."}},
        {"does_not_exist.tbl", TableLoadResult::Empty, {}},
        {"legacy_nocounts.tbl", TableLoadResult::Loaded, {}},
    };
    for (const auto& c : cases) {
        Dialogs dialogs;
        TQVGrid grid;
        // Gives the grid three columns to lose: the 0 expected below then shows that each outcome,
        // even a missing file, clears the table before.
        grid.NewTable(3, 3);
        EXPECT_EQ(grid.LoadFromFile(fixture(c.name)), c.result) << c.name;
        EXPECT_EQ(dialogs.texts(), c.messages) << c.name;
        EXPECT_EQ(grid.sheet().colCount(), 0) << c.name;
        EXPECT_FALSE(grid.MyModified()) << c.name;
        // The name is kept exactly when the result is Damaged; after Empty or Loaded it has to be
        // empty.
        EXPECT_EQ(grid.DamagedFileName().isEmpty(), c.result != TableLoadResult::Damaged) << c.name;
    }
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.tbl"));
    ASSERT_TRUE(testsupport::writeBytes(empty, QByteArray()));
    Dialogs dialogs;
    TQVGrid grid;
    EXPECT_EQ(grid.LoadFromFile(empty), TableLoadResult::Empty);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST(TableFile, HostileXmlFailsCleanly)
{
    // A payload with a correct checksum whose grid claims far too much.
    const QString huge = QStringLiteral("QVSheet 1 profgrid\r\n[grid]\r\nColCount=5000000\r\nRowCount=5000000\r\n[end]");
    TableFileContent content;
    content.Sheet = huge;
    // BuildTableXml wraps the text as a regular save would, so the refusal has to come from the
    // grid's counts and not from the wrapping.
    const QByteArray bigGrid = BuildTableXml(content);
    // 20000 elements opened and none closed, which would strain a reader that goes one call deeper
    // for each level.
    QByteArray deep = "<root>";
    for (int i = 0; i < 20000; ++i)
        deep += "<a>";
    // Fully expanded, b is 6 x 10 = 60 characters and the title 3 x 60 = 180. The load has to end
    // as Damaged all the same.
    QByteArray entity = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
                        "<root><title><title>&b;&b;&b;</title></title></root>";
    for (const QByteArray& bytes : {bigGrid, deep, entity, QByteArray(100000, '<')}) {
        Dialogs dialogs;
        TQVGrid grid;
        grid.NewTable(2, 2);
        EXPECT_EQ(grid.LoadFromXml(bytes), TableLoadResult::Damaged);
        EXPECT_FALSE(dialogs.texts().isEmpty());
        // Allows both a cleared grid and the two columns from before; what may not appear is a
        // grid larger than that.
        EXPECT_LE(grid.sheet().colCount(), 2);
        EXPECT_LE(grid.TitleText.size(), 200);
    }
}

TEST(TableFile, OlderTextFormIsReadAndSavedAsXml)
{
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    Dialogs dialogs;
    TQVGrid grid;
    // The number checks below rest on the comma, so the test stops here if the grid did not take
    // it from the locale.
    ASSERT_EQ(grid.DecimalSeparator, ",");
    ASSERT_EQ(grid.LoadFromFile(fixture("legacy.tbl")), TableLoadResult::Loaded);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    const SheetModel& m = grid.sheet();
    EXPECT_EQ(m.colCount(), 5);
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(grid.TitleText, QStringLiteral("\u00dcbersicht = 2.5")); // ANSI, split at the first "="
    EXPECT_TRUE(grid.TitleBold);
    EXPECT_FALSE(grid.TitleItalic);
    EXPECT_FALSE(grid.TitleUnderlined); // only "1" is true
    EXPECT_TRUE(grid.TitleStrikeOut);
    EXPECT_EQ(grid.TitleColor, clBlue);
    EXPECT_EQ(m.colWidth(1), 120);
    EXPECT_EQ(m.colWidth(2), m.defaultColWidth()); // below 6: ignored
    EXPECT_EQ(m.rowHeight(2), 40);

    EXPECT_EQ(m.displayText(1, 1), "Name");
    EXPECT_TRUE(m.cell(1, 1).font.style & SheetBold); // "Bold=0" still makes it bold
    EXPECT_EQ(m.cell(1, 1).font.color, clRed);
    EXPECT_EQ(m.cell(1, 1).border[SheetSideBottom], (SheetBorderSide{1, clBlack}));
    EXPECT_TRUE(m.cell(2, 1).value.isNumber());
    EXPECT_EQ(m.cell(2, 1).value.number, 2.5);
    EXPECT_EQ(m.cell(3, 1).formula, "SUM(B1:B2)*1,5+0,25"); // every "." becomes ","
    EXPECT_TRUE(m.cell(4, 1).value.isText()); // "1.5" is no number with ","
    EXPECT_TRUE(m.cell(1, 2).font.style & SheetItalic);
    EXPECT_EQ(m.displayText(1, 2), " padded = text "); // values are not trimmed
    EXPECT_EQ(m.cell(2, 2).value.number, -12);
    EXPECT_FALSE(grid.MyModified());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("converted.tbl"));
    ASSERT_TRUE(grid.SaveToFile(path));
    const QByteArray saved = testsupport::readBytes(path);
    EXPECT_TRUE(saved.startsWith("<?xml"));
    TQVGrid back;
    ASSERT_EQ(back.LoadFromFile(path), TableLoadResult::Loaded);
    // Both grids live under the German locale, so the formula with its decimal commas is compared
    // in the same form on both sides.
    EXPECT_EQ(back.GetSnapshot(), grid.GetSnapshot());
    EXPECT_EQ(back.TitleText, grid.TitleText);
}

TEST(TableFile, OlderTextFormSavedAgainInUnicodeByAnEditorIsReadInItsEncoding)
{
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    TQVGrid ansi;
    // The reference: each re-encoded form must give the same snapshot as the ANSI file.
    ASSERT_EQ(ansi.LoadFromFile(fixture("legacy.tbl")), TableLoadResult::Loaded);
    const QString text = DecodeAnsiBytes(testsupport::readBytes(fixture("legacy.tbl")));
    // The byte-order marks hold no zero byte, so building them from a C string keeps both bytes.
    QByteArray utf16le("\xFF\xFE");
    QByteArray utf16be("\xFE\xFF");
    for (const QChar ch : text) {
        // Splits each UTF-16 unit into bytes. U+00DC gives lo DC and hi 00, so it is appended as
        // DC 00 in little-endian and 00 DC in big-endian order. Appending single characters keeps
        // the zero bytes.
        const char lo = char(ch.unicode() & 0xFF);
        const char hi = char(ch.unicode() >> 8);
        utf16le.append(lo).append(hi);
        utf16be.append(hi).append(lo);
    }
    // The plain UTF-8 form has no mark, so the loader can tell it from ANSI only by the bytes
    // themselves.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } forms[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-8", text.toUtf8()},
        {"UTF-16 LE", utf16le},
        {"UTF-16 BE", utf16be},
    };
    QTemporaryDir dir;
    for (const auto& form : forms) {
        const QString path = dir.filePath(QStringLiteral("saved again.tbl"));
        ASSERT_TRUE(testsupport::writeBytes(path, form.bytes));
        Dialogs dialogs;
        TQVGrid grid;
        EXPECT_EQ(grid.LoadFromFile(path), TableLoadResult::Loaded) << form.name;
        EXPECT_TRUE(dialogs.texts().isEmpty()) << form.name;
        EXPECT_EQ(grid.TitleText, QStringLiteral("\u00dcbersicht = 2.5")) << form.name;
        EXPECT_EQ(grid.GetSnapshot(), ansi.GetSnapshot()) << form.name;
    }
}

TEST(TableFile, OlderTextFormUnderAPointLocale)
{
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    TQVGrid grid;
    ASSERT_EQ(grid.DecimalSeparator, ".");
    // A "cell" line names column and row for the "text" line after it. Lines are split at the
    // first "=", so "text==A1*0.5" has the value "=A1*0.5"; its leading "=" makes it a formula and
    // is not stored. Column 7 lies outside the three columns, so its text is dropped and two cells
    // remain.
    grid.LoadLegacyText(QStringLiteral("qvgridversion=1\nhdrcolcount=3\nhdrrowcount=2\ncell=1:1\ntext=1.5\n"
                                       "cell=2:1\ntext==A1*0.5\ncell=7:1\ntext=skipped\n"));
    EXPECT_EQ(grid.sheet().cell(1, 1).value.number, 1.5);
    EXPECT_EQ(grid.sheet().cell(2, 1).formula, "A1*0.5");
    EXPECT_EQ(grid.sheet().storedCellCount(), 2);

    // Counts far beyond the limits give the largest table allowed.
    grid.LoadLegacyText(QStringLiteral("qvgridversion=1\nhdrcolcount=99999999\nhdrrowcount=-7\n"));
    EXPECT_EQ(grid.sheet().colCount(), kSheetMaxCols);
    // A negative count ends as 0, and the two rows of the table loaded before are gone.
    EXPECT_EQ(grid.sheet().rowCount(), 0);
}

TEST(TableFile, NextFileNeverShowsTheTitleOfTheTableBefore)
{
    Dialogs dialogs;
    QTemporaryDir dir;
    TQVGrid grid;
    // This fixture sets a title, bold, strikeout and a blue colour, as an earlier test checks, so
    // each field tested below has something that could be left behind.
    ASSERT_EQ(grid.LoadFromFile(fixture("legacy.tbl")), TableLoadResult::Loaded);
    ASSERT_FALSE(grid.TitleText.isEmpty());
    grid.setTopRow(3);
    // An older text form whose header lines were damaged: nothing of the
    // table before may stay, or the next save writes it into this file.
    const QString damaged = dir.filePath("damaged.tbl");
    // The first line is whole, so the file still passes for the older text form, but the column
    // count has a broken name and there are no title lines to replace the old ones. The "u" ends
    // the hex escape, as it is no hex digit.
    ASSERT_TRUE(testsupport::writeBytes(damaged, "QVGridVersion=1\r\nhdrColC\xf6unt=5\r\nCell=1:1\r\nText=x\r\n"));
    grid.LoadFromFile(damaged);
    EXPECT_TRUE(grid.TitleText.isEmpty());
    EXPECT_FALSE(grid.TitleBold);
    EXPECT_FALSE(grid.TitleStrikeOut);
    EXPECT_EQ(grid.TitleColor, clWindowText);
    EXPECT_EQ(grid.topRow(), 1);
}

TEST(TableFile, OpeningInAWindowThatCannotScrollAsFarLeavesTheTableUnmodified)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Wide.tbl"));
    {
        // Saved in a small window, scrolled to the last cell.
        TQVGrid small;
        small.NewTable(40, 60);
        small.resize(300, 300);
        small.show();
        // The view can scroll to the cursor properly only once the window has its real size, so
        // the cursor is moved after this wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&small));
        small.setCurrentCell(39, 59);
        QCoreApplication::processEvents();
        // Makes sure the saved position lies beyond what the larger window is expected to reach;
        // otherwise the check against 30 further down would prove nothing.
        ASSERT_GT(small.topRow(), 30);
        ASSERT_GT(small.leftCol(), 30);
        ASSERT_TRUE(small.SaveToFile(path));
    }
    // Run both ways because fitting the scroll position to the window may neither set the modified
    // flag nor clear one that a real edit has set.
    for (const bool editFirst : {false, true}) {
        // Opened in a hidden tab of a larger window, then shown.
        TQVGrid grid;
        grid.resize(1200, 1000);
        // Loaded while still hidden, so the saved scroll position meets the window's real size
        // only when it is shown.
        ASSERT_EQ(grid.LoadFromFile(path), TableLoadResult::Loaded);
        if (editFirst)
            grid.sheet().setCellText(1, 1, QStringLiteral("typed"));
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        QCoreApplication::processEvents();
        EXPECT_LT(grid.topRow(), 30); // as far as this window scrolls
        EXPECT_EQ(grid.MyModified(), editFirst);
        if (!editFirst) {
            grid.setCurrentCell(2, 2); // the person moves: that is kept
            // The cursor is part of the file (SelectedRow, SelectedCol), so moving it counts as a
            // change, unlike the scrolling forced by the window.
            EXPECT_TRUE(grid.MyModified());
        }
    }
}

TEST(TableFile, SizesBeyondAllLimitsWrittenByAnotherProgramOpenTheTable)
{
    TableFileContent content;
    // Written by hand to give one size far too large and one negative, in a table that is
    // otherwise in order.
    content.Sheet =
        QStringLiteral("QVSheet 1 profgrid\r\n[grid]\r\nColCount=3\r\nRowCount=3\r\nColWidth=1,2000000\r\n"
                       "RowHeight=2,-1\r\n[cells]\r\nCell=1,1\r\nText=kept\r\n[end]");
    Dialogs dialogs;
    TQVGrid grid;
    EXPECT_EQ(grid.LoadFromXml(BuildTableXml(content)), TableLoadResult::Loaded);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    grid.Normalize();
    EXPECT_EQ(grid.sheet().displayText(1, 1), "kept");
    // Both sizes end at 15 after Normalize, the width of 2000000 as well as the height of -1: the
    // large one is not cut to some upper limit.
    EXPECT_EQ(grid.sheet().colWidth(1), 15);
    EXPECT_EQ(grid.sheet().rowHeight(2), 15);
}
