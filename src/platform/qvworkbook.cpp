// The workbook data and its XLSX writer on libxlsxwriter.
#include "qvworkbook.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

#include <xlsxwriter.h>

namespace {

// Text as the XML parts of the package may hold it, in UTF-8: characters
// that XML does not allow at all (U+FFFE, U+FFFF and halves of surrogate
// pairs on their own) become U+FFFD, or the file cannot be opened.
// Control characters are written by libxlsxwriter in its own escaped form.
QByteArray xmlText(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < out.size() &&
            QChar::isLowSurrogate(out.at(i + 1).unicode())) {
            ++i; // a pair: a character beyond U+FFFF
            continue;
        }
        if (c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c))
            out[i] = QChar(QChar::ReplacementCharacter);
    }
    return out.toUtf8();
}

} // namespace

int WorkbookSheet::formatIndex(const WorkbookFormat& format)
{
    for (size_t i = 0; i < formats.size(); ++i) {
        if (formats[i] == format)
            return int(i);
    }
    formats.push_back(format);
    return int(formats.size()) - 1;
}

bool IsValidSheetName(const QString& name)
{
    if (name.isEmpty() || name.size() > 31)
        return false;
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char(':') || c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char('?') ||
            c == QLatin1Char('*') || c == QLatin1Char('[') || c == QLatin1Char(']') || c.unicode() < 32)
            return false;
    }
    return true;
}

namespace {

uint8_t borderStyle(int width)
{
    if (width <= 0)
        return LXW_BORDER_NONE;
    if (width == 1)
        return LXW_BORDER_THIN;
    if (width == 2)
        return LXW_BORDER_MEDIUM;
    return LXW_BORDER_THICK;
}

lxw_format* makeFormat(lxw_workbook* book, const WorkbookFormat& f)
{
    lxw_format* format = workbook_add_format(book);
    const QByteArray name = xmlText(f.fontName);
    format_set_font_name(format, name.constData());
    format_set_font_size(format, f.fontSize);
    format_set_font_color(format, f.fontColor == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(f.fontColor));
    if (f.bold)
        format_set_bold(format);
    if (f.italic)
        format_set_italic(format);
    if (f.underline)
        format_set_underline(format, LXW_UNDERLINE_SINGLE);
    if (f.strikeOut)
        format_set_font_strikeout(format);
    if (f.hasFill) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, f.fill == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(f.fill));
    }
    if (f.wrap)
        format_set_text_wrap(format);
    static const uint8_t horizontal[] = {LXW_ALIGN_NONE, LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
    if (f.hAlign > 0 && f.hAlign < 4)
        format_set_align(format, horizontal[f.hAlign]);
    static const uint8_t vertical[] = {LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER, LXW_ALIGN_VERTICAL_BOTTOM};
    if (f.vAlign >= 0 && f.vAlign < 3)
        format_set_align(format, vertical[f.vAlign]);
    if (!f.numberFormat.isEmpty()) {
        const QByteArray code = xmlText(f.numberFormat);
        format_set_num_format(format, code.constData());
    }
    // libxlsxwriter takes 0 as "no colour": black is written as its own value.
    auto color = [](quint32 c) { return c == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(c); };
    const WorkbookBorder* b = f.border;
    if (b[WorkbookLeft].width > 0) {
        format_set_left(format, borderStyle(b[WorkbookLeft].width));
        format_set_left_color(format, color(b[WorkbookLeft].color));
    }
    if (b[WorkbookRight].width > 0) {
        format_set_right(format, borderStyle(b[WorkbookRight].width));
        format_set_right_color(format, color(b[WorkbookRight].color));
    }
    if (b[WorkbookTop].width > 0) {
        format_set_top(format, borderStyle(b[WorkbookTop].width));
        format_set_top_color(format, color(b[WorkbookTop].color));
    }
    if (b[WorkbookBottom].width > 0) {
        format_set_bottom(format, borderStyle(b[WorkbookBottom].width));
        format_set_bottom_color(format, color(b[WorkbookBottom].color));
    }
    return format;
}

} // namespace

namespace {

// The formula as XLSX files write it: "," between arguments, also where the
// formula was typed with ";" (texts in double quotes stay as they are).
QString xlsxFormula(const QString& formula)
{
    QString out = formula;
    bool quoted = false;
    for (QChar& c : out) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char(';'))
            c = QLatin1Char(',');
    }
    return out;
}

// A number as the sheet XML can carry it: libxlsxwriter writes 16
// significant digits, which round the largest doubles up past the largest
// one (1.7976931348623157E+308 becomes 1.797693134862316E+308, read back as
// infinity). Such numbers are written as the largest 16-digit value.
double xlsxNumber(double value)
{
    constexpr double kLargest16Digits = 1.797693134862315e308;
    if (std::isfinite(value) && std::fabs(value) > kLargest16Digits)
        return std::copysign(kLargest16Digits, value);
    return value;
}

} // namespace

QByteArray BuildXlsxWorkbook(const WorkbookSheet& sheet, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return QByteArray();
    };
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    const QByteArray nativePath = QFile::encodeName(path);

    lxw_workbook_options options = {};
    options.constant_memory = LXW_FALSE;
    const QByteArray tmpdir = QFile::encodeName(dir.path());
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    lxw_workbook* book = workbook_new_opt(nativePath.constData(), &options);
    if (!book)
        return fail(QStringLiteral("the workbook could not be created"));
    const QByteArray sheetName = xmlText(sheet.name);
    lxw_worksheet* ws = workbook_add_worksheet(book, IsValidSheetName(sheet.name) ? sheetName.constData() : nullptr);
    if (!ws) {
        workbook_close(book);
        return fail(QStringLiteral("the worksheet could not be added"));
    }
    std::vector<lxw_format*> formats;
    formats.reserve(sheet.formats.size());
    for (const WorkbookFormat& f : sheet.formats)
        formats.push_back(makeFormat(book, f));

    for (const auto& [col, width] : sheet.colWidths)
        worksheet_set_column(ws, lxw_col_t(col), lxw_col_t(col), width, nullptr);
    for (const auto& [row, height] : sheet.rowHeights)
        worksheet_set_row(ws, lxw_row_t(row), height, nullptr);
    for (const WorkbookMerge& m : sheet.merges) {
        worksheet_merge_range(ws, lxw_row_t(m.firstRow), lxw_col_t(m.firstCol), lxw_row_t(m.lastRow),
                              lxw_col_t(m.lastCol), "", nullptr);
    }
    for (const WorkbookCell& c : sheet.cells) {
        lxw_format* format = c.format >= 0 && size_t(c.format) < formats.size() ? formats[size_t(c.format)] : nullptr;
        const lxw_row_t r = lxw_row_t(c.row);
        const lxw_col_t col = lxw_col_t(c.col);
        switch (c.kind) {
        case WorkbookCell::Kind::Blank: worksheet_write_blank(ws, r, col, format); break;
        case WorkbookCell::Kind::Number:
            worksheet_write_number(ws, r, col, xlsxNumber(c.number), format);
            break;
        case WorkbookCell::Kind::Text: {
            const QByteArray text = xmlText(c.text.left(32767));
            worksheet_write_string(ws, r, col, text.constData(), format);
            break;
        }
        case WorkbookCell::Kind::Formula: {
            const QByteArray formula = xmlText(QStringLiteral("=") + xlsxFormula(c.formula));
            // The last result goes with the formula, for readers that do not compute.
            if (c.resultIsNumber) {
                worksheet_write_formula_num(ws, r, col, formula.constData(), format, xlsxNumber(c.number));
            } else {
                const QByteArray result = xmlText(c.text.left(32767));
                worksheet_write_formula_str(ws, r, col, formula.constData(), format, result.constData());
            }
            break;
        }
        }
    }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(result)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    return file.readAll();
}
