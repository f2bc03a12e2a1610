// The cell model: its property text (deterministic, complete, robust against
// damaged input), structural edits with merged areas, typed input, merging,
// sorting, search and the tab-separated clipboard text.
#include <QLocale>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

#include "qvformula.h"
#include "qvnumberformat.h"
#include "qvsheet.h"

namespace {

// Switches the default locale for as long as the object lives and puts the previous one back in
// the destructor, so a failed ASSERT that returns early from a test still restores it. It has to
// be a named local: a temporary would undo the switch at the end of its own statement. Scopes may
// nest, since locals are destroyed in reverse order and an inner scope hands back what the outer
// one had set.
class LocaleScope
{
public:
    // A default-constructed QLocale is a copy of the current default. The member is initialised
    // before the body runs, so saved_ holds the old locale and not the one passed in.
    explicit LocaleScope(const QLocale& locale) : saved_(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

// A grid that uses every property the text carries.
void fillRichSheet(SheetModel& m)
{
    // The defaults are set before the size. Columns without a width of their own then take 70,
    // which the round trip test checks on column 3, while columns 0 and 2 get their own widths
    // below.
    m.setDefaultColWidth(70);
    m.setDefaultRowHeight(22);
    m.setSize(5, 6);
    m.setColWidth(0, 40);
    m.setColWidth(2, 120);
    m.setRowHeight(4, 44);
    m.setExportTag(QStringLiteral("tag1"));
    // Line breaks, a tab, a backslash and a control character would each upset a format of one key
    // per line if written raw. This cell makes the writer escape them and the reader undo it.
    m.setCellText(1, 1, QStringLiteral("Line 1\r\nLine 2\twith tab \\ and \x01 control"));
    // The fraction .125 is one eighth, which a double holds exactly, so the test can compare the
    // number read back with plain equality.
    m.setCellValue(2, 1, SheetValue::fromNumber(-1234.125));
    m.setCellFormula(3, 1, QStringLiteral("SUM(A1:B1)"));
    m.setCellText(4, 5, QStringLiteral("Ünïcödé €"));
    m.updateCell(1, 2, [](SheetCell& c) {
        c.font.name = QStringLiteral("DejaVu Sans");
        c.font.size = 14;
        c.font.style = SheetBold | SheetUnderline;
        c.font.color = clRed;
        c.color = 0xAAFFFF;
        c.border[SheetSideLeft] = {1, clBlack};
        c.border[SheetSideBottom] = {2, clBlue};
        c.hAlign = SheetHAlign::Right;
        c.vAlign = SheetVAlign::Top;
        c.wrap = true;
        c.numberFormat = QStringLiteral("#,##0.00");
    });
    m.setCellText(0, 0, QStringLiteral("header cell"));
    // The rectangle reads first column, first row, last column, last row, both ends included:
    // columns 2 to 3 and rows 3 to 4. None of these four cells holds a text, so merging has
    // nothing to join here.
    m.mergeCells({2, 3, 3, 4});
}

} // namespace

// Three grids are compared through their text: one built by fillRichSheet, one loaded from the
// text of the first, and one built by hand in a different order. Comparing texts covers what the
// text carries, and the cell by cell loop below also catches a property that the writer itself
// leaves out.
TEST(SheetPropertyText, RoundTripKeepsEveryPropertyAndIsDeterministic)
{
    SheetModel a;
    fillRichSheet(a);
    const QString text = a.propertyText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("QVSheet 1 profgrid\r\n[grid]\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n[end]")));
    EXPECT_FALSE(text.contains(QLatin1Char('\t'))); // values are escaped
    EXPECT_EQ(a.propertyText(), text);

    SheetModel b;
    QString error;
    ASSERT_TRUE(b.loadPropertyText(text, &error)) << error.toStdString();
    EXPECT_EQ(b.propertyText(), text);
    EXPECT_EQ(b.colCount(), 5);
    EXPECT_EQ(b.rowCount(), 6);
    EXPECT_EQ(b.colWidth(2), 120);
    EXPECT_EQ(b.colWidth(3), 70);
    EXPECT_EQ(b.rowHeight(4), 44);
    EXPECT_EQ(b.exportTag(), "tag1");
    // Starts at 0 because row 0 and column 0 are the header cells, which hold content as well;
    // fillRichSheet puts a text in cell 0,0.
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 5; ++c)
            EXPECT_TRUE(a.cell(c, r) == b.cell(c, r)) << c << "," << r;
    }
    EXPECT_EQ(b.cell(2, 1).value.number, -1234.125);
    // The size is asserted, not just expected, because the next line reads element 0 and must not
    // run on an empty list.
    ASSERT_EQ(b.mergeAreas().size(), 1u);
    EXPECT_EQ(b.mergeAreas()[0], (SheetRect{2, 3, 3, 4}));

    // The same grid built in another order gives the same text.
    SheetModel c;
    c.setDefaultColWidth(70);
    c.setDefaultRowHeight(22);
    c.setSize(5, 6);
    c.mergeCells({2, 3, 3, 4});
    // Cells go in from the bottom right to the top left, after the merge and before the sizes, so
    // a writer that followed the order of insertion would give another text. Empty cells are set
    // too, and must leave no trace in the text.
    for (int r = 5; r >= 0; --r) {
        for (int col = 4; col >= 0; --col)
            c.setCell(col, r, a.cell(col, r));
    }
    c.setRowHeight(4, 44);
    c.setColWidth(2, 120);
    c.setColWidth(0, 40);
    c.setExportTag(QStringLiteral("tag1"));
    EXPECT_EQ(c.propertyText(), text);
}

TEST(SheetPropertyText, DamagedOrHostileTextFailsCleanlyAndLeavesTheGridAlone)
{
    // The smallest useful grid: 3 by 3 with one cell. The cases below change one place in it by
    // searching for pieces such as RowCount=3 or Text=a. If this text changes and a piece is no
    // longer found, replace does nothing and the case tests the undamaged text.
    const QString good = QStringLiteral("QVSheet 1 profgrid\r\n[grid]\r\nColCount=3\r\nRowCount=3\r\n[cells]\r\n"
                                        "Cell=1,1\r\nText=a\r\n[end]");
    SheetModel probe;
    // Proves that the undamaged text loads, so a refusal in the loop comes from the one change a
    // case makes.
    ASSERT_TRUE(probe.loadPropertyText(good));

    // QString(good) makes a copy because replace edits the string in place. Some cases depend on
    // exact numbers: cutting 5 characters removes just the closing [end], column 3 lies outside a
    // grid whose columns are 0 to 2, and the two overlapping merges share cell 2,1. A cell or row
    // count out of range is refused here, unlike a column width or row height, which is brought
    // within the limits.
    const struct
    {
        const char* name;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"foreign text", QStringLiteral("hello\r\n[grid]\r\n[end]")},
        {"no format word", QStringLiteral("QVSheet 1\r\n[grid]\r\nColCount=1\r\nRowCount=1\r\n[end]")},
        {"truncated", good.left(good.size() - 5)},
        {"no size", QStringLiteral("QVSheet 1 profgrid\r\n[grid]\r\n[cells]\r\n[end]")},
        {"too many columns", QString(good).replace("ColCount=3", "ColCount=99999999")},
        {"negative rows", QString(good).replace("RowCount=3", "RowCount=-1")},
        {"number overflow", QString(good).replace("RowCount=3", "RowCount=99999999999999999999")},
        {"cell outside", QString(good).replace("Cell=1,1", "Cell=3,1")},
        {"cell negative", QString(good).replace("Cell=1,1", "Cell=-1,1")},
        {"value before cell", QString(good).replace("Cell=1,1\r\n", "")},
        {"bad escape", QString(good).replace("Text=a", "Text=a\\q")},
        {"dangling escape", QString(good).replace("Text=a", "Text=a\\")},
        {"not a number", QString(good).replace("Text=a", "Number=nan")},
        {"infinite number", QString(good).replace("Text=a", "Number=1e999")},
        {"bad colour", QString(good).replace("Text=a", "Color=red")},
        {"bad border", QString(good).replace("Text=a", "BorderTop=1")},
        {"bad style", QString(good).replace("Text=a", "FontStyle=BX")},
        {"huge font", QString(good).replace("Text=a", "FontSize=100000")},
        {"merge outside", QString(good).replace("RowCount=3\r\n", "RowCount=3\r\nMerge=1,1,5,1\r\n")},
        {"merge in header", QString(good).replace("RowCount=3\r\n", "RowCount=3\r\nMerge=0,0,1,1\r\n")},
        {"overlapping merges",
         QString(good).replace("RowCount=3\r\n", "RowCount=3\r\nMerge=1,1,2,1\r\nMerge=2,1,2,2\r\n")},
        {"size after sizes",
         QString(good).replace("RowCount=3\r\n", "RowCount=3\r\nColWidth=1,5\r\nColCount=4\r\n")},
        {"width of no column", QString(good).replace("RowCount=3\r\n", "RowCount=3\r\nColWidth=3,20\r\n")},
        {"width no number", QString(good).replace("RowCount=3\r\n", "RowCount=3\r\nColWidth=1,wide\r\n")},
        {"text after end", good + QStringLiteral("\r\nCell=1,1")},
    };
    for (const auto& c : cases) {
        SheetModel m;
        // The model is filled first so that a load which fails halfway would show. On an empty
        // grid, a reader that clears or partly overwrites before finding the damage could go
        // unnoticed.
        fillRichSheet(m);
        const QString before = m.propertyText();
        // Created after the filling, so the signals of the setup are not counted and the expected
        // number is zero.
        QSignalSpy reset(&m, &SheetModel::structureChanged);
        QString error;
        EXPECT_FALSE(m.loadPropertyText(c.text, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(m.propertyText(), before) << c.name;
        EXPECT_EQ(reset.count(), 0) << c.name;
    }
}

// Sizes as other programs or scripts write them: any whole number is read and
// kept within the limits, as setting a size keeps it.
TEST(SheetPropertyText, SizesOutOfRangeAreKeptWithinTheLimits)
{
    // One line of input with the sizes expected after it. The numbers too long for an integer,
    // such as the 23 nines, must end at the limit on their own side, the maximum or 0, and not
    // wrap round. A default that is changed also changes the sections without a size of their own:
    // DefaultColWidth=-5 gives 0 for both columns checked.
    const struct
    {
        const char* line;
        int col0, col1, row2, defaultWidth, defaultHeight;
    } cases[] = {
        {"ColWidth=1,2000000", 64, kSheetMaxSectionSize, 24, 64, 24},
        {"ColWidth=1,99999999999999999999999", 64, kSheetMaxSectionSize, 24, 64, 24},
        {"ColWidth=1,-1", 64, 0, 24, 64, 24},
        {"ColWidth=0,+250", 250, 64, 24, 64, 24},
        {"RowHeight=2,-99999999999999999999999", 64, 64, 0, 64, 24},
        {"RowHeight=2,700000", 64, 64, kSheetMaxSectionSize, 64, 24},
        {"DefaultColWidth=-5", 0, 0, 24, 0, 24},
        {"DefaultRowHeight=123456789", 64, 64, kSheetMaxSectionSize, 64, kSheetMaxSectionSize},
    };
    for (const auto& c : cases) {
        // The line decides which frame it is put in. A Default line comes ahead of the counts, and
        // the default it does not name is left to the model, which must then supply 64 or 24 by
        // itself. Other lines follow the counts, since a width for a column that does not exist
        // yet is refused.
        const QString line = QLatin1String(c.line);
        // Defaults come before the sizes that use them.
        const QString text =
            line.startsWith(QLatin1String("Default"))
                ? QStringLiteral("QVSheet 1 profgrid\r\n[grid]\r\n%1\r\nColCount=3\r\nRowCount=3\r\n"
                                 "[end]")
                      .arg(line)
                : QStringLiteral("QVSheet 1 profgrid\r\n[grid]\r\nDefaultColWidth=64\r\n"
                                 "DefaultRowHeight=24\r\nColCount=3\r\nRowCount=3\r\n%1\r\n[end]")
                      .arg(line);
        SheetModel m;
        QString error;
        ASSERT_TRUE(m.loadPropertyText(text, &error)) << c.line << ": " << error.toStdString();
        EXPECT_EQ(m.colWidth(0), c.col0) << c.line;
        EXPECT_EQ(m.colWidth(1), c.col1) << c.line;
        EXPECT_EQ(m.rowHeight(2), c.row2) << c.line;
        EXPECT_EQ(m.defaultColWidth(), c.defaultWidth) << c.line;
        EXPECT_EQ(m.defaultRowHeight(), c.defaultHeight) << c.line;
        // Saving and loading again must change nothing: the size written is the one already
        // brought within the limits, so a second pass finds nothing left to correct.
        SheetModel again; // and what is read is written back as it reads
        ASSERT_TRUE(again.loadPropertyText(m.propertyText()));
        EXPECT_EQ(again.propertyText(), m.propertyText());
    }
}

TEST(SheetPropertyText, LaterVersionsAndUnknownKeysAreRead)
{
    // This text differs from what the model writes in several ways at once: a higher version
    // number, other capitals in the format word, bare line feeds, unknown keys in the grid and in
    // a cell, an unknown section, and a line break after [end]. Further content after [end] would
    // be refused, as the damaged texts above show.
    SheetModel m;
    ASSERT_TRUE(m.loadPropertyText(QStringLiteral("QVSheet 7 ProfGrid\n[grid]\nColCount=2\nRowCount=2\nShiny=1\n"
                                                  "[extras]\nWhatever=1\n[cells]\nCell=1,1\nText=x\nGlow=3\n[end]\n")));
    EXPECT_EQ(m.displayText(1, 1), "x");
}

TEST(SheetPropertyText, RandomDamageNeverCrashesAndWhatLoadsIsStable)
{
    SheetModel source;
    fillRichSheet(source);
    const QString text = source.propertyText();
    // The fixed seed gives the same damage on each run, so a failure can be repeated. Adding or
    // reordering calls to the generator changes the rounds that follow.
    QRandomGenerator random(12345);
    int loaded = 0;
    for (int round = 0; round < 400; ++round) {
        QString damaged = text;
        // bounded(4) gives 0 to 3, so a round makes one to four edits, each working on the result
        // of the one before.
        const int edits = 1 + int(random.bounded(4));
        for (int e = 0; e < edits; ++e) {
            const int at = int(random.bounded(int(damaged.size())));
            switch (random.bounded(4)) {
            case 0: damaged.remove(at, int(random.bounded(20))); break;
            // The inserted character can be any code from 0 to 127, control characters and line
            // breaks included, whereas the overwriting case below stays within the printable range
            // 32 to 126.
            case 1: damaged.insert(at, QChar(char16_t(random.bounded(128)))); break;
            case 2: damaged[at] = QChar(char16_t(32 + random.bounded(95))); break;
            default: damaged.truncate(at); break;
            }
        }
        SheetModel m;
        // A refusal is a good outcome here. A text that does load is compared with its own second
        // writing and not with the damaged input, since the two may rightly differ, for example
        // where a size was brought within the limits.
        if (m.loadPropertyText(damaged)) {
            ++loaded;
            const QString again = m.propertyText();
            SheetModel n;
            ASSERT_TRUE(n.loadPropertyText(again));
            EXPECT_EQ(n.propertyText(), again);
        }
    }
    // At least one round must be refused. Were all 400 to load, the damage would not be reaching
    // anything the reader checks.
    EXPECT_LT(loaded, 400);
}

TEST(SheetModel, TypedInputKeepsWhatWasTyped)
{
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    // The formatter is a static setting shared by the models, not part of one grid. The lambda
    // asks for QLocale() on each call, so the shown texts follow when the German scope further
    // down takes over.
    SheetModel::setNumberFormatter(
        [](double value, const QString& code) { return FormatNumberWithCode(value, code, QLocale()); });
    // Removes the shared formatter however the test ends, so that it does not change what later
    // tests see as display text.
    const auto noFormatter = qScopeGuard([] { SheetModel::setNumberFormatter({}); });
    SheetModel m;
    // Row 0 is the header, which leaves rows 1 to 59. The cases fill column 1 from row 1 downward
    // and the sum below uses row 59, so a growing table must stay short of that row or this size
    // must grow with it.
    m.setSize(3, 60);
    // Case i lands in row i + 1, and several checks after the loop name rows 5 to 16 by number. A
    // case inserted among the first sixteen shifts those rows, so new ones are better added after
    // them, where rowOf finds the row from the input.
    const struct
    {
        QString input;
        SheetValue::Kind kind;
        QString shown;
        QString format; // the number format the cell gets
    } cases[] = {
        {"12.5", SheetValue::Kind::Number, "12.5", ""},
        {"-3", SheetValue::Kind::Number, "-3", ""},
        {"1000000", SheetValue::Kind::Number, "1000000", ""},
        {"007", SheetValue::Kind::Text, "007", ""},
        // Numbers written with kept decimals or thousands separators are
        // numbers, shown as they were written.
        {"1.50", SheetValue::Kind::Number, "1.50", "0.00"},
        {"1,000", SheetValue::Kind::Number, "1,000", "#,##0"},
        {"-1,234,567.890", SheetValue::Kind::Number, "-1,234,567.890", "#,##0.000"},
        {"0.10", SheetValue::Kind::Number, "0.10", "0.00"},
        {"15%", SheetValue::Kind::Number, "15%", "0%"},
        {"-1.10%", SheetValue::Kind::Number, "-1.10%", "0.00%"},
        {"%", SheetValue::Kind::Text, "%", ""},
        // Amounts with a currency symbol, and negative ones in brackets.
        {"12.50 €", SheetValue::Kind::Number, "12.50 €", "0.00 €"},
        {"€1,200", SheetValue::Kind::Number, "€1,200", "€#,##0"},
        {"-$ 3.5", SheetValue::Kind::Number, "-$ 3.5", "$ 0.0"},
        {"(300)", SheetValue::Kind::Number, "(300)", "0;(0)"},
        {"(1,234.50 €)", SheetValue::Kind::Number, "(1,234.50 €)", "#,##0.00 €;(#,##0.00 €)"},
        {"(-3)", SheetValue::Kind::Text, "(-3)", ""},
        {"()", SheetValue::Kind::Text, "()", ""},
        {"€", SheetValue::Kind::Text, "€", ""},
        {"12 € 50", SheetValue::Kind::Text, "12 € 50", ""},
        {"5%€", SheetValue::Kind::Text, "5%€", ""},
        {".5", SheetValue::Kind::Number, ".5", "#.0"},
        {".", SheetValue::Kind::Text, ".", ""},
        {"1.", SheetValue::Kind::Text, "1.", ""},
        {"1,00", SheetValue::Kind::Text, "1,00", ""},
        {"12,3456", SheetValue::Kind::Text, "12,3456", ""},
        {"1.2.0", SheetValue::Kind::Text, "1.2.0", ""},
        {"1234567890123.450", SheetValue::Kind::Text, "1234567890123.450", ""}, // beyond 15 digits
        {" 12", SheetValue::Kind::Text, " 12", ""},
        {"abc", SheetValue::Kind::Text, "abc", ""},
        {"", SheetValue::Kind::Empty, "", ""},
        {"=", SheetValue::Kind::Text, "=", ""},
        // The exponent form is a number, shown in the scientific form.
        {"1.5E3", SheetValue::Kind::Number, "1.50E+03", "0.00E+00"},
        {"2e-5", SheetValue::Kind::Number, "2.00E-05", "0.00E+00"},
        {"-6.02e+23", SheetValue::Kind::Number, "-6.02E+23", "0.00E+00"},
        {"1E+20", SheetValue::Kind::Number, "1E+20", ""}, // the plain form itself
        {"1e400", SheetValue::Kind::Text, "1e400", ""},
        {"e5", SheetValue::Kind::Text, "e5", ""},
        {"1e", SheetValue::Kind::Text, "1e", ""},
        {"1e+", SheetValue::Kind::Text, "1e+", ""},
        {"1.2.3e4", SheetValue::Kind::Text, "1.2.3e4", ""},
        {"1,000e3", SheetValue::Kind::Text, "1,000e3", ""},
        {"2e3x", SheetValue::Kind::Text, "2e3x", ""},
        {"1234567890123456e2", SheetValue::Kind::Text, "1234567890123456e2", ""}, // beyond 15 digits
        // A blank before the percent sign stays in the shown form.
        {"12 %", SheetValue::Kind::Number, "12 %", "0 %"},
        {"(2.5 %)", SheetValue::Kind::Number, "(2.5 %)", "0.0 %;(0.0 %)"},
        {"12  %", SheetValue::Kind::Text, "12  %", ""},
        {" %", SheetValue::Kind::Text, " %", ""},
        // Negative zero is zero and needs no format.
        {"-0", SheetValue::Kind::Number, "0", ""},
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        m.setCellInput(1, i + 1, c.input);
        EXPECT_EQ(m.cell(1, i + 1).value.kind, c.kind) << c.input.toStdString();
        EXPECT_EQ(m.displayText(1, i + 1), c.shown) << c.input.toStdString();
        EXPECT_EQ(m.cell(1, i + 1).numberFormat, c.format) << c.input.toStdString();
        // Without a number format the cell is edited as it is shown. Where typing brought a format
        // along, the shown and the edited text may differ, so only the display is checked.
        if (c.format.isEmpty()) {
            EXPECT_EQ(m.editText(1, i + 1), c.shown) << c.input.toStdString();
        }
    }
    EXPECT_EQ(m.cell(1, 5).value.number, 1.5);
    EXPECT_EQ(m.cell(1, 7).value.number, -1234567.89);
    EXPECT_EQ(m.cell(1, 9).value.number, 0.15);
    EXPECT_EQ(m.cell(1, 10).value.number, -0.011);
    EXPECT_EQ(m.cell(1, 14).value.number, -3.5);
    EXPECT_EQ(m.cell(1, 15).value.number, -300);
    EXPECT_EQ(m.cell(1, 16).value.number, -1234.5);
    // Finds the row of a case by its input, so the checks do not depend on the position in the
    // table. An input that is not there gives 0, the header row. The argument is read as Latin-1,
    // so an input with a euro sign in it would not be found.
    auto rowOf = [&](const char* input) {
        for (int i = 0; i < int(std::size(cases)); ++i) {
            if (cases[i].input == QLatin1String(input))
                return i + 1;
        }
        return 0;
    };
    EXPECT_EQ(m.cell(1, rowOf("1.5E3")).value.number, 1500);
    EXPECT_EQ(m.cell(1, rowOf("-6.02e+23")).value.number, -6.02e23);
    // Negative and positive zero compare equal, so an ordinary equality check would pass for both.
    // The sign bit tells them apart.
    EXPECT_FALSE(std::signbit(m.cell(1, rowOf("-0")).value.number));
    EXPECT_EQ(m.cell(1, rowOf("12 %")).value.number, 0.12);
    // The engine is declared after the model and is therefore destroyed first. That is why it is
    // taken out of the model again below, before the test goes on.
    StandardFormulaEngine engine;
    m.setFormulaEngine(&engine);
    // The two inputs stand in rows 33 and 34, so the formula becomes SUM(A33,A34): 1500 plus
    // 0.00002. Numbers typed with an exponent must take part in a sum like others. The result is
    // compared with a small tolerance because 0.00002 has no exact binary form.
    m.setCellFormula(2, 59, QStringLiteral("SUM(A%1,A%2)").arg(rowOf("1.5E3")).arg(rowOf("2e-5")));
    EXPECT_DOUBLE_EQ(m.cell(2, 59).value.number, 1500.00002);
    m.setFormulaEngine(nullptr);
    // A cell with a format of its own keeps it.
    m.updateCell(2, 1, [](SheetCell& cell) { cell.numberFormat = QStringLiteral("0.0 $"); });
    // In a cell without a format the same kind of input brings its own, as 1.50 gave 0.00 above.
    // Here 0.0 $ is already set and stays, so 2.50 is shown with one decimal.
    m.setCellInput(2, 1, QStringLiteral("2.50"));
    EXPECT_EQ(m.displayText(2, 1), "2.5 $");
    // The equals sign marks the input as a formula and is not stored; editText puts it back. A
    // lone equals sign, as in the table, is a text.
    m.setCellInput(1, 1, QStringLiteral("=A2*2"));
    EXPECT_EQ(m.cell(1, 1).formula, "A2*2");
    EXPECT_EQ(m.editText(1, 1), "=A2*2");

    // Takes over from the English scope, which is still alive, and gives way to it again at the
    // end of the test. From here the comma is the decimal sign and the point groups thousands, so
    // 1.234,50 is read as 1234.5.
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    m.setCellInput(2, 2, QStringLiteral("1,5"));
    EXPECT_TRUE(m.cell(2, 2).value.isNumber());
    EXPECT_EQ(m.cell(2, 2).value.number, 1.5);
    m.setCellInput(2, 3, QStringLiteral("1.234,50"));
    EXPECT_EQ(m.cell(2, 3).value.number, 1234.5);
    EXPECT_EQ(m.displayText(2, 3), "1.234,50");
    m.setCellInput(2, 4, QStringLiteral("1,5E3"));
    EXPECT_EQ(m.cell(2, 4).value.number, 1500);
    EXPECT_EQ(m.displayText(2, 4), "1,50E+03");
    m.setCellInput(2, 5, QStringLiteral("12,5 %"));
    EXPECT_EQ(m.cell(2, 5).value.number, 0.125);
    EXPECT_EQ(m.displayText(2, 5), "12,5 %");
    // The property text is the same whatever the locale.
    EXPECT_TRUE(m.propertyText().contains(QStringLiteral("Number=1.5")));
}

TEST(SheetModel, RowAndColumnEditsMoveCellsSizesAndMergedAreas)
{
    SheetModel m;
    m.setSize(5, 6);
    m.setCellText(1, 2, QStringLiteral("r2"));
    m.setCellText(3, 1, QStringLiteral("c3"));
    m.setRowHeight(2, 40);
    m.setColWidth(3, 90);
    ASSERT_TRUE(m.mergeCells({2, 2, 3, 3}));

    // Rows 2 to 3 are merged and the new row comes in at index 3, between them, so the area
    // becomes rows 2 to 4. The text in row 2 stays where it is.
    ASSERT_TRUE(m.insertRow(3)); // inside the merged area: it grows
    EXPECT_EQ(m.rowCount(), 7);
    EXPECT_EQ(m.mergeAreas()[0], (SheetRect{2, 2, 3, 4}));
    ASSERT_TRUE(m.insertRow(1)); // above everything: all move down
    EXPECT_EQ(m.displayText(1, 3), "r2");
    EXPECT_EQ(m.rowHeight(3), 40);
    EXPECT_EQ(m.mergeAreas()[0], (SheetRect{2, 3, 3, 5}));

    // The text c3 began at column 3, row 1. The row inserted at 1 moved it to row 2, and this
    // column moves it to 4,2. The width of 90 moves with its column from 3 to 4.
    ASSERT_TRUE(m.insertCol(1));
    EXPECT_EQ(m.displayText(4, 2), "c3");
    EXPECT_EQ(m.colWidth(4), 90);
    EXPECT_EQ(m.mergeAreas()[0], (SheetRect{3, 3, 4, 5}));

    ASSERT_TRUE(m.deleteCol(3)); // shrinks the area to one column
    EXPECT_EQ(m.mergeAreas()[0], (SheetRect{3, 3, 3, 5}));
    // The area covers rows 3 to 5 of one column. Deleting row 4 twice leaves rows 3 to 4 and then
    // row 3 alone, and an area of a single cell is dropped.
    ASSERT_TRUE(m.deleteRow(4));
    ASSERT_TRUE(m.deleteRow(4));
    EXPECT_TRUE(m.mergeAreas().empty()); // one cell left: no area
    EXPECT_EQ(m.displayText(2, 3), "r2");

    // Row 0 is the header: nothing can be inserted before it and it cannot be deleted. colCount()
    // is one past the last column, which is valid as a place to insert but not as a column to
    // delete.
    EXPECT_FALSE(m.insertRow(0));
    EXPECT_FALSE(m.deleteRow(0));
    EXPECT_FALSE(m.deleteCol(m.colCount()));
    EXPECT_TRUE(m.insertRow(m.rowCount())); // appending is allowed

    SheetModel big;
    big.setSize(kSheetMaxCols, 2);
    EXPECT_FALSE(big.insertCol(1));
    // The return value tells that the request was not met in full, not that nothing happened: the
    // size is still set to the limits, and the row count rises from 2 to the maximum.
    EXPECT_FALSE(big.setSize(kSheetMaxCols + 5, kSheetMaxRows + 5));
    EXPECT_EQ(big.colCount(), kSheetMaxCols);
    EXPECT_EQ(big.rowCount(), kSheetMaxRows);
}

TEST(SheetModel, MergeJoinsTextsAndSplitKeepsThem)
{
    SheetModel m;
    m.setSize(4, 4);
    m.setCellText(1, 1, QStringLiteral("a"));
    m.setCellText(2, 1, QStringLiteral("b"));
    m.setCellText(2, 2, QStringLiteral("d"));
    m.setCellValue(1, 2, SheetValue::fromNumber(3));
    // The shown texts are joined row by row, with a separator between columns and a line break
    // between rows. The number 3 enters as its text. The result goes into the top-left cell and
    // the others are emptied, so no content exists twice.
    ASSERT_TRUE(m.mergeCells({1, 1, 2, 2}));
    EXPECT_EQ(m.displayText(1, 1), "a --- b\r\n3 --- d");
    EXPECT_TRUE(m.cell(2, 1).value.isEmpty());
    EXPECT_TRUE(m.cell(2, 2).value.isEmpty());

    // A rectangle touching an area takes it in.
    ASSERT_TRUE(m.mergeCells({2, 2, 3, 3}));
    ASSERT_EQ(m.mergeAreas().size(), 1u);
    EXPECT_EQ(m.mergeAreas()[0], (SheetRect{1, 1, 3, 3}));
    EXPECT_EQ(m.displayText(1, 1), "a --- b\r\n3 --- d"); // only the top-left had text

    EXPECT_FALSE(m.mergeCells({0, 0, 1, 1}));
    // Any cell of an area will do for splitting it, here one in its middle. The second call finds
    // no area and returns false. Splitting does not hand the joined text back to the cells it came
    // from.
    EXPECT_TRUE(m.splitCells(2, 2));
    EXPECT_FALSE(m.splitCells(2, 2));
    EXPECT_FALSE(m.mergeCells({1, 1, 1, 1}));
    EXPECT_EQ(m.displayText(1, 1), "a --- b\r\n3 --- d");
}

TEST(SheetModel, SortPutsNumbersBeforeTextsAndEmptyCellsLast)
{
    SheetModel m;
    m.setSize(3, 7);
    // The inputs go to rows 1 to 6, and column 2 records the original position, which shows later
    // whether whole rows were moved.
    const QStringList inputs = {"pear", "10", "", "Apple", "2", "banana"};
    for (int r = 0; r < inputs.size(); ++r) {
        m.setCellInput(1, r + 1, inputs[r]);
        m.setCellText(2, r + 1, QString::number(r));
    }
    m.setRowHeight(1, 33);
    ASSERT_TRUE(m.sortRows(1, true));
    QStringList order;
    for (int r = 1; r < 7; ++r)
        order << m.displayText(1, r);
    EXPECT_EQ(order, (QStringList{"2", "10", "Apple", "banana", "pear", ""}));
    // The row of pear was first, with position 0 and a height of 33. It is now in row 5, and both
    // came along.
    EXPECT_EQ(m.displayText(2, 5), "0"); // the rest of the row moves with it
    EXPECT_EQ(m.rowHeight(5), 33);
    // Turning the order round does not bring the empty cell to the front; it stays last in both
    // directions.
    ASSERT_TRUE(m.sortRows(1, false));
    EXPECT_EQ(m.displayText(1, 1), "pear");
    EXPECT_EQ(m.displayText(1, 6), "");

    // The area lies in column 2 while the sort looks at column 1. It still prevents the sort,
    // because whole rows move and the area would be torn apart.
    m.mergeCells({2, 1, 2, 2});
    EXPECT_FALSE(m.sortRows(1, true));
}

TEST(SheetModel, FindAndReplace)
{
    SheetModel m;
    m.setSize(3, 4);
    m.setCellText(1, 1, QStringLiteral("The cat"));
    m.setCellText(2, 2, QStringLiteral("concatenate"));
    m.setCellText(1, 3, QStringLiteral("CAT food"));
    m.setCellFormula(2, 3, QStringLiteral("cat"));

    int c = 1, r = 1;
    // The column and row are both the start and the result, so repeated calls walk from match to
    // match. The last argument lets the start cell itself count, which is why The cat is found at
    // 1,1; without it the next call goes on behind that cell.
    ASSERT_TRUE(m.findText("cat", {}, c, r, true));
    EXPECT_EQ(std::pair(c, r), std::pair(1, 1));
    ASSERT_TRUE(m.findText("cat", {}, c, r));
    EXPECT_EQ(std::pair(c, r), std::pair(2, 2));
    SheetFindOptions whole;
    whole.wholeWord = true;
    ASSERT_TRUE(m.findText("cat", whole, c, r));
    EXPECT_EQ(std::pair(c, r), std::pair(1, 3));
    SheetFindOptions exact;
    exact.matchCase = true;
    c = 1;
    r = 1;
    // The search for CAT may succeed further down, in CAT food at row 3. What must not happen is a
    // match in row 1, where the word is in small letters.
    EXPECT_FALSE(m.findText("CAT", exact, c, r) && r == 1);
    SheetFindOptions up;
    up.down = false;
    c = 1;
    r = 3;
    ASSERT_TRUE(m.findText("cat", up, c, r));
    EXPECT_EQ(std::pair(c, r), std::pair(2, 2));

    // Replacing follows the same options as searching: concatenate holds cat but not as a whole
    // word, so nothing is replaced. The return value is the number of replacements.
    EXPECT_EQ(m.replaceInCell(2, 2, "cat", "dog", whole), 0);
    EXPECT_EQ(m.replaceInCell(2, 2, "cat", "dog", {}), 1);
    EXPECT_EQ(m.displayText(2, 2), "condogenate");
    EXPECT_EQ(m.replaceInCell(2, 3, "cat", "dog", {}), 0); // formulas are not edited
    EXPECT_EQ(m.cell(2, 3).formula, "cat");
}

TEST(SheetModel, FindAndReplaceMatchLettersStoredWithCombiningMarks)
{
    // Cells from other programs may store a letter as a base letter and a
    // combining mark; the search compares letters, never splits one.
    SheetModel m;
    m.setSize(3, 4);
    m.setCellText(1, 1, QStringLiteral("Herr Mu\u0308ller"));
    m.setCellText(2, 1, QStringLiteral("M\u00fcller & Mu\u0308llerin"));
    m.setCellText(1, 2, QStringLiteral("cafe\u0301 und cafe"));
    m.setCellText(2, 2, QStringLiteral("Sko\u0308rd"));
    // The cells are listed in the order they are found, row by row. Cafe as a whole word matches
    // cell 1,2 only through its last word, because the e of the first one carries an accent.
    const struct
    {
        const char* name;
        QString text;
        bool wholeWord;
        std::vector<std::pair<int, int>> cells; // found downward from the start
    } cases[] = {
        {"composed finds decomposed", QStringLiteral("m\u00fcller"), false, {{1, 1}, {2, 1}}},
        {"decomposed finds composed", QStringLiteral("MU\u0308LLER"), false, {{1, 1}, {2, 1}}},
        {"whole words", QStringLiteral("m\u00fcller"), true, {{1, 1}, {2, 1}}},
        {"no base letter without its mark", QStringLiteral("Mu"), false, {}},
        {"the letter before a mark ends no word", QStringLiteral("cafe"), true, {{1, 2}}},
        {"composed in the middle", QStringLiteral("k\u00f6r"), false, {{2, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SheetFindOptions options;
        options.wholeWord = c.wholeWord;
        std::vector<std::pair<int, int>> found;
        int col = 0, row = 0;
        // Starts from 0,0 and feeds each match back in as the next start. The limit of 5, more
        // than any case expects, ends the loop if a search keeps returning the same cells.
        while (found.size() < 5 && m.findText(c.text, options, col, row))
            found.emplace_back(col, row);
        EXPECT_EQ(found, c.cells);
    }
    // Replacing takes whole letters with their marks.
    SheetFindOptions whole;
    whole.wholeWord = true;
    // With whole words, Müller is replaced and the longer Müllerin is left. The next call drops
    // that option and, with a composed capital Ü, finds the decomposed small one inside it.
    EXPECT_EQ(m.replaceInCell(2, 1, QStringLiteral("m\u00fcller"), QStringLiteral("Meier"), whole), 1);
    EXPECT_EQ(m.displayText(2, 1), QStringLiteral("Meier & Mu\u0308llerin"));
    EXPECT_EQ(m.replaceInCell(2, 1, QStringLiteral("M\u00dcLLER"), QStringLiteral("Meier"), {}), 1);
    EXPECT_EQ(m.displayText(2, 1), QStringLiteral("Meier & Meierin"));
    EXPECT_EQ(m.replaceInCell(1, 2, QStringLiteral("cafe"), QStringLiteral("tea"), {}), 1);
    EXPECT_EQ(m.displayText(1, 2), QStringLiteral("cafe\u0301 und tea"));
}

TEST(SheetModel, FindPassesOverCellsHiddenUnderAMergedArea)
{
    SheetModel m;
    m.setSize(5, 5);
    ASSERT_TRUE(m.mergeCells({2, 1, 3, 2}));
    // A paste over the merged area fills the cells hidden under it too.
    ASSERT_TRUE(m.pasteTabText(1, 1, QStringLiteral("x1\tx2\tx3\ny1\ty2\ty3\nz1\ty4\tz3")));
    // Makes sure that y2 really is stored under the merged area. If the paste had skipped the
    // hidden cells, the searches below would pass without testing anything.
    ASSERT_EQ(m.displayText(2, 2), QStringLiteral("y2"));
    // The area covers columns 2 to 3 and rows 1 to 2 and shows its top-left cell, x2. So y2, y3
    // and x3 are stored but hidden, and only y1, y4, x1 and x2 may be found. From 0,0 an upward
    // search begins at the end of the grid.
    const struct
    {
        const char* name;
        QString text;
        bool down;
        std::vector<std::pair<int, int>> cells;
    } cases[] = {
        {"downward", QStringLiteral("y"), true, {{1, 2}, {2, 3}}},
        {"upward", QStringLiteral("y"), false, {{2, 3}, {1, 2}}},
        {"the area's own cell", QStringLiteral("x"), true, {{1, 1}, {2, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SheetFindOptions options;
        options.down = c.down;
        std::vector<std::pair<int, int>> found;
        int col = 0, row = 0;
        while (found.size() < 5 && m.findText(c.text, options, col, row))
            found.emplace_back(col, row);
        EXPECT_EQ(found, c.cells);
    }
}

TEST(SheetModel, TabTextRoundTripAndPasteLimits)
{
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    SheetModel m;
    m.setSize(4, 3);
    m.setCellText(1, 1, QStringLiteral("plain"));
    m.setCellText(2, 1, QStringLiteral("two\r\nlines"));
    m.setCellText(3, 1, QStringLiteral("say \"hi\"\tnow"));
    m.setCellValue(1, 2, SheetValue::fromNumber(4.5));
    m.setCellText(2, 2, QStringLiteral("15\" screen, \"best\""));
    m.setCellText(3, 2, QStringLiteral("\"quoted\" first"));
    const QString tab = m.rectToTabText({1, 1, 3, 2});
    // Only what must be quoted to read back as one field is quoted.
    EXPECT_EQ(tab, "plain\t\"two\r\nlines\"\t\"say \"\"hi\"\"\tnow\"\r\n"
                   "4.5\t15\" screen, \"best\"\t\"\"\"quoted\"\" first\"");

    SheetModel n;
    n.setSize(2, 2);
    // The line break at the end closes the second line and does not begin a third, so the grid
    // grows to 3 rows: the header and two of text.
    ASSERT_TRUE(n.pasteTabText(1, 1, tab + QStringLiteral("\r\n")));
    EXPECT_EQ(n.colCount(), 4); // grown to take the text
    EXPECT_EQ(n.rowCount(), 3);
    EXPECT_EQ(n.rectToTabText({1, 1, 3, 2}), tab);
    EXPECT_TRUE(n.cell(1, 2).value.isNumber());

    const QString before = n.propertyText();
    // As many tabs as there may be columns separate one field more than that. The paste is refused
    // as a whole, as is one that starts in the header, and the comparison below shows that the
    // grid was not partly filled.
    EXPECT_FALSE(n.pasteTabText(1, 1, QString(kSheetMaxCols, QLatin1Char('\t'))));
    EXPECT_FALSE(n.pasteTabText(0, 0, QStringLiteral("x")));
    EXPECT_EQ(n.propertyText(), before);
}

// Text copied from other spreadsheets quotes a cell only when it holds a
// tab or a line break; a cell that merely begins with a quote comes
// unquoted and keeps its quotes, and an opening quote alone takes no
// further cells into its own.
TEST(SheetModel, PastedCellsBeginningWithAQuoteKeepTheirTextAndPlace)
{
    // An opening quote counts as quoting only if its closing quote is followed by a tab, a line
    // break or the end of the text. In the third case the lone quote finds no such partner, and
    // the quote after x is followed by y, so both lines keep their quotes and their two cells.
    const struct
    {
        const char* text;
        std::vector<std::vector<QString>> cells;
    } cases[] = {
        {"\"Hello\" she said\tnext", {{"\"Hello\" she said", "next"}}},
        {"\"abc\tdef\nghi\tjkl", {{"\"abc", "def"}, {"ghi", "jkl"}}},
        {"\"\tb\r\n\"x\"y\tz", {{"\"", "b"}, {"\"x\"y", "z"}}},
        {"5\" disk\t\"12\" pipe", {{"5\" disk", "\"12\" pipe"}}},
        // Quoted as spreadsheets quote: the quotes go, doubled ones stay single.
        {"\"two\nlines\"\t\"say \"\"hi\"\"\"\r\n\"\"\tend", {{"two\nlines", "say \"hi\""}, {"", "end"}}},
        {"\"a\tb\"", {{"a\tb"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SheetModel m;
        m.setSize(2, 2);
        ASSERT_TRUE(m.pasteTabText(1, 1, QString::fromUtf8(c.text)));
        // The header row is not part of the pasted text, hence the minus one. A quote that
        // swallowed the following lines would leave fewer rows than expected.
        EXPECT_EQ(m.rowCount() - 1, int(c.cells.size()));
        for (size_t r = 0; r < c.cells.size(); ++r) {
            for (size_t k = 0; k < c.cells[r].size(); ++k)
                EXPECT_EQ(m.editText(int(k) + 1, int(r) + 1), c.cells[r][k]) << "row " << r << " col " << k;
        }
    }
}

TEST(SheetModel, FormulaEngineHookSeesChangesAndStructureEdits)
{
    // A stand-in engine: a formula's value is its length; it records edits.
    struct LengthEngine : SheetFormulaEngine
    {
        int runs = 0;
        std::vector<SheetStructureEdit::Kind> edits;
        // Walks the cells below and right of the headers and stores its results with
        // setComputedValue, which leaves the formula in place, so that the cell holds both.
        void recalculate(SheetModel& sheet) override
        {
            ++runs;
            for (int r = 1; r < sheet.rowCount(); ++r) {
                for (int c = 1; c < sheet.colCount(); ++c) {
                    if (sheet.cell(c, r).hasFormula())
                        sheet.setComputedValue(c, r, SheetValue::fromNumber(sheet.cell(c, r).formula.size()));
                }
            }
        }
        void adjustReferences(SheetModel&, const SheetStructureEdit& edit) override { edits.push_back(edit.kind); }
    } engine;

    SheetModel m;
    m.setSize(3, 3);
    m.setFormulaEngine(&engine);
    m.setCellInput(1, 1, QStringLiteral("=A2+B2"));
    // The stored formula is A2+B2, without the equals sign, and that is five characters long.
    EXPECT_EQ(m.displayText(1, 1), "5");
    EXPECT_EQ(m.editText(1, 1), "=A2+B2");
    // Between beginUpdate and endUpdate the changes are collected. The counter is read inside the
    // batch, so the two texts may not start a run until the batch is closed.
    m.beginUpdate();
    const int before = engine.runs;
    m.setCellText(2, 2, QStringLiteral("x"));
    m.setCellText(2, 1, QStringLiteral("y"));
    EXPECT_EQ(engine.runs, before);
    m.endUpdate();
    EXPECT_EQ(engine.runs, before + 1); // one run per batch
    // The engine is told of both edits, in their order. It only notes them and rewrites no
    // references, which is why the formula still reads A2+B2 afterwards and its value is still 5.
    m.insertRow(1);
    m.deleteCol(2);
    EXPECT_EQ(engine.edits, (std::vector{SheetStructureEdit::Kind::InsertRow, SheetStructureEdit::Kind::DeleteCol}));
    // The computed value is kept in the property text.
    EXPECT_TRUE(m.propertyText().contains(QStringLiteral("Number=5\r\nFormula=A2+B2")));
    m.setFormulaEngine(nullptr);
}

TEST(SheetModel, CellNames)
{
    EXPECT_EQ(SheetModel::columnName(1), "A");
    // Column names count from 1 and have no sign for zero: 26 is Z and 27 is AA. One and two
    // letters cover 26 + 676 = 702 columns, so 703 is the first with three.
    EXPECT_EQ(SheetModel::columnName(26), "Z");
    EXPECT_EQ(SheetModel::columnName(27), "AA");
    EXPECT_EQ(SheetModel::columnName(703), "AAA");
    EXPECT_EQ(SheetModel::cellName(2, 10), "B10");
    int c = 0, r = 0;
    ASSERT_TRUE(SheetModel::parseCellName("ab12", c, r));
    // Small letters are accepted: a is 1 and b is 2, so ab gives 1 * 26 + 2 = 28.
    EXPECT_EQ(std::pair(c, r), std::pair(28, 12));
    for (const char* bad : {"", "A", "12", "A0", "A-1", "A1B", "ZZZZ1"})
        EXPECT_FALSE(SheetModel::parseCellName(bad, c, r)) << bad;
}

TEST(SheetPropertyText, LoadingFromTheCurrentTextReadsOnlyWhatDiffers)
{
    // Pairs of grids: the second reached from the first by one edit. Loading
    // either text from the other's state must give exactly that text.
    auto base = [](SheetModel& m) {
        m.setSize(6, 14);
        for (int r = 1; r <= 12; ++r) {
            m.setCellText(1, r, QStringLiteral("Row %1").arg(r));
            m.setCellValue(2, r, SheetValue::fromNumber(r * 1.5));
        }
        m.setCellFormula(3, 1, QStringLiteral("SUM(B1:B12)"));
    };
    // The order matters: the first eight edits touch cells alone and the last three change the
    // grid part. Between them they change the first and last cells, add cells before and after the
    // others, remove cells, and shorten a text to the beginning of its old value.
    const std::function<void(SheetModel&)> edits[] = {
        [](SheetModel& m) { m.setCellText(1, 1, QStringLiteral("first changed")); },
        [](SheetModel& m) { m.setCellText(1, 12, QStringLiteral("last changed")); },
        [](SheetModel& m) { m.setCellText(4, 13, QStringLiteral("a cell after all others")); },
        [](SheetModel& m) { m.setCellText(5, 0, QStringLiteral("a header cell before all others")); },
        [](SheetModel& m) { m.clearContents({1, 5, 2, 7}); },                            // cells removed
        [](SheetModel& m) { m.setCellText(1, 10, QStringLiteral("Row 1")); },            // "Row 10" -> "Row 1"
        [](SheetModel& m) { m.setCellValue(2, 3, SheetValue::fromNumber(100)); },         // the sum follows
        [](SheetModel& m) { m.updateCell(2, 4, [](SheetCell& c) { c.font.style = SheetBold; }); },
        // Edits of the grid part: the whole text is read.
        [](SheetModel& m) { m.setColWidth(2, 99); },
        [](SheetModel& m) { m.mergeCells({4, 2, 5, 3}); },
        [](SheetModel& m) { m.insertRow(3); },
    };
    // Must equal the number of cell edits at the head of the list. The check of exact below
    // compares the index with it, so a new cell edit belongs before the width edit and raises this
    // number.
    constexpr int kCellEdits = 8;
    int n = 0;
    for (const auto& edit : edits) {
        SheetModel before;
        base(before);
        SheetModel after;
        base(after);
        edit(after);
        const QString a = before.propertyText();
        const QString b = after.propertyText();
        ASSERT_NE(a, b) << n;
        // Going back as well as forward makes one edit serve as two: where the way forward adds a
        // cell, the way back has to remove it.
        for (const bool forward : {true, false}) {
            SheetModel m;
            base(m);
            if (!forward)
                edit(m);
            const QString& target = forward ? b : a;
            QSignalSpy changed(&m, &SheetModel::cellsChanged);
            QSignalSpy reset(&m, &SheetModel::structureChanged);
            bool exact = false;
            // The second argument is the text of the state the grid is in now, matching the model
            // built just above; the difference between the two texts is taken as what has to
            // change. The flag reports whether the short way was taken.
            ASSERT_TRUE(m.loadPropertyTextFrom(target, forward ? a : b, &exact)) << n;
            EXPECT_EQ(m.propertyText(), target) << n << " " << forward;
            EXPECT_TRUE(changed.count() + reset.count() > 0) << n; // views hear of it
            // Edits of cells alone take the short way, which knows its result.
            EXPECT_EQ(exact, n < kCellEdits) << n << " " << forward;
        }
        ++n;
    }
    // A text that cannot be read leaves the grid alone.
    SheetModel m;
    base(m);
    const QString a = m.propertyText();
    QString damaged = a;
    // The value 3 stands in row 2, as 2 * 1.5, and in no other row, so just one cell is damaged.
    // The check after it makes sure the replacement found something.
    damaged.replace(QStringLiteral("Number=3\r\n"), QStringLiteral("Number=x\r\n"));
    ASSERT_NE(damaged, a);
    EXPECT_FALSE(m.loadPropertyTextFrom(damaged, a));
    EXPECT_EQ(m.propertyText(), a);
}
