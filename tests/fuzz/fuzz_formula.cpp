// Formulas as typed into cells: parsed in both number forms, computed over a
// small grid of mixed values, rewritten for inserted and deleted rows and
// columns or copied to other cells, and compiled to the spreadsheet file
// form. The input's lines also go into the cells of one sheet, where they
// refer to each other; the sheet gets rows and columns inserted and deleted
// and its cells copied and pasted.
#include "fuzz_support.h"

#include "qvformula.h"
#include "qvformula_p.h"
#include "qvsheet.h"

#include <QDateTime>
#include <QStringList>

#include <utility>

namespace {

// Numbers, texts (one that reads as a number), logical values, an error and
// blanks, the same at every call.
class MixedGrid : public qvformula::CellSource
{
public:
    qvformula::Value cellValue(int col, int row) const override
    {
        using qvformula::Value;
        if (col == 3 && row == 5)
            return Value::err(qvformula::ErrorDivZero);
        switch ((col + row) % 5) {
        case 0:
            return {};
        case 1:
            return Value::num(col * 1.5 - row);
        case 2:
            return Value::str(QStringLiteral("x"));
        case 3:
            return Value::str(QStringLiteral("12"));
        default:
            return Value::boolean(row % 2 == 0);
        }
    }
    int colCount() const override { return 7; }
    int rowCount() const override { return 7; }
    QDateTime now() const override { return QDateTime(QDate(2024, 2, 29), QTime(13, 30)); }
};

// The same kind of values over 20 x 40 cells, so ranges are large enough to
// be summarized and indexed; with `keep` the source keeps what ranges hold.
class LargeGrid : public MixedGrid
{
public:
    explicit LargeGrid(bool keep) : keep_(keep) {}
    int colCount() const override { return 21; }
    int rowCount() const override { return 41; }
    qvformula::RangeSummaries* rangeSummaries() const override { return keep_ ? &kept_ : nullptr; }

private:
    bool keep_;
    mutable qvformula::RangeSummaries kept_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::FuzzSetUp();
    static SheetFormulaEngine* engine = InstallSheetSupport();
    const QString text = QString::fromUtf8(fuzzsupport::InputBytes(data, size));
    static const MixedGrid grid;

    using Kind = SheetStructureEdit::Kind;
    for (const qvformula::Syntax syntax : {qvformula::Syntax::File(), qvformula::Syntax{QLatin1Char(',')}}) {
        const qvformula::Parsed parsed = qvformula::Parse(text, syntax);
        qvformula::Evaluate(parsed, grid).toText();
        if (!parsed.ok())
            continue;
        // What a source keeps of its ranges never changes a result, also
        // when the formula is computed a second time from what was kept.
        {
            const LargeGrid plain(false);
            const LargeGrid keeping(true);
            const QString expected = qvformula::Evaluate(parsed, plain).toText();
            if (qvformula::Evaluate(parsed, keeping).toText() != expected ||
                qvformula::Evaluate(parsed, keeping).toText() != expected)
                __builtin_trap();
        }
        QByteArray tokens;
        qvformula::CompileBiff8(parsed, tokens);
        for (const Kind kind : {Kind::InsertRow, Kind::DeleteRow, Kind::InsertCol, Kind::DeleteCol}) {
            for (const int index : {1, 2, 4}) {
                const QString adjusted = qvformula::AdjustFormula(text, {kind, index, {}});
                qvformula::Evaluate(qvformula::Parse(adjusted, syntax), grid).toText();
            }
        }
        // Copied to another cell, as a paste moves it.
        for (const auto& [cols, rows] : {std::pair{1, 2}, std::pair{-2, -1}, std::pair{1000, 100000}})
            qvformula::Evaluate(qvformula::Parse(qvformula::OffsetFormula(text, cols, rows), syntax), grid)
                .toText();
    }

    // Up to 16 lines as the formulas of a 4 x 4 sheet.
    SheetModel sheet;
    sheet.setFormulaEngine(engine);
    sheet.setSize(5, 5);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size() && i < 16; ++i)
        sheet.setCellInput(1 + int(i % 4), 1 + int(i / 4), QLatin1Char('=') + lines.at(i));
    auto show = [&sheet]() {
        for (int row = 1; row < sheet.rowCount(); ++row)
            for (int col = 1; col < sheet.colCount(); ++col)
                sheet.displayText(col, row);
    };
    show();
    sheet.insertRow(2);
    sheet.deleteCol(1);
    sheet.insertCol(3);
    sheet.deleteRow(3);
    show();
    // The cells copied within the program and pasted one cell further on.
    const QString copied = sheet.rectToCellsText({1, 1, 3, 3}, false);
    sheet.pasteCellsText(2, 2, copied);
    sheet.pasteCellsText(1, 1, text); // the input itself as a copy
    show();
    return 0;
}
