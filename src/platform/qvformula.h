#pragma once
// The formula engine of the cell model: formulas are held without their
// leading "=" and use cell names ("A1", "$B$2") and ranges ("A1:C3"), the
// functions SUM, AVERAGE, COUNT, MAX and MIN (any letter case), numbers,
// texts in double quotes, + - * / ^, unary signs and parentheses.
//
// A formula that cannot be computed shows an error value and keeps its
// text: an unknown function or a text that is no formula "#NAME?", a
// reference outside the grid "#REF!", a division by zero "#DIV/0!", a text
// in arithmetic "#VALUE!", a result that is no finite number "#NUM!", and a
// cell that depends on itself, directly or through others, "#CYCLE!".
// Cycles are found before anything is computed; nothing recurses along the
// references, so long chains cannot exhaust the stack.
#include <QByteArray>
#include <QChar>
#include <QString>

#include <vector>

#include "qvsheet.h"

namespace qvformula {

// How a formula writes its numbers and separates arguments. ";" always
// separates arguments; "," too unless it is the decimal separator.
struct Syntax
{
    QChar decimalSeparator = QLatin1Char('.');
    // The syntax of the current locale (the form typed in cells).
    static Syntax Local();
    // The form spreadsheet files use ("." decimals, "," between arguments).
    static Syntax File() { return {}; }
};

// One node of a parsed formula.
struct Node
{
    enum class Kind { Number, Text, Error, Ref, Range, Negate, Plus, Binary, Function, Parens };
    Kind kind = Kind::Number;
    double number = 0;
    QString text;         // Text: the text; Error: the error value; Function: upper-case name
    char op = 0;          // Binary: one of + - * / ^
    int col = 0, row = 0; // Ref, and the first corner of a Range
    int col2 = 0, row2 = 0;
    std::vector<int> args; // indexes of the operands
};

struct Parsed
{
    std::vector<Node> nodes;
    int root = -1;
    bool ok() const { return root >= 0; }
};

// Parses a formula (without "="); a text that is no formula gives a result
// that is not ok().
Parsed Parse(const QString& formula, const Syntax& syntax = Syntax::Local());

// The functions the engine computes.
bool IsKnownFunction(const QString& upperName);

// The error values.
inline constexpr char ErrorName[] = "#NAME?";
inline constexpr char ErrorRef[] = "#REF!";
inline constexpr char ErrorDivZero[] = "#DIV/0!";
inline constexpr char ErrorValue[] = "#VALUE!";
inline constexpr char ErrorNum[] = "#NUM!";
inline constexpr char ErrorCycle[] = "#CYCLE!";
bool IsErrorValue(const QString& text);

// Rewrites the cell references of a formula for a row or column inserted or
// deleted (sorting leaves formulas as they are). A reference to a deleted
// cell becomes "#REF!"; a range loses the deleted row or column. The rest of
// the text stays as written.
QString AdjustFormula(const QString& formula, const SheetStructureEdit& edit);

// The formula in BIFF8 token form (the parsed expression of a cell formula
// of a spreadsheet file). False when it uses something the file form cannot
// hold (an unknown function, a text longer than 255 characters, a cell
// beyond the file's 65536 rows or 256 columns).
bool CompileBiff8(const Parsed& parsed, QByteArray& tokens);

} // namespace qvformula

// The engine the cell models use.
class StandardFormulaEngine : public SheetFormulaEngine
{
public:
    void recalculate(SheetModel& sheet) override;
    void adjustReferences(SheetModel& sheet, const SheetStructureEdit& edit) override;
};

// Makes the engine and the number formatter the ones every new cell model
// starts with; safe to call more than once. Returns the engine.
SheetFormulaEngine* InstallSheetSupport();
