// The workbook writers: the compound file's structure, the BIFF8 records of
// the XLS file, the parts of the XLSX file, and both opened by LibreOffice
// when it is installed.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <pugixml.hpp>

#include "qvcompoundfile.h"
#include "qvxlswriter.h"
#include "testsupport.h"
#include "workbook_readers.h"

using namespace workbooktest;

namespace {

// A formatted sheet: a title row merged over three columns, numbers, a
// long text, a formula with its result, a number format, borders and fills.
WorkbookSheet sampleSheet()
{
    // Each index that formatIndex returns goes into the cells that share the format. The tests
    // below depend on these exact values and on the order the cells are added in, so a change here
    // has to be carried into their expected numbers.
    WorkbookSheet s;
    s.name = QStringLiteral("Prices");
    s.colWidths[0] = 12.5;
    s.colWidths[2] = 20;
    s.rowHeights[0] = 30;
    WorkbookFormat title;
    title.bold = true;
    title.fontSize = 14;
    title.fontColor = 0xCC0000;
    title.hasFill = true;
    title.fill = 0xFFFF00;
    title.hAlign = 2;
    const int titleFormat = s.formatIndex(title);
    WorkbookFormat money;
    money.numberFormat = QStringLiteral("#,##0.00");
    // The first number is the line style and the second the colour. Style 2 comes back as "medium"
    // and 1 as thin, so the bottom and left edges can be told apart when the XF record is read.
    money.border[WorkbookBottom] = {2, 0x0000FF};
    money.border[WorkbookLeft] = {1, 0};
    const int moneyFormat = s.formatIndex(money);
    WorkbookFormat wrapped;
    wrapped.wrap = true;
    wrapped.italic = true;
    const int wrapFormat = s.formatIndex(wrapped);

    // The returned reference points into s.cells, and a later push_back may move the elements.
    // Finish with one cell before adding the next, as is done with sum before unknown is added.
    auto add = [&](int row, int col, WorkbookCell::Kind kind, int format) -> WorkbookCell& {
        WorkbookCell c;
        c.row = row;
        c.col = col;
        c.kind = kind;
        c.format = format;
        s.cells.push_back(c);
        return s.cells.back();
    };
    add(0, 0, WorkbookCell::Kind::Text, titleFormat).text = QStringLiteral("Summe – Preise");
    // These two blanks hold nothing but the title format. They make the writer emit formatted
    // empty cells under the merged area, which the XLS test looks for.
    add(0, 1, WorkbookCell::Kind::Blank, titleFormat);
    add(0, 2, WorkbookCell::Kind::Blank, titleFormat);
    add(1, 0, WorkbookCell::Kind::Number, moneyFormat).number = 1.5;
    // At two bytes a character this is 10000 bytes, more than the 8224 a single BIFF8 record can
    // hold.
    add(1, 1, WorkbookCell::Kind::Text, wrapFormat).text = QString(5000, QLatin1Char('x')); // crosses a CONTINUE
    add(2, 0, WorkbookCell::Kind::Number, moneyFormat).number = 2.25;
    WorkbookCell& sum = add(3, 0, WorkbookCell::Kind::Formula, moneyFormat);
    sum.formula = QStringLiteral("SUM(A2:A3)");
    sum.number = 3.75;
    // A function BIFF8 does not have: the file gets the last result.
    WorkbookCell& unknown = add(3, 1, WorkbookCell::Kind::Formula, 0);
    // The first semicolon separates arguments, the second is part of a quoted text. A writer that
    // changes separators must change the first and leave the second alone.
    unknown.formula = QStringLiteral("IFERROR(A2/0;\"no;ne\")");
    unknown.resultIsNumber = false;
    unknown.text = QStringLiteral("none");
    s.merges.push_back({0, 0, 0, 2});
    return s;
}

const BiffRecord* findRecord(const std::vector<BiffRecord>& records, int type, int nth = 0)
{
    for (const BiffRecord& r : records) {
        // The type is compared first, so nth only counts down on records of that type: nth = 1
        // skips one match and returns the second. The pointer refers into the caller's vector and
        // is valid only while that vector is alive and unchanged.
        if (r.type == type && nth-- == 0)
            return &r;
    }
    return nullptr;
}

// The CSV text LibreOffice made of the file in outDir, or empty.
QString convertedCsv(const QString& file, const QString& outDir)
{
    // The converted file keeps the base name and loses the old suffix, so two inputs converted
    // into the same folder need different base names.
    const QString csv = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".csv"));
    return QString::fromUtf8(testsupport::readBytes(csv));
}

} // namespace

TEST(CompoundFile, SmallAndLargeStreamsReadBack)
{
    // Under 4096 bytes (mini stream), just over, and past the 109 FAT
    // sectors the header can list (extra DIFAT sectors).
    for (qsizetype size : {qsizetype(0), qsizetype(100), qsizetype(4095), qsizetype(4096), qsizetype(8 * 1024 * 1024)}) {
        // 4095 and 4096 lie on either side of the mini stream limit. With 512-byte sectors, 8 MiB
        // takes 16384 sectors; a FAT sector lists 128 of them, so 128 FAT sectors are needed, more
        // than the header's 109.
        QByteArray stream(size, '\0');
        // i * 7 alone repeats every 256 bytes; adding i / 256 shifts each block by one. Bytes 0,
        // 256 and 512 become 0, 1 and 2, so neighbouring sectors differ and a swapped or repeated
        // one shows up in the comparison.
        for (qsizetype i = 0; i < size; ++i)
            stream[i] = char((i * 7 + i / 256) & 0xFF);
        const CompoundFile file = ReadCompoundFile(BuildCompoundFile(QStringLiteral("Workbook"), stream));
        ASSERT_TRUE(file.error.isEmpty()) << size << ": " << file.error.toStdString();
        EXPECT_EQ(file.names, QStringList({"Root Entry", "Workbook"}));
        ASSERT_TRUE(file.streams.count(QStringLiteral("Workbook")));
        EXPECT_TRUE(file.streams.at(QStringLiteral("Workbook")) == stream) << size;
    }
}

// The file is read from the outside in: the compound file gives the Workbook stream, its global
// records give the sheet's position, and the cell records point back to shared texts and XF
// records in the globals. The ASSERTs stop the test before a missing step is dereferenced.
TEST(XlsWriter, RecordsCarryTheMapping)
{
    const QByteArray xls = BuildXlsWorkbook(sampleSheet());
    const CompoundFile file = ReadCompoundFile(xls);
    ASSERT_TRUE(file.error.isEmpty()) << file.error.toStdString();
    const QByteArray stream = file.streams.at(QStringLiteral("Workbook"));
    const std::vector<BiffRecord> globals = ReadBiffRecords(stream);
    ASSERT_FALSE(globals.empty());
    // A BOF record opens the globals, with 5 at offset 2 marking them as such, and an EOF record
    // closes them. The sheet's own records have the same frame, with 0x0010 as the type.
    EXPECT_EQ(globals.front().type, 0x0809);
    EXPECT_EQ(U16(globals.front().data, 2), 0x0005);
    EXPECT_EQ(globals.back().type, 0x000A);

    // Sheet entry: its name and the position of the sheet's BOF.
    const BiffRecord* sheetEntry = findRecord(globals, 0x0085);
    ASSERT_TRUE(sheetEntry);
    const QByteArray& e = sheetEntry->data;
    QString name;
    // The character count is a single byte at offset 6 and the text starts at offset 8 with two
    // bytes a character, so the six letters of "Prices" take bytes 8 to 19.
    for (int i = 0; i < quint8(e.at(6)); ++i)
        name += QChar(U16(e, 8 + i * 2));
    EXPECT_EQ(name, "Prices");
    // The position at offset 0 counts from the start of the Workbook stream, not from the start of
    // the compound file.
    const std::vector<BiffRecord> sheet = ReadBiffRecords(stream, U32(e, 0));
    ASSERT_FALSE(sheet.empty());
    EXPECT_EQ(sheet.front().type, 0x0809);
    EXPECT_EQ(U16(sheet.front().data, 2), 0x0010);
    EXPECT_EQ(sheet.back().type, 0x000A);

    // Fonts: the title font is bold 14 pt; a custom number format.
    bool boldFourteen = false;
    // Font height is in twentieths of a point, so 14 pt is 280, and weight 700 is bold. Both must
    // hold in the same record, as the globals may carry other fonts.
    for (const BiffRecord& r : globals)
        boldFourteen |= r.type == 0x0031 && U16(r.data, 0) == 280 && U16(r.data, 6) == 700;
    EXPECT_TRUE(boldFourteen);
    const BiffRecord* format = findRecord(globals, 0x041E);
    ASSERT_TRUE(format);
    // Custom number formats are numbered from 164; lower numbers are left to the built-in ones.
    EXPECT_EQ(U16(format->data, 0), 164);
    QString code;
    for (int i = 0; i < U16(format->data, 2); ++i)
        code += QChar(U16(format->data, 5 + i * 2));
    EXPECT_EQ(code, "#,##0.00");

    // Shared texts, including the long one cut across a CONTINUE record.
    const QStringList strings = ReadSharedStrings(globals);
    ASSERT_GE(strings.size(), 3);
    // The positions follow the order in which the cells were added, title first and long text
    // second.
    EXPECT_EQ(strings.at(0), QStringLiteral("Summe – Preise"));
    EXPECT_EQ(strings.at(1), QString(5000, QLatin1Char('x')));
    EXPECT_TRUE(strings.contains(QStringLiteral("none"))); // the result of the formula BIFF8 cannot hold
    EXPECT_TRUE(findRecord(globals, 0x003C));

    // Cells.
    const BiffRecord* number = findRecord(sheet, 0x0203);
    ASSERT_TRUE(number);
    // The first NUMBER record is A2: row 1 counted from zero. The row is at offset 0, the XF index
    // at 4 and the value at 6.
    EXPECT_EQ(U16(number->data, 0), 1);
    EXPECT_DOUBLE_EQ(F64(number->data, 6), 1.5);
    const BiffRecord* formula = findRecord(sheet, 0x0006);
    ASSERT_TRUE(formula);
    EXPECT_EQ(U16(formula->data, 0), 3);
    EXPECT_DOUBLE_EQ(F64(formula->data, 6), 3.75);
    // The formula's tokens start at offset 22, after the fixed fields and their own length.
    // Comparing everything up to the end also shows that no extra bytes follow.
    EXPECT_EQ(formula->data.mid(22).toHex(), "250100020000c000c042010400");
    // The sheet has two formula cells but only SUM becomes a FORMULA record; the IFERROR cell is
    // stored as its text result.
    EXPECT_EQ(std::count_if(sheet.begin(), sheet.end(), [](const BiffRecord& r) { return r.type == 0x0006; }), 1);
    EXPECT_TRUE(findRecord(sheet, 0x0201)); // formatted blanks of the merged area

    // The money cell's format: medium bottom border, thin left border.
    const int xf = U16(number->data, 4);
    // A cell's XF index is the position of the record among all XF records of the globals, counted
    // from zero, so they are collected in file order.
    std::vector<const BiffRecord*> xfs;
    for (const BiffRecord& r : globals) {
        if (r.type == 0x00E0)
            xfs.push_back(&r);
    }
    ASSERT_LT(size_t(xf), xfs.size());
    // Each edge's style takes four bits: left in bits 0 to 3, bottom in bits 12 to 15. Left 1 and
    // bottom 2, with the other edges at zero, give 0x2001 in the low half.
    const quint32 lines = U32(xfs[size_t(xf)]->data, 10);
    EXPECT_EQ(lines & 0xF, 1u);          // left thin
    EXPECT_EQ((lines >> 12) & 0xF, 2u);  // bottom medium
    // The first shared-text cell is the title in A1; the second, fetched with nth = 1 further
    // down, is the wrapped text in B2.
    const int titleXf = U16(findRecord(sheet, 0x00FD)->data, 4);
    const QByteArray& t = xfs[size_t(titleXf)]->data;
    EXPECT_EQ(quint8(t.at(6)) & 0x07, 2);             // centred
    EXPECT_EQ((U32(t, 14) >> 26) & 0x3F, 1u);         // solid fill
    EXPECT_TRUE(quint8(xfs[size_t(U16(findRecord(sheet, 0x00FD, 1)->data, 4))]->data.at(6)) & 0x08); // wrap

    // Sizes and the merged area.
    const BiffRecord* colInfo = findRecord(sheet, 0x007D);
    ASSERT_TRUE(colInfo);
    // Column width is stored in 1/256 of a character: 12.5 * 256 = 3200.
    EXPECT_EQ(U16(colInfo->data, 4), 3200); // 12.5 characters
    const BiffRecord* row = findRecord(sheet, 0x0208);
    ASSERT_TRUE(row);
    EXPECT_EQ(U16(row->data, 6), 600); // 30 points in twips
    const BiffRecord* merged = findRecord(sheet, 0x00E5);
    ASSERT_TRUE(merged);
    // One area, then first row, last row, first column and last column as little-endian 16-bit
    // values: rows 0 to 0, columns 0 to 2.
    EXPECT_EQ(merged->data.toHex(), "01000000000000000200");
}

TEST(XlsWriter, RefusesWhatTheFileFormCannotHold)
{
    WorkbookSheet s;
    WorkbookCell c;
    // Rows count from zero, so kXlsMaxRows is the first row that does not fit. One such cell makes
    // the whole build fail with an empty result and a message, rather than being dropped.
    c.row = kXlsMaxRows;
    c.kind = WorkbookCell::Kind::Number;
    s.cells.push_back(c);
    QString error;
    EXPECT_TRUE(BuildXlsWorkbook(s, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(XlsxWriter, PackageReadsBack)
{
    QString error;
    const QByteArray xlsx = BuildXlsxWorkbook(sampleSheet(), &error);
    ASSERT_FALSE(xlsx.isEmpty()) << error.toStdString();

    pugi::xml_document book;
    const QByteArray workbookXml = ZipMember(xlsx, QStringLiteral("xl/workbook.xml"));
    ASSERT_TRUE(book.load_buffer(workbookXml.constData(), size_t(workbookXml.size())));
    EXPECT_STREQ(book.child("workbook").child("sheets").child("sheet").attribute("name").value(), "Prices");

    pugi::xml_document shared;
    const QByteArray sharedXml = ZipMember(xlsx, QStringLiteral("xl/sharedStrings.xml"));
    ASSERT_TRUE(shared.load_buffer(sharedXml.constData(), size_t(sharedXml.size())));
    QStringList strings;
    // The order of the si elements matters, because a cell refers to its text by position in this
    // list.
    for (pugi::xml_node si : shared.child("sst").children("si"))
        strings << QString::fromUtf8(si.child("t").text().get());

    pugi::xml_document doc;
    const QByteArray sheetXml = ZipMember(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_TRUE(doc.load_buffer(sheetXml.constData(), size_t(sheetXml.size())));
    const pugi::xml_node ws = doc.child("worksheet");
    // The nodes are handles into doc, so the map can be used only while doc exists. Looking up a
    // missing cell yields an empty node whose text reads as "" or 0, which fails the check without
    // crashing.
    std::map<QString, pugi::xml_node> cells;
    for (pugi::xml_node r : ws.child("sheetData").children("row")) {
        for (pugi::xml_node c : r.children("c"))
            cells[QString::fromUtf8(c.attribute("r").value())] = c;
    }
    ASSERT_TRUE(cells.count("A1"));
    EXPECT_STREQ(cells["A1"].attribute("t").value(), "s");
    // For type "s" the v element holds an index into the shared texts, not the text itself.
    // QStringList::value returns an empty string when the index is out of range.
    EXPECT_EQ(strings.value(cells["A1"].child("v").text().as_int()), QStringLiteral("Summe – Preise"));
    EXPECT_DOUBLE_EQ(cells["A2"].child("v").text().as_double(), 1.5);
    EXPECT_STREQ(cells["A4"].child("f").text().get(), "SUM(A2:A3)");
    EXPECT_DOUBLE_EQ(cells["A4"].child("v").text().as_double(), 3.75);
    // "," between arguments; a text result goes with its formula.
    EXPECT_STREQ(cells["B4"].child("f").text().get(), "IFERROR(A2/0,\"no;ne\")");
    // "str" marks a text result written directly in v, unlike "s", where v would be an index.
    EXPECT_STREQ(cells["B4"].attribute("t").value(), "str");
    EXPECT_STREQ(cells["B4"].child("v").text().get(), "none");
    EXPECT_STREQ(ws.child("mergeCells").child("mergeCell").attribute("ref").value(), "A1:C1");
    const pugi::xml_node firstRow = ws.child("sheetData").child("row");
    EXPECT_DOUBLE_EQ(firstRow.attribute("ht").as_double(), 30);
    EXPECT_TRUE(firstRow.attribute("customHeight").as_bool());
    EXPECT_TRUE(ws.child("cols").child("col"));

    const QByteArray styles = ZipMember(xlsx, QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0.00\""));
    EXPECT_TRUE(styles.contains("<b/>"));
    // The format's 0xCC0000 has no alpha, so the file's colour gets FF, opaque, in front.
    EXPECT_TRUE(styles.contains("FFCC0000"));
    EXPECT_TRUE(styles.contains("wrapText=\"1\""));
    EXPECT_TRUE(styles.contains("style=\"medium\""));
}

TEST(WorkbookWriters, LibreOfficeOpensBoth)
{
    if (testsupport::officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const WorkbookSheet sheet = sampleSheet();
    // The base names differ on purpose: with "book" for both, the second conversion would
    // overwrite the first one's CSV.
    const QString xls = dir.filePath(QStringLiteral("book.xls"));
    const QString xlsx = dir.filePath(QStringLiteral("bookx.xlsx"));
    ASSERT_TRUE(testsupport::writeBytes(xls, BuildXlsWorkbook(sheet)));
    ASSERT_TRUE(testsupport::writeBytes(xlsx, BuildXlsxWorkbook(sheet)));
    // One run for both files: the text filter's options are comma, double
    // quote, UTF-8.
    QString output;
    ASSERT_TRUE(testsupport::runOffice({QStringLiteral("--convert-to"),
                                        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                        QStringLiteral("--outdir"), dir.path(), xls, xlsx},
                                       &output))
        << output.toStdString();
    for (const QString& file : {xls, xlsx}) {
        const QString csv = convertedCsv(file, dir.path());
        const QStringList lines = csv.split(QStringLiteral("\n"));
        ASSERT_GE(lines.size(), 4) << file.toStdString();
        EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("Summe – Preise"))) << file.toStdString();
        // The text is 1.50 and not 1.5 only if the "#,##0.00" format reached LibreOffice along
        // with the number.
        EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("1.50,xx"))) << file.toStdString(); // number format
        EXPECT_TRUE(lines.at(1).contains(QString(5000, QLatin1Char('x')))) << file.toStdString();
        // Only A4 is compared here, since B4 is plain text in the XLS file but still a formula in
        // the XLSX file.
        EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("3.75,"))) << file.toStdString();
    }
}

// Characters XML does not allow (U+FFFE, U+FFFF, half a surrogate pair) are
// written as U+FFFD: the package stays well-formed and opens with its texts.
TEST(XlsxWriter, CharactersXmlDoesNotAllowBecomeReplacementCharacters)
{
    WorkbookSheet sheet;
    sheet.name = QStringLiteral("S") + QChar(0xFFFE);
    // U+1F600 needs a valid surrogate pair in UTF-16. It must come through unchanged, which shows
    // that only unpaired halves are replaced.
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString texts[] = {QStringLiteral("a") + QChar(0xFFFE) + QStringLiteral("b"),
                             QStringLiteral("c") + QChar(0xFFFF) + smiley,
                             QStringLiteral("d") + QChar(0xD800) + QStringLiteral("e") + QChar(0xDC00)};
    for (int r = 0; r < 3; ++r) {
        WorkbookCell c;
        c.row = r;
        c.kind = WorkbookCell::Kind::Text;
        c.text = texts[r];
        sheet.cells.push_back(c);
    }
    // Text cells put mere indexes into the sheet's XML, so this formula and its result are what
    // bring forbidden characters into sheet1.xml. The cell belongs to row 0 but is added after row
    // 2, so the writer also has to cope with cells out of row order.
    WorkbookCell f;
    f.row = 0;
    f.col = 1;
    f.kind = WorkbookCell::Kind::Formula;
    f.formula = QStringLiteral("A1&\"") + QChar(0xFFFF) + QStringLiteral("\"");
    f.resultIsNumber = false;
    f.text = texts[0] + QChar(0xFFFF);
    sheet.cells.push_back(f);
    const QByteArray xlsx = BuildXlsxWorkbook(sheet);
    ASSERT_FALSE(xlsx.isEmpty());

    const QByteArray replacement = QString(QChar(QChar::ReplacementCharacter)).toUtf8();
    for (const char* member : {"xl/workbook.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
        const QByteArray xml = ZipMember(xlsx, QString::fromLatin1(member));
        ASSERT_FALSE(xml.isEmpty()) << member;
        // These are the UTF-8 forms of U+FFFE and U+FFFF. The replacement character is EF BF BD,
        // differing only in the last byte.
        EXPECT_FALSE(xml.contains("\xEF\xBF\xBE") || xml.contains("\xEF\xBF\xBF")) << member;
        // In UTF-8, ED followed by A0 or more would encode a surrogate; the last character before
        // that range, U+D7FF, starts ED 9F.
        for (qsizetype i = 0; i + 1 < xml.size(); ++i)
            ASSERT_FALSE(uchar(xml[i]) == 0xED && uchar(xml[i + 1]) >= 0xA0) << member; // a lone surrogate
        // Each of the three parts was given at least one forbidden character: the sheet name, the
        // texts and the formula.
        EXPECT_TRUE(xml.contains(replacement)) << member;
    }
    EXPECT_TRUE(ZipMember(xlsx, QStringLiteral("xl/sharedStrings.xml")).contains(smiley.toUtf8()));

    // The skip comes after the package checks, so those run even without LibreOffice.
    if (testsupport::officeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("odd.xlsx"));
    ASSERT_TRUE(testsupport::writeBytes(file, xlsx));
    ASSERT_TRUE(testsupport::runOffice({QStringLiteral("--convert-to"),
                                        QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                        QStringLiteral("--outdir"), dir.path(), file}));
    const QStringList lines = convertedCsv(file, dir.path()).split(QStringLiteral("\n"));
    ASSERT_GE(lines.size(), 3);
    const QString fffd(QChar(QChar::ReplacementCharacter));
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("a") + fffd + QStringLiteral("b,")))
        << lines[0].toStdString();
    // The trailing comma is the empty column B: B1 is filled, so the CSV has two columns in every
    // row.
    EXPECT_EQ(lines[1], QStringLiteral("c") + fffd + smiley + QStringLiteral(","));
    EXPECT_EQ(lines[2], QStringLiteral("d") + fffd + QStringLiteral("e") + fffd + QStringLiteral(","));
}
