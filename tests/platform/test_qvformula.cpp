// The formula engine: evaluation of the five functions over ranges and
// references, error values, cycles, reference adjustment and BIFF8 tokens.
#include <QLocale>
#include <gtest/gtest.h>

#include "qvformula.h"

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
}
