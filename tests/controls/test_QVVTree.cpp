// The column tree list and the tree helpers: rows and texts, sorting,
// check boxes, the row-change event, type-ahead search, fonts and heights,
// colours, and the column widths in an ini value.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include "QVVTree.h"
#include "myvt.h"
#include "myvtutils.h"
#include "mytool_forms.h"
#include "qvAnsiIniFiles.h"
#include "testsupport.h"

namespace {

// A shown list of three columns.
struct TreeFixture
{
    // The tree is shown because the mouse clicks and visualRect calls in the tests need a laid-out
    // view. The widths 150, 80 and 200 are expected again by the column width tests.
    TreeFixture()
    {
        tree.AddColumn("colDate", 150);
        tree.AddColumn("colTime", 80);
        tree.AddColumn("colInfo", 200);
        tree.resize(500, 300);
        tree.show();
    }
    // Without a parent the new row goes to the top level.
    TQVVTreeItem* add(const QString& a, const QString& b, const QString& c, TQVVTreeItem* parent = nullptr)
    {
        TQVVTreeItem* item = tree.AddChildItem(parent);
        item->SetCellText(0, a);
        item->SetCellText(1, b);
        item->SetCellText(2, c);
        return item;
    }
    // Column texts of the rows at one level, in display order.
    QStringList column(int index, TQVVTreeItem* parent = nullptr) const
    {
        QStringList texts;
        // An invalid index stands for the root, so a null parent lists the top-level rows.
        const QModelIndex at = parent ? tree.IndexOf(parent) : QModelIndex();
        // Rows are read through the model and not in the order they were added, so a sort is
        // visible in the result.
        for (int row = 0; row < tree.model()->rowCount(at); ++row)
            texts << tree.ItemAt(tree.model()->index(row, 0, at))->GetCellText(index);
        return texts;
    }
    TQVVTree tree;
};

} // namespace

TEST(QVVTree, RowsKeepTheirTextsAndShowLineBreaksOnOneLine)
{
    TreeFixture f;
    TQVVTreeItem* item = f.add("a\r\nb", "x", "");
    // The CR LF pair becomes a single semicolon, and only in the displayed text; the stored text
    // keeps its line break.
    EXPECT_EQ(f.tree.model()->data(f.tree.IndexOf(item, 0)).toString(), "a;b");
    EXPECT_EQ(item->GetCellText(0), "a\r\nb");
    // The columns run from 0 to 2. Writing outside them does nothing, and reading outside them
    // gives an empty text or the default colour.
    item->SetCellText(3, "ignored");
    item->SetCellText(-1, "ignored");
    EXPECT_EQ(item->GetCellText(3), "");
    EXPECT_EQ(item->GetCellText(-1), "");
    EXPECT_EQ(item->GetCellColor(7), clWindowText);
    EXPECT_EQ(item->ImageIndex(), -1);
    EXPECT_EQ(item->Data, 0u);

    TQVVTreeItem* child = f.add("child", "", "", item);
    EXPECT_EQ(child->Parent(), item);
    EXPECT_EQ(item->ChildCount(), 1);
    EXPECT_EQ(f.tree.ItemCount(), 2);
    // The walk goes down into a row's children first.
    EXPECT_EQ(f.tree.NextItem(item), child);

    // Deleting a row takes its children; an unknown item changes nothing.
    TreeFixture other;
    // This row is valid but belongs to another tree, so DeleteItem has to check ownership as well
    // as null.
    TQVVTreeItem* foreign = other.add("x", "", "");
    f.tree.DeleteItem(foreign);
    f.tree.DeleteItem(nullptr);
    EXPECT_EQ(f.tree.ItemCount(), 2);
    f.tree.DeleteItem(item);
    EXPECT_EQ(f.tree.ItemCount(), 0);
    EXPECT_EQ(f.tree.FirstItem(), nullptr);
}

// A cell of a huge text (a pasted document as an alarm or entry text) shows
// as much as a line can hold; laying out all of it at every paint froze the
// list for seconds. The row keeps the whole text.
TEST(QVVTree, AHugeCellTextShowsItsStartOnlyAndKeepsTheWholeText)
{
    TreeFixture f;
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    struct Case
    {
        QString text;
        QString shownStart;
    } cases[] = {
        {QString("word ").repeated(400000), "word word "},
        {QString("a\r\nb ").repeated(300000), "a;b a;b "},
        {emoji.repeated(300000), emoji + emoji},
        {"x" + emoji.repeated(300000), "x" + emoji},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownStart.toStdString());
        TQVVTreeItem* item = f.add(c.text, c.text, "");
        const QString shown = f.tree.model()->data(f.tree.IndexOf(item, 1)).toString();
        EXPECT_TRUE(shown.startsWith(c.shownStart));
        EXPECT_GT(shown.size(), 3000);
        EXPECT_LE(shown.size(), 5000);
        // A cut between the two units of an emoji would leave half a character at the end. The
        // pairs start at even offsets in one emoji case and at odd offsets in the other, so a cut
        // at a fixed length would split a pair in one of them.
        EXPECT_FALSE(shown.back().isHighSurrogate());
        EXPECT_EQ(item->GetCellText(1), c.text);
    }
    // Short texts show whole.
    TQVVTreeItem* item = f.add("", "short " + emoji, "");
    // The emoji at the very end also shows that a complete pair is not trimmed from a text that
    // fits.
    EXPECT_EQ(f.tree.model()->data(f.tree.IndexOf(item, 1)).toString(), "short " + emoji);
    EXPECT_FALSE(f.tree.grab().isNull());
}

TEST(QVVTree, SortsByHeaderClicksAndAgainWhenTheSortColumnChanges)
{
    TreeFixture f;
    f.tree.Setaaa_AllowSort(true);
    TQVVTreeItem* b = f.add("1", "", "b");
    TQVVTreeItem* c = f.add("2", "", "C");
    f.add("3", "", "a");
    f.add("0", "", "c2", b);
    f.add("9", "", "A2", b);
    // The click goes to the header's viewport, 10 pixels into the section. The section position is
    // already in viewport coordinates, so it stays right when the header is scrolled.
    auto clickHeader = [&](int column) {
        QHeaderView* header = f.tree.header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    };

    // The first click on a column sorts ascending and the next one on the same column reverses it.
    // Moving to another column starts ascending again, as the click on column 0 below shows.
    clickHeader(2);
    EXPECT_EQ(f.column(2), QStringList({"a", "b", "C"})); // letter case ignored
    EXPECT_EQ(f.column(2, b), QStringList({"A2", "c2"}));  // every level
    clickHeader(2);
    EXPECT_EQ(f.column(2), QStringList({"C", "b", "a"}));
    EXPECT_EQ(f.tree.SortDirection(), sdDescending);
    clickHeader(0);
    EXPECT_EQ(f.tree.SortColumn(), 0);
    EXPECT_EQ(f.tree.SortDirection(), sdAscending);
    EXPECT_EQ(f.column(0), QStringList({"1", "2", "3"}));

    // A text change in the sort column sorts again, one in another column not.
    c->SetCellText(0, "0");
    EXPECT_EQ(f.column(0), QStringList({"0", "1", "3"}));
    c->SetCellText(2, "zz");
    EXPECT_EQ(f.column(0), QStringList({"0", "1", "3"}));
    // While updating nothing sorts; a change of the look sorts at once.
    f.tree.BeginUpdate();
    c->SetCellText(0, "5");
    f.tree.EndUpdate();
    // EndUpdate does not make up for the sort that was held back: \"5\" stays in front of \"1\"
    // until the next change that sorts.
    EXPECT_EQ(f.column(0), QStringList({"5", "1", "3"}));
    b->SetBold(true);
    EXPECT_EQ(f.column(0), QStringList({"1", "3", "5"}));

    // Switching sorting off forgets the sort column.
    f.tree.Setaaa_AllowSort(false);
    // -1 means that no column is sorted.
    EXPECT_EQ(f.tree.SortColumn(), -1);
    // Column 2 now holds b, a and zz for the rows 1, 3 and 5. If the click still sorted, the order
    // would become 3, 1, 5.
    clickHeader(2);
    EXPECT_EQ(f.column(0), QStringList({"1", "3", "5"}));
}

TEST(QVVTree, CheckBoxesFollowTheSwitchAndTheSpaceKey)
{
    TreeFixture f;
    // One row is added before the switch and one after it, because turning check boxes on must
    // reach existing rows as well as new ones.
    TQVVTreeItem* before = f.add("a", "", "");
    EXPECT_FALSE(f.tree.model()->flags(f.tree.IndexOf(before)) & Qt::ItemIsUserCheckable);
    f.tree.Setaaa_Checkbox(true);
    TQVVTreeItem* after = f.add("b", "", "");
    EXPECT_TRUE(f.tree.model()->flags(f.tree.IndexOf(before)) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(f.tree.model()->flags(f.tree.IndexOf(after)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(after->Checked());

    // Space acts on the current row, so a row has to be selected first.
    f.tree.SelectItem(after);
    QTest::keyClick(&f.tree, Qt::Key_Space);
    EXPECT_TRUE(after->Checked());
    before->SetChecked(true);
    EXPECT_TRUE(before->Checked());

    // Switching off clears the check states and does not just hide them: the model gives no check
    // state at all, and switching on again starts with unchecked rows.
    f.tree.Setaaa_Checkbox(false);
    EXPECT_FALSE(before->Checked());
    EXPECT_FALSE(f.tree.model()->flags(f.tree.IndexOf(before)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(f.tree.model()->data(f.tree.IndexOf(before), Qt::CheckStateRole).isValid());
    f.tree.Setaaa_Checkbox(true);
    EXPECT_FALSE(before->Checked()); // back unchecked
}

// A click anywhere on a row makes that cell current; Space must still flip
// the row's box, which sits in the first column.
TEST(QVVTree, SpaceFlipsTheCheckBoxWhicheverCellOfTheRowIsCurrent)
{
    TreeFixture f;
    f.tree.Setaaa_Checkbox(true);
    f.add("a", "x", "y");
    TQVVTreeItem* row = f.add("b", "x", "y");
    f.tree.setFocus();
    bool expected = false;
    // Column 2 comes twice, so the box is flipped on and off from the same cell as well as from
    // different ones.
    for (int column : {2, 1, 0, 2}) {
        SCOPED_TRACE(column);
        QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, Qt::NoModifier,
                          f.tree.visualRect(f.tree.IndexOf(row, column)).center());
        ASSERT_EQ(f.tree.currentIndex().column(), column);
        QTest::keyClick(&f.tree, Qt::Key_Space);
        // One flip per round gives true, false, true, false. If the mouse click flipped the box
        // too, or Space flipped it twice, the state would no longer match.
        expected = !expected;
        EXPECT_EQ(row->Checked(), expected);
        EXPECT_EQ(f.tree.GetSelectedItem(), row);
    }
    // Without check boxes Space keeps Qt's meaning and flips nothing.
    f.tree.Setaaa_Checkbox(false);
    QTest::keyClick(&f.tree, Qt::Key_Space);
    EXPECT_FALSE(row->Checked());
}

TEST(QVVTree, SelectRowReportsOnlyAnotherRow)
{
    TreeFixture f;
    TQVVTreeItem* first = f.add("a", "", "");
    TQVVTreeItem* second = f.add("b", "", "");
    QList<TQVVTreeItem*> reported;
    f.tree.aaa_OnSelectRow = [&](TQVVTree* sender, TQVVTreeItem* item) {
        EXPECT_EQ(sender, &f.tree);
        reported << item;
    };
    EXPECT_EQ(f.tree.GetSelectedItem(), nullptr);
    f.tree.SelectItem(first);
    // Selecting the row that is already selected must not fire the event again.
    f.tree.SelectItem(first);
    EXPECT_EQ(reported, QList<TQVVTreeItem*>({first}));
    // The click lands in column 1, yet the event reports the row, whichever of its cells was hit.
    QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, Qt::NoModifier,
                      f.tree.visualRect(f.tree.IndexOf(second, 1)).center());
    EXPECT_EQ(reported, QList<TQVVTreeItem*>({first, second}));
    EXPECT_EQ(f.tree.GetSelectedItem(), second);

    // Deleting the selected row selects its neighbour; a row added where the
    // deleted one was is reported as a new row.
    f.tree.DeleteItem(second);
    EXPECT_EQ(f.tree.GetSelectedItem(), first);
    TQVVTreeItem* third = f.add("c", "", "");
    f.tree.SelectItem(third);
    // The third entry comes from the deletion: the selection moved back to the first row, and that
    // counts as a change of row.
    EXPECT_EQ(reported, QList<TQVVTreeItem*>({first, second, first, third}));

    int doubleClicks = 0;
    f.tree.aaa_OnDblClick = [&](TQVVTree*, TQVVTreeItem* item) {
        EXPECT_EQ(item, third);
        ++doubleClicks;
    };
    QTest::mouseDClick(f.tree.viewport(), Qt::LeftButton, Qt::NoModifier,
                       f.tree.visualRect(f.tree.IndexOf(third, 1)).center());
    EXPECT_EQ(doubleClicks, 1);
}

TEST(QVVTree, TypeAheadSelectsTheFirstRowStartingWithTheTypedText)
{
    TreeFixture f;
    f.add("1", "", "");
    f.add("2", "Beta", "");
    TQVVTreeItem* bell = f.add("3", "bell", "");
    f.add("4", "Be", "");
    // keyboardSearch is what Qt's item views call for typed characters, so calling it directly
    // stands in for key presses.
    f.tree.keyboardSearch("b");
    EXPECT_EQ(f.tree.GetSelectedItem(), nullptr); // off by default
    // The argument is the column to search, here the one holding \"\", \"Beta\", \"bell\" and
    // \"Be\".
    f.tree.Setaaa_IncrementalSearch(1);
    // The empty first row does not capture every search.
    f.tree.keyboardSearch("b");
    EXPECT_EQ(f.tree.GetSelectedItem()->GetCellText(1), "Beta");
    f.tree.keyboardSearch("e");
    // The letters add up to \"bel\" as long as they follow each other within the search timeout.
    // \"Beta\" no longer fits then, and \"Be\" is too short to match.
    f.tree.keyboardSearch("l");
    EXPECT_EQ(f.tree.GetSelectedItem(), bell);
}

// Where several rows can be selected, the row found by typing replaces the
// selection; it must not join it (Delete afterwards would remove both).
TEST(QVVTree, TypeAheadLeavesOnlyTheFoundRowSelected)
{
    TreeFixture f;
    TQVVTreeItem* alpha = f.add("Alpha", "", "");
    TQVVTreeItem* beta = f.add("Beta", "", "");
    TQVVTreeItem* gamma = f.add("Gamma", "", "");
    f.tree.Setaaa_MultiSelect(true);
    // Column 0 is a valid search column, so it must not be taken for switched off.
    f.tree.Setaaa_IncrementalSearch(0);
    f.tree.IncrementalSearchTimeout = -1; // every key starts a new search
    QList<TQVVTreeItem*> reported;
    f.tree.aaa_OnSelectRow = [&](TQVVTree*, TQVVTreeItem* item) { reported << item; };
    f.tree.SelectItem(alpha);
    // With multi-selection on, SelectItem adds to the selection. Both rows must be selected here,
    // or the search below would have nothing to clear.
    f.tree.SelectItem(gamma);
    ASSERT_EQ(f.tree.selectionModel()->selectedRows().size(), 2);

    f.tree.keyboardSearch("b");
    const QModelIndexList selected = f.tree.selectionModel()->selectedRows();
    // This has to stop the test on failure, since first() on an empty list is not allowed.
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(f.tree.ItemAt(selected.first()), beta);
    EXPECT_EQ(f.tree.ItemAt(f.tree.currentIndex()), beta);
    // The search makes one report for the row it found and none for the rows it deselected.
    EXPECT_EQ(reported, QList<TQVVTreeItem*>({alpha, gamma, beta}));
}

TEST(QVVTree, LoadedAppliesTheFontHeightsAndColumnLookup)
{
    TQVVTree tree;
    tree.AddColumn("colDate", 100);
    tree.AddColumn("colTime", 50);
    int dateColumn = -1;
    int timeColumn = -1;
    // 7 is neither a column of this tree nor a usual \"not found\" value, so it shows that an
    // unknown name leaves the variable untouched.
    int missing = 7;
    // Loaded runs this callback. MyInitColumnIndex writes the index through its reference argument
    // and compares names without regard to letter case.
    tree.aaa_OnInitColIndex = [&](TQVVTree* sender) {
        sender->MyInitColumnIndex(timeColumn, "COLTIME");
        sender->MyInitColumnIndex(dateColumn, "coldate");
        sender->MyInitColumnIndex(missing, "colNothing");
    };
    tree.Loaded();
    EXPECT_EQ(dateColumn, 0);
    EXPECT_EQ(timeColumn, 1);
    EXPECT_EQ(missing, 7);
    EXPECT_EQ(tree.font().family(), GetUIFontName());
    EXPECT_GE(tree.DefaultNodeHeight(), ScaleToDpi(GetUIFontSize() == 8 ? 16 : 17));
    // The row must hold the font's full text height plus some room, so a font with tall glyphs
    // raises it above the fixed minimum.
    EXPECT_GE(tree.DefaultNodeHeight(), QFontMetrics(tree.font()).height() + ScaleToDpi(2));
    // Widths passed to AddColumn are unscaled and are read back scaled to the screen.
    EXPECT_EQ(tree.ColumnWidth(0), ScaleToDpi(100));
    TQVVTreeItem* item = tree.AddItem();
    item->SetCellText(0, "x");
    tree.show();
    EXPECT_EQ(tree.visualRect(tree.IndexOf(item)).height(), tree.DefaultNodeHeight());
}

TEST(QVVTree, AutoSizedColumnFillsTheClientWidth)
{
    TreeFixture f;
    // With column 0 hidden, column 1 is the first visible one, and it is the column that takes the
    // whole width.
    f.tree.SetColumnVisible(0, false);
    f.tree.Setaaa_AutoSizeSingleColumn(true);
    // The widths go up and then down, so the column has to shrink with the view as well as grow.
    for (int width : {300, 520, 410}) {
        f.tree.resize(width, 200);
        // Pending layout work is done before the widths are compared.
        QApplication::processEvents();
        EXPECT_EQ(f.tree.ColumnWidth(1), f.tree.viewport()->width()) << width;
    }
}

TEST(QVVTree, CellLookPrefersCellThenRowThenEventColours)
{
    TreeFixture f;
    TQVVTreeItem* item = f.add("a", "b", "c");
    TColor color;
    bool bold;
    // CellLook has to set both results on every call, because color and bold start out
    // uninitialised.
    f.tree.CellLook(item, 0, false, color, bold);
    EXPECT_EQ(color, clWindowText);
    EXPECT_FALSE(bold);
    item->SetTextColor(clRed);
    f.tree.CellLook(item, 0, false, color, bold);
    EXPECT_EQ(color, clRed);
    // The event has the last word over the item's own colour: the red set above comes out as blue.
    f.tree.aaa_OnFormatCell = [](TQVVTree*, TQVVTreeItem*, bool, TColor& eventColor, bool& eventBold) {
        eventColor = clBlue;
        eventBold = true;
    };
    f.tree.CellLook(item, 0, false, color, bold);
    EXPECT_EQ(color, clBlue);
    EXPECT_TRUE(bold);
    // A selected row in the focused tree keeps the selection colours.
    f.tree.CellLook(item, 0, true, color, bold);
    EXPECT_EQ(color, clWindowText);
    // Only the colour is held back for a selected row; the event's bold still applies.
    EXPECT_TRUE(bold);
}

// ---------------------------------------------------------------------------
// myvt
// ---------------------------------------------------------------------------

TEST(VtColumnWidths, AreSavedAndLoadedAsOneTabSeparatedValue)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("quorvane2.ini");
    TreeFixture saved;
    saved.tree.SetColumnVisible(1, false);
    // A hidden column has width 0 in the view, but its real width of 80 goes into the text.
    // Otherwise saving with a hidden column would lose its width.
    EXPECT_EQ(VtColumnWidthsText(&saved.tree), "150\t80\t200");
    ASSERT_TRUE(VtSaveColumnWidths(&saved.tree, file, "Alarm", "ColWidth"));
    EXPECT_EQ(saved.tree.ColumnWidth(1), 0); // still hidden
    EXPECT_TRUE(testsupport::readBytes(file).contains("ColWidth=150\t80\t200"));

    TreeFixture loaded;
    for (int column = 0; column < 3; ++column)
        loaded.tree.SetColumnWidth(column, 10);
    VtLoadColumnWidths(&loaded.tree, file, "Alarm", "ColWidth");
    EXPECT_EQ(VtColumnWidthsText(&loaded.tree), "150\t80\t200");

    struct Case
    {
        const char* value;
        const char* widths;
    };
    // Every case starts from widths of 10, so a 10 in the result marks a column that was not
    // reached. Reading ends at the first empty, negative or non-numeric field and keeps what was
    // applied before it. Zero is accepted, and fields beyond the last column are ignored.
    const Case cases[] = {
        {"120\tx\t90", "120\t10\t10"}, // stops at the bad field
        {"120\t\t90", "120\t10\t10"},
        {"5\t6", "5\t6\t10"},          // a short value leaves the rest
        {"-4\t6\t7", "10\t10\t10"},
        {"11\n22\r33", "11\t22\t33"},   // LF and CR end fields too
        {"0\t0\t0\t99", "0\t0\t0"},
    };
    for (const Case& c : cases) {
        // A fresh tree per case keeps widths from one case out of the next.
        TreeFixture tree;
        for (int column = 0; column < 3; ++column)
            tree.tree.SetColumnWidth(column, 10);
        VtApplyColumnWidthsText(&tree.tree, QString::fromLatin1(c.value));
        EXPECT_EQ(VtColumnWidthsText(&tree.tree), QString::fromLatin1(c.widths)) << c.value;
    }

    // A missing key leaves every width.
    TreeFixture untouched;
    VtLoadColumnWidths(&untouched.tree, file, "Alarm", "Missing");
    EXPECT_EQ(VtColumnWidthsText(&untouched.tree), "150\t80\t200");
}

TEST(VtFont, AnyTreeViewGetsTheFontAndItsNodeHeight)
{
    QTreeView tree;
    // The tree is the model's parent and deletes it.
    auto* model = new QStringListModel(QStringList({"one", "two"}), &tree);
    tree.setModel(model);
    tree.show();
    // This is a plain QTreeView, so the row height has to come from the item delegate that the
    // call installs. The height of 40 is unscaled.
    VtApplyFont(nullptr, &tree, GetUIFontName(), GetUIFontSize(), 40);
    EXPECT_NE(qobject_cast<TVtItemDelegate*>(tree.itemDelegate()), nullptr);
    EXPECT_EQ(VtNodeHeight(&tree), ScaleToDpi(40));
    EXPECT_EQ(tree.visualRect(model->index(1)).height(), ScaleToDpi(40));
    EXPECT_EQ(tree.header()->height(), ScaleToDpi(40) + ScaleToDpi(2));

    // The text height wins over a small minimum.
    VtApplyFont(nullptr, &tree, GetUIFontName(), 36, 1);
    EXPECT_EQ(VtNodeHeight(&tree), QFontMetrics(tree.font()).height() + ScaleToDpi(1));
    EXPECT_EQ(tree.font().pointSize(), 36);
}

TEST(VtColors, UnfocusedSelectionColour)
{
    QTreeView tree;
    // The text is read as RRGGBB, so FF0000 is red here, while the same digits as a TColor would
    // be blue.
    VtSetUnfocusedSelectionColor(&tree, "FF0000");
    EXPECT_EQ(tree.palette().color(QPalette::Inactive, QPalette::Highlight), QColor(0xFF, 0, 0));

    QPalette same = tree.palette();
    // This makes the unfocused selection the same colour as the background, where it could not be
    // seen. With no colour given, the call below must then switch to clBtnShadow.
    same.setColor(QPalette::Inactive, QPalette::Highlight, same.color(QPalette::Base));
    tree.setPalette(same);
    VtSetUnfocusedSelectionColor(&tree, QString());
    EXPECT_EQ(tree.palette().color(QPalette::Inactive, QPalette::Highlight), qvcolor::ToQColor(clBtnShadow));

    // Text that is not hex gives black and does not keep the previous colour.
    VtSetUnfocusedSelectionColor(&tree, "nothex");
    EXPECT_EQ(tree.palette().color(QPalette::Inactive, QPalette::Highlight), QColor(0, 0, 0));
}

// ---------------------------------------------------------------------------
// myvtutils
// ---------------------------------------------------------------------------

TEST(VtUtils, ColourArithmetic)
{
    EXPECT_EQ(AdjustColorByPercent(clBtnFace, 0), clBtnFace); // a system colour stays one
    // Channels in $00BBGGRR: red 100, green 0, blue 255.
    const TColor color = TColor(0xFF0064);
    // Lightening moves each channel towards 255 and rounds up: green goes from 0 to 127.5 and
    // becomes 128, 80, while blue is already at 255.
    EXPECT_EQ(AdjustColorByPercent(color, 50), TColor(0xFF80B2));  // ceil(100 + 155 / 2) = 178
    // Darkening scales towards 0 and cuts off the fraction; red goes from 100 to 50, 32.
    EXPECT_EQ(AdjustColorByPercent(color, -50), TColor(0x7F0032)); // trunc(255 - 127.5) = 127
    EXPECT_EQ(AdjustColorByPercent(color, 100), TColor(0xFFFFFF));
    EXPECT_EQ(AdjustColorByPercent(color, -100), TColor(0x000000));

    EXPECT_EQ(BlendColors(clBlack, clWhite, 0), clBlack);
    EXPECT_EQ(BlendColors(clBlack, clWhite, 1), clWhite);
    EXPECT_EQ(BlendColors(TColor(0x000000), TColor(0x0000FF), 0.5), TColor(0x000080)); // 127.5 rounds up

    // 96 is the base resolution, so scaling 96 gives the current one. At 144 the factor is 1.5 and
    // 10 becomes 15.
    EXPECT_EQ(ScaleByCurrentDpi(96), CurrentPixelsPerInch());
    SetScreenDpiOverride(144);
    EXPECT_EQ(ScaleByCurrentDpi(10), 15);
    // The override is not tied to any object here and would outlast this test, so it has to be
    // taken back before other tests measure scaled sizes.
    SetScreenDpiOverride(0);

    QImage image(4, 4, QImage::Format_RGB32);
    // Green occurs in neither gradient, so a row left unpainted would show up.
    image.fill(Qt::green);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        FillVerticalGradient(painter, QRect(0, 0, 4, 4), clBlack, clWhite);
        FillVerticalGradient(painter, QRect(0, 2, 4, 0), clRed, clRed); // no height: nothing
    }
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(0, 0, 0));
    // The step is the colour range divided by the height: row 2 of 4 gives 255 * 2 / 4 = 127.5,
    // rounded to 128, and row 3 gives 191.25. The last row therefore stops short of white.
    EXPECT_EQ(QColor(image.pixel(3, 2)), QColor(128, 128, 128));
    EXPECT_EQ(QColor(image.pixel(3, 3)), QColor(191, 191, 191));
}
