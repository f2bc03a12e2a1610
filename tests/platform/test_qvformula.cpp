// The formula language: operators, functions and their value rules over a
// grid, error values, cycles, reference adjustment and BIFF8 tokens.
#include <QElapsedTimer>
#include <QLocale>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "qvformula.h"
#include "qvformula_p.h"
#include "testsupport.h"

namespace {

class FormulaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        sheet.setFormulaEngine(&engine);
        sheet.setSize(6, 8); // A..E, rows 1..7
        // A1..A4: 1, 2, 3, text; B1: 10; C1 empty.
        sheet.setCellValue(1, 1, SheetValue::fromNumber(1));
        sheet.setCellValue(1, 2, SheetValue::fromNumber(2));
        sheet.setCellValue(1, 3, SheetValue::fromNumber(3));
        sheet.setCellText(1, 4, QStringLiteral("word"));
        sheet.setCellValue(2, 1, SheetValue::fromNumber(10));
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    QString eval(const QString& formula)
    {
        sheet.setCellFormula(5, 7, formula);
        return sheet.displayText(5, 7);
    }

    StandardFormulaEngine engine;
    SheetModel sheet;
};

// A source that counts the cells read and, when asked to, keeps what the
// engine keeps of large ranges: the same cells read both ways must give the
// same results.
class CountingSource : public qvformula::CellSource
{
public:
    explicit CountingSource(bool keep) : keep_(keep) {}
    qvformula::RangeSummaries* rangeSummaries() const override { return keep_ ? &kept_ : nullptr; }
    mutable qint64 reads = 0;

private:
    bool keep_;
    mutable qvformula::RangeSummaries kept_;
};

QString evaluateIn(const qvformula::CellSource& source, const QString& formula)
{
    return qvformula::Evaluate(qvformula::Parse(formula, qvformula::Syntax::File()), source).toText();
}

} // namespace

TEST_F(FormulaTest, EvaluatesFunctionsOperatorsAndErrors)
{
    const struct
    {
        const char* formula;
        const char* shown;
    } cases[] = {
        {"SUM(A1:A4)", "6"},          // texts in a range are passed over
        {"sum(a1:a3)", "6"},          // any letter case
        {"AVERAGE(A1:A3)", "2"},
        {"COUNT(A1:A5)", "3"},        // numbers only
        {"MAX(A1:A3;B1)", "10"},      // ";" between arguments
        {"MIN(A1:A3,B1)", "1"},       // "," too when it is no decimal separator
        {"SUM(A1:A3)*2+B1/4", "14.5"},
        {"-A2^2", "4"},
        {"(A1+A2)*3", "9"},
        {"B1", "10"},
        {"C1", "0"},                  // an empty cell counts as 0
        {"SUM($A$1:A$3)", "6"},
        {"SUM(A3:A1)", "6"},          // corners in any order
        {"MAX(C1:C5)", "0"},
        {"1.5e2", "150"},
        {"AVERAGE(C1:C3)", "#DIV/0!"},
        {"A1/0", "#DIV/0!"},
        {"A4+1", "#VALUE!"},
        {"MEDIAN(A1:A3)", "#NAME?"},  // unknown function
        {"SUM(A1:A3", "#NAME?"},      // no formula
        {"hello", "#NAME?"},
        {"Z99", "#REF!"},             // outside the grid
        {"SUM(A1:A99)", "#REF!"},
        {"10^400", "#NUM!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(QString::fromLatin1(c.formula)), QString::fromLatin1(c.shown)) << c.formula;
}

TEST_F(FormulaTest, UnknownFormulaKeepsItsTextAndErrorsPropagate)
{
    sheet.setCellFormula(3, 1, QStringLiteral("FOO(A1)"));
    EXPECT_EQ(sheet.cell(3, 1).formula, "FOO(A1)");
    EXPECT_EQ(sheet.displayText(3, 1), "#NAME?");
    EXPECT_EQ(eval(QStringLiteral("SUM(C1:C2)")), "#NAME?");
    EXPECT_EQ(eval(QStringLiteral("COUNT(C1:C2)")), "0"); // COUNT passes errors over
}

TEST_F(FormulaTest, ChainsFollowChangesAndCyclesAreFound)
{
    sheet.setCellFormula(3, 1, QStringLiteral("A1+1"));
    sheet.setCellFormula(3, 2, QStringLiteral("C1*2"));
    sheet.setCellFormula(3, 3, QStringLiteral("SUM(C1:C2)"));
    EXPECT_EQ(sheet.displayText(3, 3), "6");
    sheet.setCellValue(1, 1, SheetValue::fromNumber(4));
    EXPECT_EQ(sheet.displayText(3, 3), "15");

    // A cycle through three cells, a cell behind it and a self reference.
    sheet.setCellFormula(4, 1, QStringLiteral("D2"));
    sheet.setCellFormula(4, 2, QStringLiteral("D3+1"));
    sheet.setCellFormula(4, 3, QStringLiteral("SUM(D1:D1)"));
    sheet.setCellFormula(4, 4, QStringLiteral("D1*2"));
    sheet.setCellFormula(5, 1, QStringLiteral("E1"));
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(sheet.displayText(4, r), "#CYCLE!") << r;
    EXPECT_EQ(sheet.displayText(5, 1), "#CYCLE!");
    EXPECT_EQ(sheet.displayText(3, 3), "15"); // cells outside the cycle still compute
    // Breaking the cycle heals every cell on it.
    sheet.setCellValue(4, 3, SheetValue::fromNumber(1));
    EXPECT_EQ(sheet.displayText(4, 1), "2");
    EXPECT_EQ(sheet.displayText(4, 4), "4");
}

// A grid with numbers, texts, an empty cell, a text that reads as a number,
// a logical and an error result of formula cells, and a date.
class FormulaLanguageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        sheet.setFormulaEngine(&engine);
        sheet.setSize(8, 10); // A..G, rows 1..9
        sheet.beginUpdate();
        const char* texts[][3] = {
            // A        B          C
            {"1", "10", "apple pie"},
            {"2", "-2.5", "  two   words  "},
            {"3", "=1<2", "banana"},
            {"word", "=1/0", "45658"}, // C4: 1 January 2025
            {"", "", "x"},
            {"'5", "Apple", "0.5"},
        };
        for (int r = 0; r < 6; ++r) {
            for (int c = 0; c < 3; ++c) {
                const QString t = QString::fromUtf8(texts[r][c]);
                if (t.startsWith(QLatin1Char('\'')))
                    sheet.setCellText(c + 1, r + 1, t.mid(1)); // a text that reads as a number
                else if (!t.isEmpty())
                    sheet.setCellInput(c + 1, r + 1, t);
            }
        }
        sheet.endUpdate();
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    QString eval(const QString& formula)
    {
        sheet.setCellFormula(7, 9, formula);
        return sheet.displayText(7, 9);
    }

    StandardFormulaEngine engine;
    SheetModel sheet;
};

TEST_F(FormulaLanguageTest, OperatorsFunctionsAndValueRules)
{
    const struct
    {
        const char* formula;
        const char* shown;
    } cases[] = {
        // Operators and their precedence.
        {"1+2*3", "7"},
        {"2^3^2", "64"},
        {"-2^2", "4"},
        {"2*-3", "-6"},
        {"50%", "0.5"},
        {"A1+A2%", "1.02"},
        {"1+1=2", "TRUE"},
        {"A1<>A2", "TRUE"},
        {"A2>=2", "TRUE"},
        {"A1>A2", "FALSE"},
        {"\"a\"=\"A\"", "TRUE"}, // texts compare without regard to case
        {"\"b\">\"a\"", "TRUE"},
        {"9<\"a\"", "TRUE"}, // numbers before texts
        {"A5=0", "TRUE"},    // an empty cell is 0 ...
        {"A5=\"\"", "TRUE"}, // ... and ""
        {"1+2&\"x\"", "3x"}, // joining binds looser than +
        {"\"a\"&A1&TRUE&A5", "a1TRUE"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"TRUE+1", "2"},
        {"A6*2", "10"}, // a text that reads as a number
        {"A4+1", "#VALUE!"},
        {"B4+1", "#DIV/0!"}, // an error passes on
        {"$A$1+A$2+$A3", "6"},
        {"A1:A3", "#VALUE!"}, // a range outside a function
        {"+C1", "apple pie"}, // a leading plus leaves any value as it is
        {"+A6", "5"},
        // Numbers compare in the digits they show.
        {"0.1+0.2=0.3", "TRUE"},
        {"0.1+0.2>0.3", "FALSE"},
        {"IF(C6-0.1*3=0.2;\"yes\";\"no\")", "yes"},
        {"COUNTIF(C6;0.1*7+0.5-0.7)", "1"},
        {"1=1.000001", "FALSE"},
        // Exact numbers: at most 15 significant digits.
        {"0.1+0.2", "0.3"},
        // Numbers that agree in the shown digits cancel to 0, so a balance
        // that adds up is 0 and equals 0.
        {"0.1+0.2-0.3", "0"},
        {"0.3-0.1-0.2", "0"},
        {"C6/5*3-0.3", "0"}, // 0.5/5*3 is 0.30000000000000004
        {"0.1+0.2+(-0.3)", "0"},
        {"IF(0.1+0.2-0.3=0;\"balanced\";\"check\")", "balanced"},
        {"1+1E-15-1", "0"},
        {"1E-20-1.1E-20", "-1E-21"}, // small numbers that differ stay apart
        {"1234567.89-1234567.88", "0.0100000000093132"},
        {"SUM(0.1;0.2;-0.3)", "0"}, // the sum gives what A1+A2+A3 gives
        {"1/3", "0.333333333333333"},
        {"1/3*3", "1"},
        {"-1/7", "-0.142857142857143"},
        {"123456789012345678", "1.23456789012346E+17"},
        {"100000*100000*100000", "1E+15"},
        {"0.000000000123", "1.23E-10"},
        // Whole columns and rows.
        {"SUM(A:A)", "6"},
        {"SUM(2:2)", "-0.5"},
        {"COUNT(B:B)", "2"}, // the logical and the error result are no numbers
        // Logical functions.
        {"IF(A1>0;\"pos\";\"neg\")", "pos"},
        {"IF(A1>5;\"big\")", "FALSE"},
        {"IF(A5;1;2)", "2"},
        {"IF(A4;1;2)", "#VALUE!"},
        {"IF(TRUE;1;B4)", "1"}, // the branch not taken is not computed
        {"IF(B4;1;2)", "#DIV/0!"},
        {"IFERROR(B4;\"none\")", "none"},
        {"IFERROR(A1;\"none\")", "1"},
        {"AND(A1>0;B3)", "TRUE"}, // B3 holds the logical result of a formula
        {"AND(A1:A4)", "TRUE"},   // the text of the range is passed over
        {"OR(A1>5;FALSE)", "FALSE"},
        {"OR(A4)", "#VALUE!"}, // no logical value at all
        {"AND(B4;TRUE)", "#DIV/0!"},
        {"NOT(A1)", "FALSE"},
        // Functions over ranges: texts and logical values of cells are passed
        // over, but count when written as arguments.
        {"SUM(A1:A6)", "6"},
        {"SUM(A6;\"2\";TRUE)", "3"},
        {"SUM(1;\"x\")", "#VALUE!"},
        {"SUM(B1:B4)", "#DIV/0!"},
        {"PRODUCT(A1:A3;2)", "12"},
        {"AVERAGE(A1:A6)", "2"},
        {"AVERAGE(A5)", "#DIV/0!"},
        {"MAX(A1:A6;B2)", "3"},
        {"MIN(A1:B2)", "-2.5"},
        {"COUNT(A1:A6;\"7\";\"x\";B4)", "4"},
        {"COUNTA(A1:A6)", "5"},
        {"COUNTBLANK(A1:B6)", "2"},
        {"COUNTBLANK(5)", "#VALUE!"},
        // Criteria.
        {"SUMIF(A1:A6;\">1\")", "5"}, // the text "5" is not ordered with numbers
        {"SUMIF(C1:C6;\"b*\";A1:A6)", "3"},
        {"SUMIF(C1:C6;\"?anana\";A1)", "3"}, // the sum range takes the size of the range
        {"COUNTIF(A1:A6;\"<>word\")", "5"},
        {"COUNTIF(A1:A6;2)", "1"},
        {"COUNTIF(A1:A6;\"5\")", "1"},
        {"COUNTIF(C1:C6;\"APPLE*\")", "1"},
        {"COUNTIF(B1:B6;\"apple\")", "1"},
        {"COUNTIF(B1:B6;TRUE)", "1"},
        {"COUNTIF(A1:B6;\"\")", "2"},
        {"AVERAGEIF(A1:A6;\">=2\")", "2.5"},
        {"AVERAGEIF(A1:A6;\">9\")", "#DIV/0!"},
        {"COUNTIF(1;1)", "#VALUE!"},
        {"COUNTIF(B1:B6;\"#DIV/0!\")", "1"}, // cells showing that error
        {"COUNTIF(B1:B6;\"<>#div/0!\")", "5"},
        {"COUNTIF(B1:B6;\"#N/A\")", "0"},
        // Numbers.
        {"ROUND(2.675;2)", "2.68"},
        {"ROUND(-1.5;0)", "-2"},
        {"ROUND(1234.5;-2)", "1200"},
        {"ROUND(1.5;400)", "1.5"},
        {"ROUNDUP(1.21;1)", "1.3"},
        {"ROUNDUP(-1.21;1)", "-1.3"},
        {"ROUNDDOWN(1.29;1)", "1.2"},
        {"INT(-1.5)", "-2"},
        // INT reads a number at the digits it shows, so cents cut off a sum
        // stay the cents it shows.
        {"INT(1.15*100)/100", "1.15"},
        {"INT((0.1+0.7)*10)", "8"},
        {"INT(-1.15*100)", "-115"},
        {"INT((8.2-8)*10)", "1"}, // 1.99999999999999 at 15 digits
        {"INT(0.999999)", "0"},
        {"ABS(B2)", "2.5"},
        {"MOD(-3;2)", "1"},
        {"MOD(5;0)", "#DIV/0!"},
        // The remainder of a number that shows as a multiple is 0.
        {"MOD(1.15*100;1)", "0"},
        {"MOD(0.7;0.1)", "0"},
        {"MOD(10.25;1)", "0.25"},
        {"MOD(-10.25;1)", "0.75"},
        {"MOD(10.25;-1)", "-0.75"},
        {"MOD(C4+0.75;1)", "0.75"},
        {"POWER(2;10)", "1024"},
        {"POWER(0;-1)", "#DIV/0!"},
        {"SQRT(16)", "4"},
        {"SQRT(-1)", "#NUM!"},
        {"ABS(A4)", "#VALUE!"},
        // Texts.
        {"LEN(C1)", "9"},
        {"LEN(A5)", "0"},
        {"LEN(A1*10)", "2"},
        {"LEFT(C1;5)", "apple"},
        {"LEFT(C1)", "a"},
        {"RIGHT(C1;3)", "pie"},
        {"MID(C1;7;10)", "pie"},
        {"MID(C1;0;1)", "#VALUE!"},
        {"LEFT(C1;-1)", "#VALUE!"},
        {"UPPER(C3)", "BANANA"},
        {"LOWER(B6)", "apple"},
        {"TRIM(C2)", "two words"},
        {"CONCATENATE(C3;\"-\";A1;B3)", "banana-1TRUE"},
        {"CONCATENATE(C3;B4)", "#DIV/0!"},
        {"VALUE(A6)+1", "6"},
        {"VALUE(\"abc\")", "#VALUE!"},
        {"TEXT(C6;\"0.00\")", "0.50"},
        {"TEXT(C4;\"YYYY-MM-DD\")", "2025-01-01"},
        {"TEXT(1234.5;\"#,##0.00\")", "1,234.50"},
        {"FIND(\"p\";C1)", "2"},
        {"FIND(\"p\";C1;4)", "7"},
        {"FIND(\"P\";C1)", "#VALUE!"}, // letter case counts
        {"SUBSTITUTE(C1;\"p\";\"b\")", "abble bie"},
        {"SUBSTITUTE(C1;\"p\";\"b\";2)", "apble pie"},
        // Dates.
        {"DATE(2025;1;1)", "45658"},
        {"DATE(2024;13;1)", "45658"},
        {"DATE(2025;3;0)", "45716"},
        {"DATE(1900;1;1)", "1"},
        {"DATE(1900;3;1)", "61"},
        {"DATE(1900;2;28)", "59"},
        {"DATE(1900;2;29)", "60"}, // the 29 February 1900 files count
        {"DATE(1900;3;0)", "60"},
        {"DATE(1900;1;60)", "60"},
        {"DATE(1900;2;30)", "61"},
        {"DATE(1900;1;0)", "0"},
        {"DATE(25;1;1)", "9133"}, // years below 1900 count from 1900
        {"YEAR(C4)", "2025"},
        {"MONTH(45716)", "2"},
        {"DAY(45716)", "28"},
        {"DAY(60)", "29"},    // 29 February 1900, as files count it
        {"WEEKDAY(C4)", "4"}, // a Wednesday
        {"WEEKDAY(C4;2)", "3"},
        {"WEEKDAY(C4;3)", "2"},
        {"WEEKDAY(C4;11)", "3"}, // the week from Monday ...
        {"WEEKDAY(C4;13)", "1"}, // ... from Wednesday ...
        {"WEEKDAY(C4;17)", "4"}, // ... from Sunday
        {"WEEKDAY(C4;4)", "#NUM!"},
        {"WEEKDAY(C4;18)", "#NUM!"},
        {"WEEKDAY(C4;1E300)", "#NUM!"},
        {"YEAR(-1)", "#NUM!"},
        // Errors.
        {"MEDIAN(A1:A3)", "#NAME?"},
        {"ROUND(1)", "#VALUE!"}, // too few arguments
        {"#N/A", "#N/A"},
        {"SUM(A1;#N/A)", "#N/A"},
        {"IFERROR(#N/A;0)", "0"},
        {"Z99", "#REF!"},
        {"SUM(A1:Z1)", "#REF!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.formula)), QString::fromUtf8(c.shown)) << c.formula;
}

TEST(FormulaLanguage, TodayAndNowReadTheSourcesClock)
{
    class Source : public qvformula::CellSource
    {
    public:
        qvformula::Value cellValue(int, int) const override { return {}; }
        int colCount() const override { return 3; }
        int rowCount() const override { return 3; }
        QDateTime now() const override { return QDateTime(QDate(2025, 1, 1), QTime(18, 0)); }
    } source;
    auto eval = [&](const char* f) {
        return qvformula::Evaluate(qvformula::Parse(QString::fromLatin1(f), qvformula::Syntax::File()), source).toText();
    };
    EXPECT_EQ(eval("TODAY()"), "45658");
    EXPECT_EQ(eval("NOW()"), "45658.75");
    EXPECT_EQ(eval("YEAR(TODAY())&\"-\"&MONTH(NOW())"), "2025-1");
    EXPECT_EQ(eval("TODAY(1)"), "#VALUE!");
}

TEST(FormulaEngine, LongChainDoesNotRecurse)
{
    StandardFormulaEngine engine;
    SheetModel sheet;
    sheet.setFormulaEngine(&engine);
    const int rows = 20000;
    sheet.beginUpdate();
    sheet.setSize(2, rows + 1);
    sheet.setCellValue(1, 1, SheetValue::fromNumber(1));
    for (int r = 2; r <= rows; ++r)
        sheet.setCellFormula(1, r, QStringLiteral("A%1+1").arg(r - 1));
    sheet.setCellFormula(1, 1, QStringLiteral("A%1").arg(rows)); // closes a cycle of 20000 cells
    sheet.endUpdate();
    EXPECT_EQ(sheet.displayText(1, rows), "#CYCLE!");
    sheet.setCellValue(1, 1, SheetValue::fromNumber(1));
    EXPECT_EQ(sheet.displayText(1, rows), QString::number(rows));
}

// A large range read by many formulas: its summary is taken once and gives
// what reading the cells gives, errors, texts and blanks included.
TEST(FormulaEngine, LargeRangeIsReadOncePerRun)
{
    class Source : public CountingSource
    {
    public:
        using CountingSource::CountingSource;
        qvformula::Value cellValue(int col, int row) const override
        {
            ++reads;
            using V = qvformula::Value;
            if (col == 2 && row == 250)
                return V::err("#DIV/0!");
            if (col == 3 && row % 10 == 1)
                return V::str(QString());
            switch (row % 5) {
            case 0:
                return {};
            case 1:
                return V::str(QStringLiteral("text"));
            case 2:
                return V::boolean(true);
            default:
                return V::num(row % 7 - 3 + 0.25 * col);
            }
        }
        int colCount() const override { return 4; }
        int rowCount() const override { return 301; }
    };
    Source plain(false);
    Source keeping(true);
    for (const char* function :
         {"SUM", "AVERAGE", "COUNT", "COUNTA", "MAX", "MIN", "PRODUCT", "COUNTBLANK"}) {
        for (const char* range : {"A1:A300", "A:A", "A1:C300", "A1:A200"}) {
            const QString formula =
                QStringLiteral("%1(%2)").arg(QLatin1String(function), QLatin1String(range));
            EXPECT_EQ(evaluateIn(keeping, formula), evaluateIn(plain, formula)) << qPrintable(formula);
        }
    }
    // The second formula over the same range reads no cell; a longer range
    // from the same first row reads only the rows it adds.
    keeping.reads = 0;
    EXPECT_EQ(evaluateIn(keeping, QStringLiteral("SUM(A1:C300)")),
              evaluateIn(plain, QStringLiteral("SUM(A1:C300)")));
    EXPECT_EQ(evaluateIn(keeping, QStringLiteral("COUNTBLANK(A1:C300)")),
              evaluateIn(plain, QStringLiteral("COUNTBLANK(A1:C300)")));
    EXPECT_EQ(keeping.reads, 0);
    for (const char* formula : {"SUM(B1:C260)", "MIN(B1:C270)", "COUNTA(B1:C275)", "AVERAGE(B1:C290)"}) {
        EXPECT_EQ(evaluateIn(keeping, QLatin1String(formula)), evaluateIn(plain, QLatin1String(formula)))
            << formula;
    }
    keeping.reads = 0;
    EXPECT_EQ(evaluateIn(keeping, QStringLiteral("MAX(B1:C295)")),
              evaluateIn(plain, QStringLiteral("MAX(B1:C295)")));
    EXPECT_EQ(keeping.reads, 10);
}

// Every row reads the total of a whole column: one edit recomputes the table
// in far less than the time a walk over the column per formula would take.
TEST(FormulaEngine, ManyFormulasOverWholeColumns)
{
    QLocale::setDefault(QLocale::c());
    StandardFormulaEngine engine;
    SheetModel sheet;
    sheet.setFormulaEngine(&engine);
    const int rows = 50000;
    sheet.beginUpdate();
    sheet.setSize(6, rows + 1);
    for (int r = 1; r <= rows; ++r) {
        sheet.setCellValue(1, r, SheetValue::fromNumber(1));
        sheet.setCellFormula(2, r, QStringLiteral("A%1*2").arg(r));
        sheet.setCellFormula(3, r, QStringLiteral("B%1/SUM(B:B)*%2").arg(r).arg(rows));
        sheet.setCellFormula(5, r, QStringLiteral("SUM($B$1:B%1)").arg(r)); // a running total
    }
    sheet.setCellFormula(4, 1, QStringLiteral("SUM(D:D)")); // a cycle through a range
    sheet.endUpdate();
    EXPECT_EQ(sheet.displayText(3, rows), "1");
    EXPECT_EQ(sheet.displayText(4, 1), "#CYCLE!");

    QElapsedTimer timer;
    timer.start();
    sheet.setCellValue(1, 1, SheetValue::fromNumber(50001)); // B:B now totals 200000
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(sheet.displayText(3, 1), "25000.5");
    EXPECT_EQ(sheet.displayText(3, 2), "0.5");
    EXPECT_EQ(sheet.displayText(5, 2), "100004");
    EXPECT_EQ(sheet.displayText(5, rows), "200000");
    sheet.setCellFormula(2, 3, QStringLiteral("1/0"));
    EXPECT_EQ(sheet.displayText(5, 2), "100004");
    EXPECT_EQ(sheet.displayText(5, 3), "#DIV/0!");
    EXPECT_EQ(sheet.displayText(5, rows), "#DIV/0!");
    QLocale::setDefault(QLocale::system());
}

// SUMIF, COUNTIF and AVERAGEIF over a large range answer equality criteria
// from an index of the range: every result is what the scan of the cells
// gives, for numbers, texts in other letter cases, numbers written as texts,
// empty cells, logical values and errors; a second criterion reads only the
// cells it matches.
TEST(FormulaEngine, ConditionalFunctionsOverLargeRangesGiveWhatTheScanGives)
{
    QLocale::setDefault(QLocale::c());
    class Source : public CountingSource
    {
    public:
        using CountingSource::CountingSource;
        qvformula::Value cellValue(int col, int row) const override
        {
            ++reads;
            using V = qvformula::Value;
            static const V kinds[] = {V::num(5),
                                      V::str(QStringLiteral("apple")),
                                      V::str(QStringLiteral("APPLE")),
                                      {},
                                      V::str(QStringLiteral(" 5 ")),
                                      V::str(QStringLiteral("5%")),
                                      V::num(0.05),
                                      V::num(0.1 + 0.2),
                                      V::num(-0.0),
                                      V::str(QString()),
                                      V::err("#DIV/0!"),
                                      V::boolean(true),
                                      V::str(QStringLiteral("Äpfel")),
                                      V::str(QStringLiteral("äPFEL")),
                                      V::str(QStringLiteral("a*b")),
                                      V::str(QStringLiteral("Straße")),
                                      V::err("#N/A"),
                                      V::boolean(false),
                                      V::num(1e300),
                                      V::str(QStringLiteral("\U0001D400x")),
                                      V::str(QStringLiteral("0")),
                                      V::num(-2.5),
                                      V::str(QStringLiteral("\u212Aelvin")), // the Kelvin sign
                                      V::str(QStringLiteral("ap"))};
            const int n = int(std::size(kinds));
            if (col == 3) // the cells added up: numbers, a text and an error low in the column
                return row == 290     ? V::err("#VALUE!")
                       : row % 9 == 0 ? V::str(QStringLiteral("7"))
                                      : V::num(row);
            return kinds[(row * 7 + col * 3) % n];
        }
        int colCount() const override { return 5; }
        int rowCount() const override { return 301; }
    };
    Source plain(false);
    Source keeping(true);
    const char* const criteria[] = {"\"apple\"",   "\"APPLE\"",       "\"=apple\"",   "5",
                                    "\"5\"",       "\"=5\"",          "\"0.05\"",     "\"5%\"",
                                    "0",           "\"0\"",           "-0",           "0.1+0.2",
                                    "\"0.3\"",     "1e300",           "\"\"",         "\"=\"",
                                    "D1",          "\"#DIV/0!\"",     "\"#n/a\"",     "TRUE",
                                    "\"false\"",   "\"äpfel\"",       "\"ÄPFEL\"",    "\"straße\"",
                                    "\"STRASSE\"", "\"\U0001D400X\"", "\"a*b\"",      "\"a~*b\"",
                                    "\"a*\"",      "\"?pple\"",       "\"<>apple\"",  "\">3\"",
                                    "\"<=0\"",     "\">=a\"",         "\"<>\"",       "-2.5",
                                    "\"-2.5\"",    "\"nothing\"",     "\"<>5\"",      "\"<>\"\"\"",
                                    "\"<>#N/A\"",  "\"<>a*\"",        "\">0.3\"",     "\"<\"&(0.1+0.2)",
                                    "\"<=-0\"",    "\">=1e300\"",     "\"<2.5\"",     "\">-2.5\"",
                                    "\"<TRUE\"",   "\"kel*\"",        "\"KELV?N\"",   "\"apple*\"",
                                    "\"ap*\"",     "\"<apple\"",      "\">STRASSE\"", "\"<=äpfel\"",
                                    "\">\"",       "\"<\u212Aelvin\""};
    const char* const forms[] = {"COUNTIF(%1;%2)",         "SUMIF(%1;%2)",     "SUMIF(%1;%2;C1)",
                                 "AVERAGEIF(%1;%2;C1:C2)", "AVERAGEIF(%1;%2)", "SUMIF(%1;%2;C20)"};
    // Ranges over the same columns from the same first row share one index:
    // the shorter ones come after the longer ones and the other way round.
    for (const char* range :
         {"A1:A300", "A:A", "A1:B300", "B2:B290", "A1:A260", "A1:B280", "B2:B299", "A1:A299"}) {
        for (const char* form : forms) {
            for (const char* criterion : criteria) {
                const QString formula =
                    QString::fromUtf8(form).arg(QLatin1String(range), QString::fromUtf8(criterion));
                // Twice: the second answer comes from what the first one kept.
                EXPECT_EQ(evaluateIn(keeping, formula), evaluateIn(plain, formula)) << qPrintable(formula);
                EXPECT_EQ(evaluateIn(keeping, formula), evaluateIn(plain, formula)) << qPrintable(formula);
            }
        }
    }
    // Once the index of a range is there, a criterion reads only what it matches.
    EXPECT_EQ(evaluateIn(keeping, QStringLiteral("COUNTIF(D:D;\"apple\")")),
              evaluateIn(plain, QStringLiteral("COUNTIF(D:D;\"apple\")")));
    keeping.reads = 0;
    EXPECT_EQ(evaluateIn(keeping, QStringLiteral("COUNTIF(D:D;\"nothing\")")), "0");
    EXPECT_EQ(keeping.reads, 0);

    // Wildcards take letters in either case, also beyond ASCII (the Kelvin
    // sign and the long s are a "k" and an "s").
    StandardFormulaEngine engine;
    SheetModel sheet;
    sheet.setFormulaEngine(&engine);
    sheet.setSize(3, 8);
    const char* const words[] = {"\u212Aelvin", "Kelvin", "kelp", "ke", "\u017Fun", "SUN", "sand"};
    for (int r = 1; r <= 7; ++r)
        sheet.setCellText(1, r, QString::fromUtf8(words[r - 1]));
    const struct
    {
        const char* criterion;
        const char* count;
    } wildcards[] = {{"kel*", "3"}, {"KELV?N", "2"}, {"ke*", "4"},  {"kelp*", "1"}, {"?e", "1"},
                     {"s*", "3"},   {"su?", "2"},    {"<>k*", "3"}, {"x*", "0"}};
    for (const auto& w : wildcards) {
        sheet.setCellFormula(2, 1, QStringLiteral("COUNTIF(A1:A7;\"%1\")").arg(QLatin1String(w.criterion)));
        EXPECT_EQ(sheet.displayText(2, 1), QLatin1String(w.count)) << w.criterion;
    }
    QLocale::setDefault(QLocale::system());
}

// Every row counts and adds up by its own key over whole columns: one edit
// recomputes the table without a scan of the column per formula. SUMIF
// reads a block as large as its first range from the corner of its third
// argument, so it waits for the formulas there and finds itself among them.
TEST(FormulaEngine, ConditionalFunctionsInEveryRowOfALongTable)
{
    QLocale::setDefault(QLocale::c());
    StandardFormulaEngine engine;
    SheetModel sheet;
    sheet.setFormulaEngine(&engine);
    const int rows = 10000;
    sheet.beginUpdate();
    sheet.setSize(8, rows + 1);
    for (int r = 1; r <= rows; ++r) {
        sheet.setCellText(1, r,
                          r % 2 ? QStringLiteral("Key%1").arg(r % 50) : QStringLiteral("KEY%1").arg(r % 50));
        sheet.setCellValue(2, r, SheetValue::fromNumber(r));
        sheet.setCellFormula(3, r, QStringLiteral("COUNTIF(A:A;A%1)").arg(r));
        sheet.setCellFormula(4, r, QStringLiteral("SUMIF(A:A;A%1;B:B)").arg(r));
    }
    sheet.endUpdate();
    QElapsedTimer timer;
    timer.start();
    sheet.setCellValue(2, 50, SheetValue::fromNumber(0));
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(sheet.displayText(3, 1), "200");
    // Key0 holds rows 50, 100, ..., 10000: 50 * (1 + ... + 200) without row 50.
    EXPECT_EQ(sheet.displayText(4, 100), "1004950");

    // The cells added up are computed first, also when they are reached late.
    SheetModel small;
    small.setFormulaEngine(&engine);
    small.beginUpdate();
    small.setSize(6, 5);
    for (int r = 1; r <= 3; ++r)
        small.setCellText(1, r, QStringLiteral("x"));
    small.setCellFormula(3, 1, QStringLiteral("SUMIF(A1:A3;\"x\";B1)"));
    small.setCellFormula(4, 1, QStringLiteral("AVERAGEIF(A1:A3;\"x\";B1:B2)"));
    small.setCellValue(2, 1, SheetValue::fromNumber(1));
    small.setCellFormula(2, 2, QStringLiteral("E1*2"));
    small.setCellFormula(5, 1, QStringLiteral("E2+1"));
    small.setCellValue(5, 2, SheetValue::fromNumber(3));
    small.setCellFormula(2, 3, QStringLiteral("E2"));
    small.setCellFormula(4, 2, QStringLiteral("SUMIF(A1:A3;\"x\";D1)")); // reads D1:D3, itself among them
    small.endUpdate();
    EXPECT_EQ(small.displayText(3, 1), "12");
    EXPECT_EQ(small.displayText(4, 1), "4");
    EXPECT_EQ(small.displayText(4, 2), "#CYCLE!");
    QLocale::setDefault(QLocale::system());
}

// The usual ways of counting in every row of a long table: running counts
// and sums ($A$1:An), ranks by ordering (">"&An), sums up to each row's
// amount, "<>" and a wildcard shared by every row. An edit recomputes the table without a scan of the column
// per formula, with what the scan gives; the criteria column is itself made
// of formulas, which a running range reads only as far as it reaches.
TEST(FormulaEngine, CountsRanksAndRunningCountsInEveryRowOfALongTable)
{
    QLocale::setDefault(QLocale::c());
    StandardFormulaEngine engine;
    SheetModel sheet;
    sheet.setFormulaEngine(&engine);
    const int rows = 10000;
    sheet.beginUpdate();
    sheet.setSize(10, rows + 1);
    sheet.setCellValue(1, 1, SheetValue::fromNumber(1));
    for (int r = 1; r <= rows; ++r) {
        if (r > 1)
            sheet.setCellFormula(1, r, QStringLiteral("MOD(A%1*7+3;101)").arg(r - 1));
        sheet.setCellValue(2, r, SheetValue::fromNumber(r * 1.5));
        sheet.setCellText(3, r, r % 3 ? QStringLiteral("key%1").arg(r % 7) : QStringLiteral("other"));
        sheet.setCellFormula(4, r, QStringLiteral("COUNTIF($A$1:A%1;A%1)").arg(r));
        sheet.setCellFormula(5, r, QStringLiteral("SUMIF($A$1:A%1;A%1;$B$1)").arg(r));
        sheet.setCellFormula(6, r, QStringLiteral("COUNTIF(B:B;\">\"&B%1)+1").arg(r));
        sheet.setCellFormula(7, r, QStringLiteral("COUNTIF(A:A;\"<>\"&A%1)").arg(r));
        sheet.setCellFormula(8, r,
                             QStringLiteral("COUNTIF(C:C;\"key*\")-COUNTIF(C$1:C%1;\"<=key3\")").arg(r));
        sheet.setCellFormula(9, r, QStringLiteral("SUMIF(B:B;\"<=\"&B%1)").arg(r));
    }
    sheet.endUpdate();
    // The processor time of this thread: waiting on a busy machine does
    // not count.
    const testsupport::ThreadCpuTimer timer;
    sheet.setCellValue(2, 1, SheetValue::fromNumber(0.5));
    EXPECT_LT(timer.elapsedMs(), 10000);

    std::vector<int> a(size_t(rows) + 1);
    a[1] = 1;
    for (int r = 2; r <= rows; ++r)
        a[size_t(r)] = (a[size_t(r) - 1] * 7 + 3) % 101;
    std::map<int, int> seen;
    std::map<int, int> all;
    std::map<int, double> sums;
    for (int r = 1; r <= rows; ++r)
        ++all[a[size_t(r)]];
    int keys = 0;
    int keysUpToThree = 0;
    for (int r = 1; r <= rows; ++r)
        keys += r % 3 ? 1 : 0;
    for (int r = 1; r <= rows; ++r) {
        const int v = a[size_t(r)];
        ++seen[v];
        sums[v] += r == 1 ? 0.5 : r * 1.5;
        if (r % 3 && r % 7 <= 3)
            ++keysUpToThree;
        const QString at = QStringLiteral(" in row %1").arg(r);
        ASSERT_EQ(sheet.displayText(4, r), QString::number(seen[v])) << qPrintable(at);
        ASSERT_EQ(sheet.displayText(5, r), QString::number(sums[v], 'g', 15)) << qPrintable(at);
        ASSERT_EQ(sheet.displayText(6, r), QString::number(rows - r + 1)) << qPrintable(at);
        ASSERT_EQ(sheet.displayText(7, r), QString::number(rows - all[v])) << qPrintable(at);
        ASSERT_EQ(sheet.displayText(8, r), QString::number(keys - keysUpToThree)) << qPrintable(at);
        ASSERT_EQ(sheet.displayText(9, r), QString::number(0.5 + 1.5 * (r * (r + 1.0) / 2 - 1), 'g', 15))
            << qPrintable(at);
    }
    QLocale::setDefault(QLocale::system());
}

// A club's accounts: incomes and expenses that balance add up to 0 in every
// way of adding them (a long column, whole columns, the conditional sums and
// a running balance), not to a binary remainder such as 5.55E-17.
TEST(FormulaEngine, AmountsThatBalanceAddUpToZero)
{
    QLocale::setDefault(QLocale::c());
    StandardFormulaEngine engine;
    SheetModel sheet;
    sheet.setFormulaEngine(&engine);
    const int rows = 300; // long enough for the kept summaries of ranges
    sheet.setSize(6, rows + 2);
    sheet.beginUpdate();
    const double amounts[] = {0.1, 0.2, -0.3};
    for (int r = 1; r <= rows; ++r) {
        sheet.setCellValue(1, r, SheetValue::fromNumber(amounts[(r - 1) % 3]));
        sheet.setCellText(2, r, QStringLiteral("club"));
        sheet.setCellFormula(3, r,
                             r == 1 ? QStringLiteral("A1") : QStringLiteral("C%1+A%2").arg(r - 1).arg(r));
    }
    sheet.endUpdate();
    const char* const sums[] = {"SUM(A1:A3)",
                                "SUM(A1:A%1)",
                                "SUM(A:A)",
                                "AVERAGE(A1:A%1)",
                                "SUMIF(B1:B%1;\"club\";A1)",
                                "SUMIF(B1:B%1;\"c*\";A1)",
                                "SUMIF(A1:A%1;\"<>7\")",
                                "AVERAGEIF(B1:B%1;\"club\";A1)",
                                "C%1",
                                "IF(SUM(A1:A%1)=0;\"balanced\";\"check\")"};
    for (const char* formula : sums) {
        // Each twice: the second reads what the first kept of the range.
        for (int col : {4, 5}) {
            sheet.setCellFormula(
                col, rows + 1,
                QString::fromLatin1(formula).replace(QLatin1String("%1"), QString::number(rows)));
            const QString shown = sheet.displayText(col, rows + 1);
            EXPECT_TRUE(shown == QLatin1String("0") || shown == QLatin1String("balanced"))
                << formula << ": " << shown.toStdString();
        }
    }
    for (int r = 3; r <= rows; r += 3)
        ASSERT_EQ(sheet.displayText(3, r), "0") << r;
    QLocale::setDefault(QLocale::system());
}

// Long operator chains parse up to a height and texts stop growing at 32767
// characters, so no formula exhausts the stack or the memory.
TEST(FormulaEngine, LimitsOfChainsAndTexts)
{
    QLocale::setDefault(QLocale::c());
    StandardFormulaEngine engine;
    SheetModel sheet;
    sheet.setFormulaEngine(&engine);
    sheet.setSize(3, 22);
    QString sum = QStringLiteral("1");
    for (int i = 1; i < 500; ++i)
        sum += QStringLiteral("+1");
    sheet.setCellFormula(1, 1, sum);
    EXPECT_EQ(sheet.displayText(1, 1), "500");
    sheet.setCellFormula(1, 1, sum.repeated(20));
    EXPECT_EQ(sheet.displayText(1, 1), "#NAME?");

    // Each cell joins the one above with itself: B15 holds 2^14 characters,
    // B16 would hold 2^15, too many.
    sheet.setCellText(2, 1, QStringLiteral("x"));
    for (int r = 2; r <= 21; ++r)
        sheet.setCellFormula(2, r, QStringLiteral("B%1&B%1").arg(r - 1));
    EXPECT_EQ(sheet.displayText(2, 15).size(), 16384);
    EXPECT_EQ(sheet.displayText(2, 16), "#VALUE!");
    EXPECT_EQ(sheet.displayText(2, 21), "#VALUE!");
    sheet.setCellFormula(1, 2, QStringLiteral("CONCATENATE(B15;B15;\"x\")"));
    EXPECT_EQ(sheet.displayText(1, 2), "#VALUE!");
    sheet.setCellFormula(1, 2, QStringLiteral("SUBSTITUTE(B15;\"x\";\"yy\")"));
    EXPECT_EQ(sheet.displayText(1, 2), "#VALUE!");
    sheet.setCellFormula(1, 2, QStringLiteral("LEN(SUBSTITUTE(B15;\"x\";\"yy\";3))"));
    EXPECT_EQ(sheet.displayText(1, 2), "16385");
    QLocale::setDefault(QLocale::system());
}

TEST(FormulaEngine, LocalDecimalCommaAndArgumentSemicolon)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    StandardFormulaEngine engine;
    SheetModel sheet;
    sheet.setFormulaEngine(&engine);
    sheet.setSize(3, 3);
    sheet.setCellValue(1, 1, SheetValue::fromNumber(2));
    sheet.setCellFormula(2, 1, QStringLiteral("SUM(A1;1,5)"));
    EXPECT_DOUBLE_EQ(sheet.cell(2, 1).value.number, 3.5);
    QLocale::setDefault(QLocale::system());
}

TEST_F(FormulaTest, InsertedAndDeletedRowsAndColumnsMoveReferences)
{
    sheet.setCellFormula(3, 5, QStringLiteral("SUM(A1:A3)+$B$1"));
    sheet.insertRow(2);
    EXPECT_EQ(sheet.cell(3, 6).formula, "SUM(A1:A4)+$B$1");
    EXPECT_EQ(sheet.displayText(3, 6), "16");
    sheet.deleteRow(1);
    EXPECT_EQ(sheet.cell(3, 5).formula, "SUM(A1:A3)+#REF!");
    EXPECT_EQ(sheet.displayText(3, 5), "#REF!");
    sheet.setCellFormula(3, 5, QStringLiteral("B1+\"A1\"&A1"));
    sheet.insertCol(1);
    EXPECT_EQ(sheet.cell(4, 5).formula, "C1+\"A1\"&B1"); // texts stay

    using K = SheetStructureEdit::Kind;
    EXPECT_EQ(qvformula::AdjustFormula("SUM(A2:A2)", {K::DeleteRow, 2, {}}), "SUM(#REF!)");
    EXPECT_EQ(qvformula::AdjustFormula("SUM(A2:A5)", {K::DeleteRow, 2, {}}), "SUM(A2:A4)");
    EXPECT_EQ(qvformula::AdjustFormula("SUM(A2:C5)", {K::DeleteCol, 3, {}}), "SUM(A2:B5)");
    EXPECT_EQ(qvformula::AdjustFormula("MAX(B1:D1)", {K::InsertCol, 3, {}}), "MAX(B1:E1)");
    EXPECT_EQ(qvformula::AdjustFormula("LOG10(A1)", {K::InsertRow, 1, {}}), "LOG10(A2)");
    // Whole columns and rows move only with their own kind of edit.
    EXPECT_EQ(qvformula::AdjustFormula("SUM(B:C)", {K::InsertCol, 2, {}}), "SUM(C:D)");
    EXPECT_EQ(qvformula::AdjustFormula("SUM($B:C)", {K::DeleteCol, 3, {}}), "SUM($B:B)");
    EXPECT_EQ(qvformula::AdjustFormula("SUM(B:B)+1", {K::DeleteCol, 2, {}}), "SUM(#REF!)+1");
    EXPECT_EQ(qvformula::AdjustFormula("SUM($2:4)", {K::InsertRow, 1, {}}), "SUM($3:5)");
    EXPECT_EQ(qvformula::AdjustFormula("SUM(A:A)", {K::InsertRow, 1, {}}), "SUM(A:A)");
    EXPECT_EQ(qvformula::AdjustFormula("SUM(2:2)*1.5", {K::InsertCol, 1, {}}), "SUM(2:2)*1.5");
}

TEST(FormulaEngine, CutAndPastedCellsAreReadAtTheirNewPlace)
{
    QLocale::setDefault(QLocale::c());
    StandardFormulaEngine engine;
    SheetModel sheet;
    sheet.setFormulaEngine(&engine);
    sheet.setSize(5, 10); // A..D, rows 1..9
    // A budget line: amount, tax of it, and a grand total below.
    sheet.setCellValue(1, 2, SheetValue::fromNumber(100));
    sheet.setCellFormula(2, 2, QStringLiteral("A2*0.5+$A$2"));
    sheet.setCellFormula(3, 2, QStringLiteral("SUM(A2:B2)+D1"));
    sheet.setCellValue(4, 1, SheetValue::fromNumber(1));
    sheet.setCellFormula(4, 9, QStringLiteral("B2+SUM(A2:C2)+SUM(A1:A3)+$A$2"));
    const QString cut = sheet.rectToCellsText({1, 2, 3, 2}, true);
    sheet.clearContents({1, 2, 3, 2});
    ASSERT_TRUE(sheet.pasteCellsText(1, 5, cut));
    // Inside the cut: the references follow the cells, "$" or not; one to a
    // cell outside it stays.
    EXPECT_EQ(sheet.cell(2, 5).formula, "A5*0.5+$A$5");
    EXPECT_EQ(sheet.cell(3, 5).formula, "SUM(A5:B5)+D1");
    EXPECT_EQ(sheet.displayText(3, 5), "251");
    // Elsewhere in the same grid: a cell or a range wholly moved follows, a
    // range only partly moved stays.
    EXPECT_EQ(sheet.cell(4, 9).formula, "B5+SUM(A5:C5)+SUM(A1:A3)+$A$5");
    EXPECT_EQ(sheet.displayText(4, 9), "751");

    // Pasted into another grid, only the cut's own references follow.
    SheetModel other;
    other.setFormulaEngine(&engine);
    other.setSize(5, 10);
    other.setCellFormula(4, 1, QStringLiteral("A5"));
    const QString cutAgain = sheet.rectToCellsText({1, 5, 3, 5}, true);
    ASSERT_TRUE(other.pasteCellsText(2, 3, cutAgain));
    EXPECT_EQ(other.cell(3, 3).formula, "B3*0.5+$B$3");
    EXPECT_EQ(other.cell(4, 1).formula, "A5");
    QLocale::setDefault(QLocale::system());
}

TEST(FormulaEngine, SortMovesFormulasWithTheirRows)
{
    QLocale::setDefault(QLocale::c());
    StandardFormulaEngine engine;
    SheetModel sheet;
    sheet.setFormulaEngine(&engine);
    sheet.setSize(5, 5); // rows 1..4: A = 4, 3, 2, 1; B = 10, 20, 30, 40; C = A*B of the row
    for (int r = 1; r <= 4; ++r) {
        sheet.setCellValue(1, r, SheetValue::fromNumber(5 - r));
        sheet.setCellValue(2, r, SheetValue::fromNumber(10 * r));
        sheet.setCellFormula(3, r, QStringLiteral("A%1*B%1").arg(r));
    }
    sheet.setCellFormula(4, 1, QStringLiteral("$B$1+B$2+$A1"));
    ASSERT_TRUE(sheet.sortRows(1, true));
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(sheet.cell(3, r).formula, QStringLiteral("A%1*B%1").arg(r));
        EXPECT_EQ(sheet.displayText(3, r), QString::number(r * 10 * (5 - r)));
    }
    // The row of 4 moved from 1 to 4: "$" rows stay, the others move with it.
    EXPECT_EQ(sheet.cell(4, 4).formula, "$B$1+B$2+$A4");
    // A row that moved up cannot keep a reference above the first row.
    sheet.setCellFormula(4, 4, QStringLiteral("SUM(C1:C4)-A3"));
    ASSERT_TRUE(sheet.sortRows(1, false));
    EXPECT_EQ(sheet.cell(4, 1).formula, "SUM(#REF!)-#REF!");
    QLocale::setDefault(QLocale::system());

    EXPECT_EQ(qvformula::OffsetFormulaRows("SUM(A$5:A1)+2:3+SUM(B:B)&\"A1\"", 2),
              "SUM(A3:A$5)+4:5+SUM(B:B)&\"A1\"");
    EXPECT_EQ(qvformula::OffsetFormulaRows("A3+$4:5", -2), "A1+3:$4");
    // A copy moves columns and rows alike.
    EXPECT_EQ(qvformula::OffsetFormula("SUM(A1:B$2)+$C3+SUM(B:$C)+D$4", 2, 1),
              "SUM(C2:D$2)+$C4+SUM($C:D)+F$4");
    EXPECT_EQ(qvformula::OffsetFormula("B2+SUM(2:3)", -1, -1), "A1+SUM(1:2)");
    EXPECT_EQ(qvformula::OffsetFormula("A1*2", -1, 0), "#REF!*2");
}

TEST(FormulaBiff8, TokensOfTheFileForm)
{
    auto compile = [](const char* f) {
        QByteArray t;
        const bool ok = qvformula::CompileBiff8(qvformula::Parse(QString::fromLatin1(f), qvformula::Syntax::File()), t);
        return ok ? t.toHex() : QByteArray("refused");
    };
    // SUM(A1:A3): tAreaR rows 0..2, columns 0 relative; tFuncVarV 1 argument, SUM (4).
    EXPECT_EQ(compile("SUM(A1:A3)"), "250000020000c000c042010400");
    // B2*2.5: tRefV row 1 col 1; tNum 2.5; tMul.
    EXPECT_EQ(compile("B2*2.5"), "44010001c01f000000000000044005");
    EXPECT_EQ(compile("-(1+2)"), "1e01001e0200031513");
    EXPECT_EQ(compile("MEDIAN(A1)"), "refused");
    EXPECT_EQ(compile("IV1"), "440000ffc0");
    EXPECT_EQ(compile("IW1"), "refused"); // beyond the file's 256 columns
    // tRefV with absolute row and column.
    EXPECT_EQ(compile("$A$1"), "4400000000");
    // Comparison tEQ, text joining tConcat with tStr and tBool, percent tPercent.
    EXPECT_EQ(compile("A1=1"), "44000000c01e01000b");
    EXPECT_EQ(compile("\"a\"&TRUE"), "17010161001d0108");
    EXPECT_EQ(compile("50%"), "1e320014");
    // Fixed argument count: tFuncV ROUND (27); variable: tFuncVarV IF (1),
    // values passed as values, a left-out argument as tMissArg.
    EXPECT_EQ(compile("ROUND(A1,2)"), "44000000c01e0200411b00");
    EXPECT_EQ(compile("IF(A1,,2)"), "44000000c0161e020042030100");
    // A whole column: an area over every row of the file.
    EXPECT_EQ(compile("SUM(A:A)"), "250000ffff00c000c042010400");
    // A reference to a deleted cell: tRefErrV as a value, tRefErr in a
    // function's reference argument; other errors are tErr constants.
    EXPECT_EQ(compile("#REF!*2"), "4a000000001e020005");
    EXPECT_EQ(compile("SUM(#REF!)"), "2a0000000042010400");
    EXPECT_EQ(compile("#N/A"), "1c2a");
    // Functions of later file forms, and wrong argument counts.
    EXPECT_EQ(compile("IFERROR(A1,0)"), "refused");
    EXPECT_EQ(compile("AVERAGEIF(A1:A2,1)"), "refused");
    EXPECT_EQ(compile("ROUND(1)"), "refused");
}
