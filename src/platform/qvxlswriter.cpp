// BIFF8 records of a one-sheet workbook: the workbook globals (fonts,
// formats, cell formats, palette, sheet entry, shared texts) and the sheet
// (sizes, cells, window, merged areas).
#include "qvxlswriter.h"

#include <QHash>

#include <cmath>
#include <cstring>

#include "qvcompoundfile.h"
#include "qvformula.h"

namespace {

constexpr int kMaxRecordData = 8224;
constexpr int kStyleXfCount = 15;
constexpr int kPaletteSize = 56;
constexpr int kFirstCustomFormat = 164;

class Bytes
{
public:
    QByteArray data;
    void u8(int v) { data.append(char(v & 0xFF)); }
    void u16(int v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v)
    {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    }
    void f64(double v)
    {
        char raw[8];
        std::memcpy(raw, &v, 8);
        data.append(raw, 8);
    }
    void utf16(const QString& s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
    // A text with a 16-bit length, always in UTF-16.
    void longText(const QString& s)
    {
        u16(int(s.size()));
        u8(1);
        utf16(s);
    }
    // A text with an 8-bit length.
    void shortText(const QString& s)
    {
        u8(int(s.size()));
        u8(1);
        utf16(s);
    }
};

void record(QByteArray& out, int type, const QByteArray& body)
{
    Bytes head;
    head.u16(type);
    head.u16(int(body.size()));
    out += head.data;
    out += body;
}

// The colours of the workbook, each with its palette index (8 to 63); more
// colours than the palette holds take the nearest one.
class Palette
{
public:
    int index(quint32 rgb)
    {
        rgb &= 0xFFFFFF;
        const auto it = indexes_.constFind(rgb);
        if (it != indexes_.constEnd())
            return *it;
        if (colors_.size() < size_t(kPaletteSize)) {
            colors_.push_back(rgb);
            const int i = 8 + int(colors_.size()) - 1;
            indexes_.insert(rgb, i);
            return i;
        }
        int best = 8;
        qint64 bestDistance = -1;
        for (size_t i = 0; i < colors_.size(); ++i) {
            const qint64 dr = qint64((colors_[i] >> 16) & 0xFF) - qint64((rgb >> 16) & 0xFF);
            const qint64 dg = qint64((colors_[i] >> 8) & 0xFF) - qint64((rgb >> 8) & 0xFF);
            const qint64 db = qint64(colors_[i] & 0xFF) - qint64(rgb & 0xFF);
            const qint64 d = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = 8 + int(i);
            }
        }
        return best;
    }

    QByteArray recordBody() const
    {
        Bytes b;
        b.u16(kPaletteSize);
        for (int i = 0; i < kPaletteSize; ++i) {
            const quint32 c = size_t(i) < colors_.size() ? colors_[size_t(i)] : 0xFFFFFF;
            b.u8(int((c >> 16) & 0xFF));
            b.u8(int((c >> 8) & 0xFF));
            b.u8(int(c & 0xFF));
            b.u8(0);
        }
        return b.data;
    }

private:
    std::vector<quint32> colors_;
    QHash<quint32, int> indexes_;
};

struct FontKey
{
    QString name;
    int twips = 200;
    int color = 8;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    bool operator==(const FontKey& o) const = default;
};

QByteArray fontBody(const FontKey& f)
{
    Bytes b;
    b.u16(f.twips);
    b.u16((f.italic ? 0x02 : 0) | (f.strikeOut ? 0x08 : 0));
    b.u16(f.color);
    b.u16(f.bold ? 700 : 400);
    b.u16(0);               // escapement
    b.u8(f.underline ? 1 : 0);
    b.u8(0);                // family
    b.u8(0);                // character set
    b.u8(0);
    b.shortText(f.name.left(255));
    return b.data;
}

int borderLine(int width)
{
    if (width <= 0)
        return 0;
    if (width == 1)
        return 1; // thin
    if (width == 2)
        return 2; // medium
    return 5;     // thick
}

// The shared-text table, split into CONTINUE records where it grows past
// the record size; a text cut there goes on after a new option byte.
QByteArray sstRecords(const QStringList& strings, quint32 total)
{
    QByteArray out;
    Bytes current;
    current.u32(total);
    current.u32(quint32(strings.size()));
    int type = 0x00FC;
    auto flush = [&]() {
        record(out, type, current.data);
        current.data.clear();
        type = 0x003C;
    };
    for (const QString& s : strings) {
        if (current.data.size() + 3 + (s.isEmpty() ? 0 : 2) > kMaxRecordData)
            flush();
        current.u16(int(s.size()));
        current.u8(1);
        qsizetype done = 0;
        while (done < s.size()) {
            qsizetype room = (kMaxRecordData - current.data.size()) / 2;
            if (room <= 0) {
                flush();
                current.u8(1); // the rest is UTF-16 too
                room = (kMaxRecordData - 1) / 2;
            }
            const qsizetype n = std::min(room, s.size() - done);
            current.utf16(s.mid(done, n));
            done += n;
        }
    }
    flush();
    return out;
}

} // namespace

QByteArray BuildXlsWorkbook(const WorkbookSheet& sheet, QString* error)
{
    for (const WorkbookCell& c : sheet.cells) {
        if (c.row < 0 || c.col < 0 || c.row >= kXlsMaxRows || c.col >= kXlsMaxCols) {
            if (error)
                *error = QStringLiteral("The table is larger than an XLS file can hold (65536 rows, 256 columns).");
            return {};
        }
    }

    Palette palette;
    const int black = palette.index(0);
    (void)black;

    // Fonts: four copies of the default first (index 4 does not exist in
    // the file form), then one record per font used, from index 5 on.
    const WorkbookFormat defaults;
    std::vector<FontKey> fonts;
    auto fontOf = [&](const WorkbookFormat& f) {
        FontKey k;
        k.name = f.fontName.isEmpty() ? QStringLiteral("Arial") : f.fontName;
        k.twips = std::clamp(int(std::lround(f.fontSize * 20)), 20, 8191);
        k.color = palette.index(f.fontColor);
        k.bold = f.bold;
        k.italic = f.italic;
        k.underline = f.underline;
        k.strikeOut = f.strikeOut;
        for (size_t i = 0; i < fonts.size(); ++i) {
            if (fonts[i] == k)
                return int(i) + 5;
        }
        fonts.push_back(k);
        return int(fonts.size()) + 4;
    };
    const FontKey defaultFont{QStringLiteral("Arial"), 200, palette.index(defaults.fontColor)};

    // Number formats.
    QStringList formatCodes;
    auto formatOf = [&](const QString& code) {
        if (code.isEmpty())
            return 0;
        qsizetype i = formatCodes.indexOf(code);
        if (i < 0) {
            formatCodes << code;
            i = formatCodes.size() - 1;
        }
        return kFirstCustomFormat + int(i);
    };

    // Cell formats.
    QByteArray xfRecords;
    for (int i = 0; i < kStyleXfCount; ++i) {
        Bytes b;
        b.u16(0);
        b.u16(0);
        b.u16(0xFFF5); // locked, style, no parent
        b.u8(0x20);    // bottom aligned
        b.u8(0);
        b.u8(0);
        b.u8(i == 0 ? 0 : 0xF4);
        b.u32(0);
        b.u32(0);
        b.u16(64 | (65 << 7));
        record(xfRecords, 0x00E0, b.data);
    }
    for (const WorkbookFormat& f : sheet.formats) {
        Bytes b;
        b.u16(fontOf(f));
        b.u16(formatOf(f.numberFormat.left(255)));
        b.u16(0x0001); // locked, parent style 0
        b.u8((std::clamp(f.hAlign, 0, 3)) | (f.wrap ? 0x08 : 0) | (std::clamp(f.vAlign, 0, 2) << 4));
        b.u8(0);
        b.u8(0);
        b.u8(0xFC);
        auto line = [&](int side) { return borderLine(f.border[side].width); };
        auto color = [&](int side) { return f.border[side].width > 0 ? palette.index(f.border[side].color) : 0; };
        const quint32 lines = quint32(line(WorkbookLeft)) | (quint32(line(WorkbookRight)) << 4) |
                              (quint32(line(WorkbookTop)) << 8) | (quint32(line(WorkbookBottom)) << 12) |
                              (quint32(color(WorkbookLeft)) << 16) | (quint32(color(WorkbookRight)) << 23);
        b.u32(lines);
        const quint32 more = quint32(color(WorkbookTop)) | (quint32(color(WorkbookBottom)) << 7) |
                             (quint32(f.hasFill ? 1 : 0) << 26);
        b.u32(more);
        b.u16(f.hasFill ? (palette.index(f.fill) | (64 << 7)) : (64 | (65 << 7)));
        record(xfRecords, 0x00E0, b.data);
    }

    // Shared texts.
    QStringList strings;
    QHash<QString, int> stringIndex;
    quint32 textCells = 0;
    for (const WorkbookCell& c : sheet.cells) {
        if (c.kind != WorkbookCell::Kind::Text)
            continue;
        const QString t = c.text.left(32767);
        ++textCells;
        if (!stringIndex.contains(t)) {
            stringIndex.insert(t, int(strings.size()));
            strings << t;
        }
    }

    // ---- the sheet -------------------------------------------------------------
    QByteArray sheetStream;
    {
        Bytes bof;
        bof.u16(0x0600);
        bof.u16(0x0010);
        bof.u16(0x0DBB);
        bof.u16(0x07CC);
        bof.u32(0);
        bof.u32(0x06);
        record(sheetStream, 0x0809, bof.data);

        int lastRow = -1, lastCol = -1;
        for (const WorkbookCell& c : sheet.cells) {
            lastRow = std::max(lastRow, c.row);
            lastCol = std::max(lastCol, c.col);
        }
        Bytes dim;
        dim.u32(0);
        dim.u32(quint32(lastRow + 1));
        dim.u16(0);
        dim.u16(lastCol + 1);
        dim.u16(0);
        record(sheetStream, 0x0200, dim.data);

        for (const auto& [col, width] : sheet.colWidths) {
            if (col < 0 || col >= kXlsMaxCols)
                continue;
            Bytes b;
            b.u16(col);
            b.u16(col);
            b.u16(std::clamp(int(std::lround(width * 256)), 0, 0xFFFF));
            b.u16(kStyleXfCount);
            b.u16(0);
            b.u16(0);
            record(sheetStream, 0x007D, b.data);
        }
        for (const auto& [row, height] : sheet.rowHeights) {
            if (row < 0 || row >= kXlsMaxRows)
                continue;
            Bytes b;
            b.u16(row);
            b.u16(0);
            b.u16(lastCol + 1);
            b.u16(std::clamp(int(std::lround(height * 20)), 1, 0x7FFF));
            b.u16(0);
            b.u16(0);
            b.u8(0x40); // the height is set, not taken from the font
            b.u8(0x01);
            b.u16(kStyleXfCount);
            record(sheetStream, 0x0208, b.data);
        }

        for (const WorkbookCell& c : sheet.cells) {
            const int xf = kStyleXfCount + std::clamp(c.format, 0, int(sheet.formats.size()) - 1);
            Bytes b;
            b.u16(c.row);
            b.u16(c.col);
            b.u16(xf);
            WorkbookCell::Kind kind = c.kind;
            QByteArray tokens;
            if (kind == WorkbookCell::Kind::Formula) {
                const qvformula::Parsed parsed = qvformula::Parse(c.formula, qvformula::Syntax::File());
                // A formula the file form cannot hold keeps its last result.
                if (!qvformula::CompileBiff8(parsed, tokens))
                    kind = c.resultIsNumber ? WorkbookCell::Kind::Number : WorkbookCell::Kind::Text;
            }
            switch (kind) {
            case WorkbookCell::Kind::Blank: record(sheetStream, 0x0201, b.data); break;
            case WorkbookCell::Kind::Number:
                b.f64(c.number);
                record(sheetStream, 0x0203, b.data);
                break;
            case WorkbookCell::Kind::Text: {
                const QString key = c.text.left(32767);
                if (!stringIndex.contains(key)) {
                    stringIndex.insert(key, int(strings.size()));
                    strings << key;
                }
                if (c.kind == WorkbookCell::Kind::Formula)
                    ++textCells; // the last result of a formula, counted here

                b.u32(quint32(stringIndex.value(key)));
                record(sheetStream, 0x00FD, b.data);
                break;
            }
            case WorkbookCell::Kind::Formula: {
                const bool textResult = !c.resultIsNumber;
                const bool errorResult = textResult && qvformula::IsErrorValue(c.text);
                if (!textResult) {
                    b.f64(c.number);
                } else if (errorResult) {
                    b.u8(0x02);
                    b.u8(0);
                    b.u8(quint8(qvformula::Biff8ErrorCode(c.text)));
                    b.u8(0);
                    b.u16(0);
                    b.u16(0xFFFF);
                } else {
                    b.u8(c.text.isEmpty() ? 0x03 : 0x00);
                    b.u8(0);
                    b.u8(0);
                    b.u8(0);
                    b.u16(0);
                    b.u16(0xFFFF);
                }
                b.u16(0x0002); // computed again when the file is opened
                b.u32(0);
                b.u16(int(tokens.size()));
                b.data += tokens;
                record(sheetStream, 0x0006, b.data);
                if (textResult && !errorResult && !c.text.isEmpty()) {
                    Bytes s;
                    s.longText(c.text.left(std::min<qsizetype>(32767, (kMaxRecordData - 3) / 2)));
                    record(sheetStream, 0x0207, s.data);
                }
                break;
            }
            }
        }

        Bytes window;
        window.u16(0x06B6);
        window.u16(0);
        window.u16(0);
        window.u16(64);
        window.u16(0);
        window.u16(0);
        window.u16(0);
        window.u32(0);
        record(sheetStream, 0x023E, window.data);

        for (size_t start = 0; start < sheet.merges.size(); start += 1026) {
            const size_t n = std::min<size_t>(1026, sheet.merges.size() - start);
            Bytes b;
            b.u16(int(n));
            for (size_t i = start; i < start + n; ++i) {
                const WorkbookMerge& m = sheet.merges[i];
                b.u16(std::clamp(m.firstRow, 0, kXlsMaxRows - 1));
                b.u16(std::clamp(m.lastRow, 0, kXlsMaxRows - 1));
                b.u16(std::clamp(m.firstCol, 0, kXlsMaxCols - 1));
                b.u16(std::clamp(m.lastCol, 0, kXlsMaxCols - 1));
            }
            record(sheetStream, 0x00E5, b.data);
        }
        record(sheetStream, 0x000A, {});
    }

    // ---- the workbook globals ------------------------------------------------------
    QByteArray globals;
    Bytes bof;
    bof.u16(0x0600);
    bof.u16(0x0005);
    bof.u16(0x0DBB);
    bof.u16(0x07CC);
    bof.u32(0);
    bof.u32(0x06);
    record(globals, 0x0809, bof.data);
    Bytes codepage;
    codepage.u16(1200);
    record(globals, 0x0042, codepage.data);
    Bytes window1;
    window1.u16(0);
    window1.u16(0);
    window1.u16(0x4000);
    window1.u16(0x2000);
    window1.u16(0x0038);
    window1.u16(0);
    window1.u16(0);
    window1.u16(1);
    window1.u16(0x0258);
    record(globals, 0x003D, window1.data);
    Bytes dateMode;
    dateMode.u16(0);
    record(globals, 0x0022, dateMode.data);
    for (int i = 0; i < 4; ++i)
        record(globals, 0x0031, fontBody(defaultFont));
    for (const FontKey& f : fonts)
        record(globals, 0x0031, fontBody(f));
    for (qsizetype i = 0; i < formatCodes.size(); ++i) {
        Bytes b;
        b.u16(kFirstCustomFormat + int(i));
        b.longText(formatCodes.at(i));
        record(globals, 0x041E, b.data);
    }
    globals += xfRecords;
    Bytes style;
    style.u16(0x8000);
    style.u8(0);
    style.u8(0xFF);
    record(globals, 0x0293, style.data);
    record(globals, 0x0092, palette.recordBody());

    const QString name = IsValidSheetName(sheet.name) ? sheet.name : QStringLiteral("Sheet1");
    Bytes boundSheet;
    boundSheet.u32(0); // the sheet's position, set below
    boundSheet.u8(0);
    boundSheet.u8(0);
    boundSheet.shortText(name);
    const qsizetype boundSheetAt = globals.size() + 4;
    record(globals, 0x0085, boundSheet.data);
    globals += sstRecords(strings, textCells);
    record(globals, 0x000A, {});

    const quint32 sheetOffset = quint32(globals.size());
    for (int i = 0; i < 4; ++i)
        globals[boundSheetAt + i] = char((sheetOffset >> (8 * i)) & 0xFF);

    return BuildCompoundFile(QStringLiteral("Workbook"), globals + sheetStream);
}
