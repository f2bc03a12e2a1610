// The ".tbl" table file: an XML document with the title, the scroll
// position, the current cell, the size and the grid's property text wrapped
// in base64 with a CRC-32 checksum; and the older "qvgridversion=1" text
// form, which is read and written back as XML on the next save.
#include <QFileInfo>
#include <QLocale>

#include "QVGrid.h"
#include "mytool.h"
#include "mytranstext.h"
#include "qvxml.h"

namespace {

const char* const kLegacyMark = "qvgridversion=1";

// "a:b" of the old text form: the numbers before and after the first ":".
std::pair<int, int> legacyPair(const QString& value)
{
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {StrToIntDefEx(value, -1), -1};
    return {StrToIntDefEx(value.left(colon), -1), StrToIntDefEx(value.mid(colon + 1), -1)};
}

struct LegacyLine
{
    QString key; // lower case
    QString value;
};

std::vector<LegacyLine> legacyLines(const QString& text)
{
    std::vector<LegacyLine> lines;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        lines.push_back({line.left(eq).toString().toLower(), line.mid(eq + 1).toString()});
    }
    return lines;
}

} // namespace

QString DamagedTableMessage()
{
    return GetText(2761);
}

// ---- the XML form ------------------------------------------------------------

QByteArray BuildTableXml(const TableFileContent& content)
{
    qvxml::Document doc("root", QStringLiteral("UTF-8"));
    qvxml::Node root = doc.Root();
    qvxml::Node header = root.AddChild("header");
    qvxml::Node title = root.AddChild("title");
    qvxml::Node sheet = root.AddChild("spreadsheet");
    header.WriteInteger("version", 1);
    title.WriteString("title", content.TitleText);
    title.WriteBool("bold", content.TitleBold);
    title.WriteBool("italic", content.TitleItalic);
    title.WriteBool("underlined", content.TitleUnderlined);
    title.WriteBool("strikeout", content.TitleStrikeOut);
    title.WriteString("color", ColorToHex(content.TitleColor));
    sheet.WriteInteger("TopRow", content.TopRow);
    sheet.WriteInteger("LeftCol", content.LeftCol);
    sheet.WriteInteger("SelectedRow", content.SelectedRow);
    sheet.WriteInteger("SelectedCol", content.SelectedCol);
    sheet.WriteInteger("colcount", content.ColCount);
    sheet.WriteInteger("rowcount", content.RowCount);
    sheet.WriteString("sheet", EncodeWithChecksum(content.Sheet.toUtf8()));
    return doc.ToBytes();
}

TableXmlReading ReadTableXml(const QByteArray& bytes)
{
    TableXmlReading reading;
    qvxml::Document doc("root", QStringLiteral("UTF-8"));
    reading.ParseError = !doc.Parse(bytes);
    const qvxml::Node root = doc.Root();
    if (!root)
        return reading;
    reading.HasRoot = true;
    // A missing element is a null node: every value then takes its default.
    const qvxml::Node title = root.Child("title");
    const qvxml::Node sheet = root.Child("spreadsheet");
    TableFileContent& c = reading.Content;
    c.TitleText = title.ReadString("title", QString());
    c.TitleBold = title.ReadBool("bold", false);
    c.TitleItalic = title.ReadBool("italic", false);
    c.TitleUnderlined = title.ReadBool("underlined", false);
    c.TitleStrikeOut = title.ReadBool("strikeout", false);
    c.TitleColor = HexToColor(title.ReadString("color", ColorToHex(clWindowText)));
    c.TopRow = sheet.ReadInteger("TopRow", 0);
    c.LeftCol = sheet.ReadInteger("LeftCol", 0);
    c.SelectedRow = sheet.ReadInteger("SelectedRow", 1);
    c.SelectedCol = sheet.ReadInteger("SelectedCol", 1);
    c.ColCount = sheet.ReadInteger("colcount", 0);
    c.RowCount = sheet.ReadInteger("rowcount", 0);
    // Base64 holds no blanks or line breaks of its own: those of a payload
    // wrapped into lines (as base64 tools write it) or indented by an XML
    // editor are dropped before decoding.
    QString encoded = sheet.ReadString("sheet", QString());
    encoded.removeIf([](QChar ch) {
        return ch == QLatin1Char(' ') || ch == QLatin1Char('\t') || ch == QLatin1Char('\r') ||
               ch == QLatin1Char('\n');
    });
    const QByteArray payload = DecodeWithChecksum(encoded);
    const QString text = DecodeTextBytes(payload).trimmed();
    if (text.contains(QLatin1String("profgrid"), Qt::CaseInsensitive)) {
        c.Sheet = text;
        reading.SheetValid = true;
    }
    return reading;
}

// The older form was written in the ANSI code page; a file that an editor
// saved again in UTF-8 or UTF-16 (with its byte-order mark) is read in that
// encoding. ANSI text with letters beyond ASCII is practically never valid
// UTF-8, so files as the older versions wrote them read as before.
bool IsLegacyTableText(const QByteArray& bytes)
{
    return DecodeTextBytes(bytes.left(64)).left(15).toLower() == QLatin1String(kLegacyMark);
}

// ---- TQVGrid ---------------------------------------------------------------------

TableFileContent TQVGrid::fileContent() const
{
    TableFileContent c;
    c.TitleText = TitleText;
    c.TitleBold = TitleBold;
    c.TitleItalic = TitleItalic;
    c.TitleUnderlined = TitleUnderlined;
    c.TitleStrikeOut = TitleStrikeOut;
    c.TitleColor = TitleColor;
    c.TopRow = topRow();
    c.LeftCol = leftCol();
    c.SelectedRow = row();
    c.SelectedCol = col();
    c.ColCount = sheet().colCount();
    c.RowCount = sheet().rowCount();
    c.Sheet = GetSnapshot();
    return c;
}

QByteArray TQVGrid::xmlBytes() const
{
    return BuildTableXml(fileContent());
}

QByteArray TQVGrid::GetXml()
{
    commitEditor();
    return xmlBytes();
}

bool TQVGrid::SaveToFile(const QString& FileName, int backupCount)
{
    lastSaveDeclined_ = false;
    if (myReadOnly_)
        return true;
    // A table that could not be read from this file is not written over it
    // unless the person says so: the file may still hold the only copy.
    if (!damagedFileName_.isEmpty() && FileName == damagedFileName_ && QFileInfo::exists(FileName)) {
        if (AskYesNo(GetText(2760) + QStringLiteral("\r\n\r\n") + FileName) != IDYES) {
            lastSaveDeclined_ = true;
            return false;
        }
    }
    const QByteArray xml = GetXml();
    if (!SaveFileBytesWithBackups(FileName, xml, backupCount))
        return false; // the table stays modified
    SavedChecksum = StrChecksum(xml);
    cachedChecksum_ = SavedChecksum;
    cachedKey_ = checksumKey();
    damagedFileName_.clear();
    return true;
}

TableLoadResult TQVGrid::LoadFromFile(const QString& FileName)
{
    lastSaveDeclined_ = false;
    damagedFileName_.clear();
    Clear();
    // A file that names no title (a legacy table without its header lines)
    // must not show the title of the table loaded before.
    TitleText.clear();
    TitleBold = false;
    TitleItalic = false;
    TitleUnderlined = false;
    TitleStrikeOut = false;
    TitleColor = clWindowText;
    // Nor where the table before was scrolled to.
    if (topRow() != 1)
        setTopRow(1);
    if (leftCol() != 1)
        setLeftCol(1);
    QByteArray bytes;
    LoadFileBytes(FileName, bytes); // a missing file gives empty bytes
    TableLoadResult result;
    if (IsLegacyTableText(bytes)) {
        LoadLegacyText(DecodeTextBytes(bytes));
        result = TableLoadResult::Loaded;
    } else {
        result = LoadFromXml(bytes);
    }
    Normalize();
    ClearUndo();
    SetMyModified(false);
    if (result == TableLoadResult::Damaged)
        damagedFileName_ = FileName;
    return result;
}

TableLoadResult TQVGrid::LoadFromXml(const QByteArray& bytes)
{
    commitEditor();
    if (bytes.trimmed().isEmpty())
        return TableLoadResult::Empty; // no document: the grid stays as it is
    const TableXmlReading reading = ReadTableXml(bytes);
    if (reading.ParseError)
        ShowInfoMessage(QStringLiteral("Error reading table..."));
    if (!reading.HasRoot)
        return TableLoadResult::Damaged;
    const TableFileContent& c = reading.Content;
    TitleText = c.TitleText;
    TitleBold = c.TitleBold;
    TitleItalic = c.TitleItalic;
    TitleUnderlined = c.TitleUnderlined;
    TitleStrikeOut = c.TitleStrikeOut;
    TitleColor = c.TitleColor;
    const bool sheetRead = reading.SheetValid && SetSnapshot(c.Sheet);
    if (!sheetRead)
        ShowInfoMessageSysModal(QStringLiteral("Error: Invalid or damaged Spreadsheet file"));
    Normalize();
    setCurrentCell(c.SelectedCol, row());
    setCurrentCell(col(), c.SelectedRow);
    if (c.TopRow != topRow())
        setTopRow(c.TopRow);
    if (c.LeftCol != leftCol())
        setLeftCol(c.LeftCol);
    return reading.ParseError || !sheetRead ? TableLoadResult::Damaged : TableLoadResult::Loaded;
}

void TQVGrid::LoadLegacyText(const QString& text)
{
    commitEditor();
    const std::vector<LegacyLine> lines = legacyLines(text);

    // 1. The counts; without both the table stays empty.
    int cols = -1;
    int rows = -1;
    for (const LegacyLine& l : lines) {
        if (l.key == QLatin1String("hdrcolcount"))
            cols = StrToIntDefEx(l.value, -1);
        else if (l.key == QLatin1String("hdrrowcount"))
            rows = StrToIntDefEx(l.value, -1);
    }
    if (cols == -1 || rows == -1)
        return;

    // 2. The table and its title.
    NewTable(cols, rows);
    SheetModel& m = sheet();
    m.beginUpdate();
    for (const LegacyLine& l : lines) {
        if (l.key == QLatin1String("hdrtableheader"))
            TitleText = l.value;
        else if (l.key == QLatin1String("hdrtableheaderbold"))
            TitleBold = l.value == QLatin1String("1");
        else if (l.key == QLatin1String("hdrtableheaderitalic"))
            TitleItalic = l.value == QLatin1String("1");
        else if (l.key == QLatin1String("hdrtableheaderunderlined"))
            TitleUnderlined = l.value == QLatin1String("1");
        else if (l.key == QLatin1String("hdrtableheaderstrikeout"))
            TitleStrikeOut = l.value == QLatin1String("1");
        else if (l.key == QLatin1String("hdrtableheadercolor"))
            TitleColor = HexToColor(l.value);
    }
    // 3. Column widths and row heights.
    for (const LegacyLine& l : lines) {
        if (l.key == QLatin1String("colwidth")) {
            const auto [index, width] = legacyPair(l.value);
            if (index >= 0 && index < m.colCount() && width >= 6)
                m.setColWidth(index, width);
        } else if (l.key == QLatin1String("rowheight")) {
            const auto [index, height] = legacyPair(l.value);
            if (index >= 0 && index < m.rowCount() && height >= 6)
                m.setRowHeight(index, height);
        }
    }
    // 4. The cells, in the order of their lines.
    int targetCol = -1;
    int targetRow = -1;
    const QChar separator = DecimalSeparator.isEmpty() ? QLatin1Char('.') : DecimalSeparator.at(0);
    for (const LegacyLine& l : lines) {
        if (l.key == QLatin1String("cell")) {
            const auto [c, r] = legacyPair(l.value);
            // A cell outside the table is skipped with its values.
            const bool inside = m.isValidCell(c, r);
            targetCol = inside ? c : -1;
            targetRow = inside ? r : -1;
            continue;
        }
        if (targetCol == -1 || targetRow == -1)
            continue;
        if (l.key == QLatin1String("text")) {
            if (l.value.startsWith(QLatin1Char('='))) {
                QString formula = l.value.mid(1);
                formula.replace(QLatin1Char('.'), separator);
                m.setCellFormula(targetCol, targetRow, formula);
            } else if (IsNumber(l.value)) {
                bool ok = false;
                const double n = QLocale().toDouble(l.value.trimmed(), &ok);
                if (ok)
                    m.setCellValue(targetCol, targetRow, SheetValue::fromNumber(n));
                else
                    m.setCellText(targetCol, targetRow, l.value);
            } else {
                m.setCellText(targetCol, targetRow, l.value);
            }
            continue;
        }
        int style = 0;
        int side = -1;
        if (l.key == QLatin1String("bold"))
            style = SheetBold;
        else if (l.key == QLatin1String("italic"))
            style = SheetItalic;
        else if (l.key == QLatin1String("underlined"))
            style = SheetUnderline;
        else if (l.key == QLatin1String("strikeout"))
            style = SheetStrikeOut;
        else if (l.key == QLatin1String("borderleft"))
            side = SheetSideLeft;
        else if (l.key == QLatin1String("bordertop"))
            side = SheetSideTop;
        else if (l.key == QLatin1String("borderright"))
            side = SheetSideRight;
        else if (l.key == QLatin1String("borderbottom"))
            side = SheetSideBottom;
        if (style != 0) {
            m.updateCell(targetCol, targetRow, [style](SheetCell& c) { c.font.style |= style; });
        } else if (side >= 0) {
            m.updateCell(targetCol, targetRow, [side](SheetCell& c) { c.border[side] = {1, clBlack}; });
        } else if (l.key == QLatin1String("textcolor")) {
            const TColor color = HexToColor(l.value);
            m.updateCell(targetCol, targetRow, [color](SheetCell& c) { c.font.color = color; });
        }
    }
    // 5. One header row and column.
    m.setFixed(1, 1);
    m.endUpdate();
}
