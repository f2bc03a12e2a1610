// The stream text of a diagram: deterministic, pure ASCII, and refusing
// damaged or hostile input cleanly.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <functional>
#include <limits>

#include "qvdiagramstream.h"

namespace {

// A diagram with every kind of element and property worth keeping.
DiagramDocument SampleDocument()
{
    DiagramDocument d;
    DiagramElementData a = qvdiagram::NewBlock(DiagramBlockShape::RoundRect, QRectF(10, 20, 120.25, 60));
    a.id = 1;
    // One string that needs several kinds of escape at once: quotes, a backslash and a line break
    // that clash with the line-based format, umlauts and Japanese above ASCII, and an emoji that
    // takes two UTF-16 units.
    a.textCells[0].text = QString::fromUtf8("Grüße – 日本 \"quoted\" back\\slash\nline 2 😀");
    a.textCells.append(DiagramTextCell{QStringLiteral("second"), DiagramTextAlignment::Left});
    a.font = DiagramFont{QString::fromUtf8("DéjàVu Sans"), 12, DiagramBold | DiagramItalic, clRed};
    a.pen = DiagramPen{clBlue, 2.5, DiagramPenStyle::DashDot};
    a.fillColor = clYellow;
    a.gradient = DiagramGradient::Vertical;
    a.gradientColor = clAqua;
    a.shadow = true;
    a.shadowOffset = 6;
    a.restrictions = RestrictionBit(crNoRotation) | RestrictionBit(crKeepRatio);
    a.minWidth = 10;
    a.minHeight = 10;
    a.picture = QByteArray("\x89PNG\r\n\x1a\n not really a picture \x00\xff", 34);
    DiagramElementData b = qvdiagram::NewBlock(DiagramBlockShape::Diamond, QRectF(-50.5, 200, 80, 80));
    b.id = 7;
    b.fillColor = clNone;
    // Group 9 comes last in the element list, so this block names a parent that follows it. The
    // arc does the same, which keeps forward references in the round trip.
    b.parentGroup = 9;
    DiagramElementData line = qvdiagram::NewLine(DiagramLineKind::Straight, QPointF(), QPointF(300, 40));
    // The source point stays at the default because this end is tied to block 1 below. The reader
    // refuses coordinates next to a block id, so a position set here could not come back from the
    // text. The target end is free and keeps (300, 40).
    line.id = 3;
    line.sourceBlock = 1;
    line.points = {QPointF(150, 100), QPointF(160.5, -20)};
    line.targetArrow = DiagramArrow{asSolidArrow, 12};
    line.sourceArrow = DiagramArrow{asDiamond, 8};
    line.keepLinks = true;
    line.textCells.append(DiagramTextCell{QStringLiteral("uses"), DiagramTextAlignment::Center});
    DiagramElementData side = qvdiagram::NewLine(DiagramLineKind::SideLine, QPointF(), QPointF());
    side.id = 4;
    // Both ends are tied to blocks, so this line has no position of its own; both points stay at
    // the default.
    side.sourceBlock = 1;
    side.targetBlock = 7;
    DiagramElementData arc = qvdiagram::NewLine(DiagramLineKind::Arc, QPointF(5, 5), QPointF(90, 95));
    arc.id = 5;
    arc.points = {QPointF(70, 0)};
    arc.parentGroup = 9;
    DiagramElementData group = qvdiagram::NewGroup();
    group.id = 9;
    group.textCells.append(DiagramTextCell{QStringLiteral("group text"), DiagramTextAlignment::Right});
    d.elements = {a, b, line, side, arc, group};
    // z follows the list position, 0 for a up to 5 for the group, so stacking order and list order
    // agree when the parsed document is compared with this one.
    for (int i = 0; i < d.elements.size(); ++i)
        d.elements[i].z = i;
    return d;
}

// Accepts 0x20 to 0x7E plus CR and LF, so a tab or DEL fails. An empty text passes.
bool IsPrintableAscii(const QString& text)
{
    // The loop sees UTF-16 units, not whole characters; an unescaped emoji would fail on its first
    // surrogate half, which is far above 0x7E.
    for (QChar c : text)
        if (c.unicode() >= 0x7F || (c.unicode() < 0x20 && c != QLatin1Char('\r') && c != QLatin1Char('\n')))
            return false;
    return true;
}

} // namespace

TEST(DiagramStream, RoundTripIsExactAndPureAscii)
{
    const DiagramDocument original = SampleDocument();
    const QString text = qvdiagram::WriteStreamText(original);
    EXPECT_TRUE(IsPrintableAscii(text));
    // Widening and narrowing through an 8-bit code page changes nothing.
    EXPECT_EQ(QString::fromLatin1(text.toLatin1()), text);

    DiagramDocument parsed;
    QString reason;
    ASSERT_TRUE(qvdiagram::ParseStreamText(text, parsed, &reason)) << reason.toStdString();
    // Exact equality works only because the numbers in the sample need no more than two decimals,
    // such as 120.25 or 160.5. A sample value like 0.125 would be rounded in the text and break
    // this.
    EXPECT_EQ(parsed, original);
    EXPECT_EQ(qvdiagram::WriteStreamText(parsed), text);
    EXPECT_TRUE(text.contains(QStringLiteral("\\u00FC"))); // the ü of Grüße
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits give D83D and its lower ten DE00. Each
    // half gets its own four-digit escape in capital hex digits.
    EXPECT_TRUE(text.contains(QStringLiteral("\\uD83D\\uDE00"))); // a surrogate pair
}

TEST(DiagramStream, CoordinatesAreStableAfterTheFirstWrite)
{
    DiagramDocument d;
    // Each number tests a different rounding: 1/3 becomes 0.33, -0.001 becomes a plain 0 without a
    // minus sign, 10.126 rounds up to 10.13, and 2e-9 becomes 0 rather than an exponent form.
    DiagramElementData b = qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(1.0 / 3.0, -0.001, 10.126, 2e-9));
    b.id = 1;
    d.elements = {b};
    const QString first = qvdiagram::WriteStreamText(d);
    EXPECT_TRUE(first.contains(QStringLiteral("rect 0.33 0 10.13 0\r\n"))) << first.toStdString();
    DiagramDocument parsed;
    ASSERT_TRUE(qvdiagram::ParseStreamText(first, parsed));
    // The texts are compared, not the documents: the first write already turned 1/3 into 0.33, so
    // parsed differs from d, but a second write must lose nothing more.
    EXPECT_EQ(qvdiagram::WriteStreamText(parsed), first);
}

TEST(DiagramStream, ValuesPastTheReadersRangesAreWrittenAtTheEdge)
{
    // A block moved past the edge of the drawing area, or values made larger
    // than the reader takes: the text still reads back, with the values at
    // the edge, and writes the same text again.
    const double edge = qvdiagram::kMaxCoordinate;
    struct Case
    {
        const char* what;
        // Gets both elements of a fresh, valid document and pushes some of their values out of
        // range; a case leaves the one it does not need unnamed.
        std::function<void(DiagramElementData& block, DiagramElementData& line)> change;
        // A piece of the written text that shows the value at the edge. The strings spell the
        // limit out, so changing kMaxCoordinate or kMaxPenWidth means changing them too.
        const char* expected;
    };
    const Case cases[] = {
        {"block moved past the right edge", [&](auto& b, auto&) { b.rect.moveTo(edge + 20, 5); },
         "rect 10000000 5 "},
        {"block moved past the top edge", [&](auto& b, auto&) { b.rect.moveTo(5, -edge - 0.5); },
         "rect 5 -10000000 "},
        {"block wider than the area", [&](auto& b, auto&) { b.rect = QRectF(-edge, 0, 2 * edge, 1e9); },
         "rect -10000000 0 10000000 10000000"},
        {"endless coordinate",
         [&](auto& b, auto&) { b.rect.moveTo(std::numeric_limits<double>::infinity(), 1); },
         "rect 10000000 1 "},
        {"free line end and corner past the edge",
         [&](auto&, auto& l) {
             // The 0 in the expected text stands where a block id would be, marking a free end.
             // Each axis is limited by itself: x goes to 10000000 and y to -10000000.
             l.targetPoint = QPointF(edge * 3, -edge * 3);
             l.points = {QPointF(-edge - 1, edge + 1)};
         },
         "target 0 10000000 -10000000"},
        {"oversized sizes",
         [&](auto& b, auto& l) {
             // Only the pen width is looked up in the text. The other values here are covered by
             // the parse and the second write below, since one left out of range would make the
             // reader refuse the text.
             b.minWidth = 2 * edge;
             b.font.size = qvdiagram::kMaxFontSize + 1;
             b.font.name = QString(qvdiagram::kMaxFontNameLength + 10, QLatin1Char('F'));
             b.pen.width = qvdiagram::kMaxPenWidth * 2;
             b.shadowOffset = -qvdiagram::kMaxShadowOffset * 2;
             l.targetArrow.size = qvdiagram::kMaxArrowSize * 2;
             // The one value here that is too small through being zero, so the lower end of the
             // arrow size is covered as well.
             l.sourceArrow.size = 0;
         },
         "pen 0 100 solid"},
    };
    for (const Case& c : cases) {
        DiagramDocument d;
        DiagramElementData block = qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(0, 0, 100, 50));
        block.id = 1;
        DiagramElementData line = qvdiagram::NewLine(DiagramLineKind::Straight, QPointF(), QPointF(10, 10));
        line.id = 2;
        // Only the source is tied to the block; the target must stay free for the case that moves
        // it past the edge.
        line.sourceBlock = 1;
        c.change(block, line);
        d.elements = {block, line};
        const QString text = qvdiagram::WriteStreamText(d);
        EXPECT_TRUE(text.contains(QLatin1String(c.expected))) << c.what << "\n" << text.toStdString();
        DiagramDocument parsed;
        QString reason;
        ASSERT_TRUE(qvdiagram::ParseStreamText(text, parsed, &reason))
            << c.what << ": " << reason.toStdString();
        EXPECT_EQ(parsed.elements.size(), 2) << c.what;
        // Values already at the edge must stay there, so a second write gives the same text.
        EXPECT_EQ(qvdiagram::WriteStreamText(parsed), text) << c.what;
    }
}

TEST(DiagramStream, EmptyDiagramHasNonEmptyText)
{
    const QString text = qvdiagram::WriteStreamText(DiagramDocument());
    EXPECT_EQ(text, QStringLiteral("QVDIAGRAM 1\r\nenddiagram\r\n"));
    // Starts from a full document, so the empty result below proves that parsing replaces the old
    // elements instead of adding to them.
    DiagramDocument parsed = SampleDocument();
    EXPECT_TRUE(qvdiagram::ParseStreamText(text, parsed));
    EXPECT_TRUE(parsed.elements.isEmpty());
    // LF line ends and unknown keys of later versions are accepted.
    EXPECT_TRUE(qvdiagram::ParseStreamText(QStringLiteral("QVDIAGRAM 1\nblock 2\n  futurekey 1 \"x\"\nend\nenddiagram"),
                                           parsed));
    EXPECT_EQ(parsed.elements.size(), 1);
}

TEST(DiagramStream, DamagedTextsAreRefused)
{
    const QString good = qvdiagram::WriteStreamText(SampleDocument());
    // A valid frame around one property line. Since the frame itself is sound, a refusal comes
    // from the line put in for %1.
    const QString block = QStringLiteral("QVDIAGRAM 1\nblock 1\n%1\nend\nenddiagram\n");
    // The cases go from the frame (header, trailer, element nesting, ids) over single property
    // lines to references between elements, which can be judged only against the other elements.
    const struct
    {
        const char* what;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"blank lines only", QStringLiteral("\r\n\r\n")},
        {"foreign header", QStringLiteral("TDiagram 1\nenddiagram\n")},
        {"newer version", QStringLiteral("QVDIAGRAM 2\nenddiagram\n")},
        {"no trailer", good.left(good.lastIndexOf(QStringLiteral("enddiagram")))},
        {"cut inside an element", good.left(good.size() / 2)},
        {"text after the trailer", good + QStringLiteral("block 99\nend\n")},
        {"element without end", QStringLiteral("QVDIAGRAM 1\nblock 1\nblock 2\nend\nenddiagram\n")},
        {"unknown element", QStringLiteral("QVDIAGRAM 1\nwidget 1\nend\nenddiagram\n")},
        {"id zero", QStringLiteral("QVDIAGRAM 1\nblock 0\nend\nenddiagram\n")},
        {"duplicate id", QStringLiteral("QVDIAGRAM 1\nblock 1\nend\nline 1\nend\nenddiagram\n")},
        {"unclosed text", block.arg(QStringLiteral("cell center \"abc"))},
        {"bad escape", block.arg(QStringLiteral("cell center \"a\\qb\""))},
        {"short unicode escape", block.arg(QStringLiteral("cell center \"\\u12\""))},
        {"word for text", block.arg(QStringLiteral("cell center abc"))},
        {"unknown alignment", block.arg(QStringLiteral("cell middle \"abc\""))},
        {"not a number", block.arg(QStringLiteral("rect 1 2 x 4"))},
        {"nan", block.arg(QStringLiteral("rect nan 2 3 4"))},
        {"infinite", block.arg(QStringLiteral("rect inf 2 3 4"))},
        {"coordinate far out", block.arg(QStringLiteral("rect 1e300 2 3 4"))},
        {"negative width", block.arg(QStringLiteral("rect 1 2 -3 4"))},
        {"too many values", block.arg(QStringLiteral("rect 1 2 3 4 5"))},
        {"restriction bits out of range", block.arg(QStringLiteral("restrictions 256"))},
        {"font size zero", block.arg(QStringLiteral("font \"Arial\" 0 0 0"))},
        {"colour too long", block.arg(QStringLiteral("fill 123456789"))},
        {"bad picture", block.arg(QStringLiteral("picture \"!!!\""))},
        {"non-ascii character", block.arg(QString::fromUtf8("cell center \"ü\""))},
        {"control character", block.arg(QStringLiteral("cell center \"a\x01\""))},
        {"line to a missing block", QStringLiteral("QVDIAGRAM 1\nline 1\nsource 5\nend\nenddiagram\n")},
        {"line to a line",
         QStringLiteral("QVDIAGRAM 1\nline 1\nend\nline 2\ntarget 1\nend\nenddiagram\n")},
        {"free end with a block", QStringLiteral("QVDIAGRAM 1\nblock 1\nend\nline 2\nsource 1 3 4\nend\nenddiagram\n")},
        {"parent not a group", QStringLiteral("QVDIAGRAM 1\nblock 1\nend\nblock 2\nparent 1\nend\nenddiagram\n")},
        {"group cycle",
         QStringLiteral("QVDIAGRAM 1\ngroup 1\nparent 2\nend\ngroup 2\nparent 1\nend\nenddiagram\n")},
        {"group its own parent", QStringLiteral("QVDIAGRAM 1\ngroup 1\nparent 1\nend\nenddiagram\n")},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so the check for no elements shows that a refusal clears the target
        // and leaves neither old nor half-read elements.
        DiagramDocument parsed = SampleDocument();
        QString reason;
        EXPECT_FALSE(qvdiagram::ParseStreamText(c.text, parsed, &reason)) << c.what;
        EXPECT_TRUE(parsed.elements.isEmpty()) << c.what;
        EXPECT_FALSE(reason.isEmpty()) << c.what;
    }
}

TEST(DiagramStream, SizeLimitsHold)
{
    // Nesting deeper than the limit.
    QString deep = QStringLiteral("QVDIAGRAM 1\n");
    // Builds one chain in which each group names the next as its parent and the last names 0, so
    // there is no cycle to be refused for. With a limit of 3 it would be 1 in 2 in 3 in 4 in 5.
    for (int i = 1; i <= qvdiagram::kMaxGroupDepth + 2; ++i)
        deep += QStringLiteral("group %1\nparent %2\nend\n").arg(i).arg(i == qvdiagram::kMaxGroupDepth + 2 ? 0 : i + 1);
    // The trailer keeps the text complete; without it the refusal would say nothing about the
    // depth.
    deep += QStringLiteral("enddiagram\n");
    DiagramDocument parsed;
    EXPECT_FALSE(qvdiagram::ParseStreamText(deep, parsed));

    // More corner points than a line may have.
    QString points = QStringLiteral("QVDIAGRAM 1\nline 1\n");
    // Counting from 0 with <= gives exactly one point more than the limit. The text cells below
    // are counted the same way.
    for (int i = 0; i <= qvdiagram::kMaxLinePoints; ++i)
        points += QStringLiteral("point 1 2\n");
    points += QStringLiteral("end\nenddiagram\n");
    EXPECT_FALSE(qvdiagram::ParseStreamText(points, parsed));

    // More text cells than an element may have.
    QString cells = QStringLiteral("QVDIAGRAM 1\nblock 1\n");
    for (int i = 0; i <= qvdiagram::kMaxTextCells; ++i)
        cells += QStringLiteral("cell left \"x\"\n");
    cells += QStringLiteral("end\nenddiagram\n");
    EXPECT_FALSE(qvdiagram::ParseStreamText(cells, parsed));
}

TEST(DiagramStream, MutatedTextsNeverCrashAndStayStable)
{
    // Random damage to a valid text: every outcome is either a clean refusal
    // or a diagram that writes a stable text.
    const QString good = qvdiagram::WriteStreamText(SampleDocument());
    // The fixed seed gives the same damage on every run, so a failure can be repeated.
    QRandomGenerator random(20240601);
    // Mostly characters that mean something to the format, such as quotes, backslash, line ends,
    // digits, signs and exponent letters, so that edits often get past the first checks.
    const QString alphabet = QStringLiteral(" \"\\\r\n0123456789-.eE$abcdefuvxzDIAGRM");
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        QString text = good;
        const int edits = 1 + random.bounded(4);
        for (int e = 0; e < edits; ++e) {
            // The bound is exclusive, so at runs from 0 to the size itself and an insert can also
            // append. The + 1 also keeps the bound above zero once a truncation has emptied the
            // text.
            const int at = random.bounded(static_cast<int>(text.size()) + 1);
            switch (random.bounded(4)) {
            case 0: text.insert(at, alphabet[random.bounded(static_cast<int>(alphabet.size()))]); break;
            // May reach past the end; QString then removes only what is there.
            case 1: text.remove(at, 1 + random.bounded(8)); break;
            case 2:
                // at may equal the size, where there is no character to replace; the edit is then
                // skipped.
                if (at < text.size())
                    text[at] = alphabet[random.bounded(static_cast<int>(alphabet.size()))];
                break;
            case 3: text.truncate(at); break;
            }
        }
        DiagramDocument parsed;
        if (!qvdiagram::ParseStreamText(text, parsed)) {
            EXPECT_TRUE(parsed.elements.isEmpty());
            continue;
        }
        ++accepted;
        // The accepted text itself need not match what is written, as it may hold unknown keys or
        // differently written numbers. Stability is therefore checked from the rewritten text
        // onwards.
        const QString rewritten = qvdiagram::WriteStreamText(parsed);
        DiagramDocument again;
        ASSERT_TRUE(qvdiagram::ParseStreamText(rewritten, again));
        EXPECT_EQ(qvdiagram::WriteStreamText(again), rewritten);
    }
    // Without this the test would also pass if every damaged text were refused and the rewrite
    // checks never ran.
    EXPECT_GT(accepted, 0); // some damage hits only values that stay valid
}
