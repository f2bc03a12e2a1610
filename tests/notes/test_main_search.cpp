// The global search page and find and replace in the running main window:
// results, scope, history and keys of the search box, opening a result, and
// find and replace in table notes on Unicode text.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeView>
#include <QTreeWidget>

#include "QVGrid.h"
#include "linksearch_support.h"
#include "main_search_dialogs.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytranstext.h"
#include "notetree.h"
#include "qvsheet.h"
#include "richtextdialogs.h"
#include "testsupport.h"

namespace {

class SearchTest : public linksearch::WindowTest
{
protected:
    void writeNotes() override
    {
        env.write(env.notes("Alpha.rvf"), linksearch::rvf("the quick fox"));
        env.write(env.notes("Beta.RVF"), linksearch::rvf("a fox called beta"));
        env.write(env.notes("Fox name.rvf"), linksearch::rvf("nothing to see"));
        env.write(env.notes("sub/Deep.rvf"), linksearch::rvf("deep fox"));
        env.write(env.notes("sub/inner/Deeper.rvf"), linksearch::rvf("deeper fox"));
        env.write(env.notes("Secret.rvfenc"), QByteArray("fox"));
        TQVGrid grid;
        grid.NewTable(3, 3);
        grid.TitleText = QStringLiteral("Cities");
        grid.sheet().setCellText(1, 1, QString::fromUtf8("Grüße aus Köln"));
        grid.sheet().setCellText(2, 1, QString::fromUtf8("日本語テキスト"));
        grid.sheet().setCellText(1, 2, QString::fromUtf8("ÄRGER und Köln"));
        grid.sheet().setCellInput(2, 2, QStringLiteral("=1+1"));
        ASSERT_TRUE(grid.SaveToFile(env.notes("Sheet.tbl")));
    }

    QStringList search(const QString& text)
    {
        window->cmbGlobalSearch->setEditText(text);
        window->pbGlobalSearchClick();
        EXPECT_TRUE(window->WaitForGlobalSearch());
        return rows();
    }
    QStringList rows() const
    {
        QStringList captions;
        for (int i = 0; i < window->ListViewSearchResult->topLevelItemCount(); ++i)
            captions << window->ListViewSearchResult->topLevelItem(i)->text(0);
        captions.sort();
        return captions;
    }
    QTreeWidgetItem* row(const QString& caption) const
    {
        for (int i = 0; i < window->ListViewSearchResult->topLevelItemCount(); ++i)
            if (window->ListViewSearchResult->topLevelItem(i)->text(0) == caption)
                return window->ListViewSearchResult->topLevelItem(i);
        return nullptr;
    }
    void selectNode(const QString& folder)
    {
        TNoteNode* found = nullptr;
        window->FNoteTreeModel->ForEachNode([&](TNoteNode* n) {
            if (n->IsFolder() && window->NodePath(n) == IncludeTrailingBackslash(folder))
                found = n;
        });
        ASSERT_TRUE(found);
        window->SelectTreeNode(found);
    }
    QString cell(int col, int row) const { return current()->Grid->sheet().displayText(col, row); }
};

} // namespace

TEST_F(SearchTest, ListsMatchingNotesAndOpensThem)
{
    window->ActionGlobalSearchExecute();
    EXPECT_EQ(window->QVPageControlLeft->currentWidget(), window->TabSheetSearch);
    EXPECT_EQ(search("fox"),
              QStringList({"/sub/Deep.rvf", "/sub/inner/Deeper.rvf", "Alpha.rvf", "Beta.rvf", "Fox name.rvf"}));
    EXPECT_EQ(window->PanelGlobalSearchResults->text(), GetText(2141) + "  (5)");
    EXPECT_EQ(BusyCursorMode(), 0);
    EXPECT_EQ(search("FOX QUICK"), QStringList{"Alpha.rvf"});
    window->rbOneWord->setChecked(true);
    EXPECT_EQ(search("quick beta"), QStringList({"Alpha.rvf", "Beta.rvf"}));
    window->rbAllWords->setChecked(true);
    window->cbGlobalSearchMatchCase->setChecked(true);
    EXPECT_EQ(search("Fox"), QStringList{"Fox name.rvf"}); // by its name only
    window->cbGlobalSearchMatchCase->setChecked(false);
    window->cbGlobalSearchWholeWords->setChecked(true);
    EXPECT_TRUE(search("qui").isEmpty());
    EXPECT_EQ(search("quick"), QStringList{"Alpha.rvf"});
    window->cbGlobalSearchWholeWords->setChecked(false);
    EXPECT_EQ(search(QString::fromUtf8("köln ärger")), QStringList{"Sheet.tbl"});
    // A no-break space in the search text (pasted from a note) is a blank,
    // as in the note, in the search and in the note it opens.
    EXPECT_EQ(search(QStringLiteral("quick") + QChar::Nbsp + QStringLiteral("fox")),
              QStringList{"Alpha.rvf"});
    window->ListViewSearchResultClick(row("Alpha.rvf"));
    ASSERT_TRUE(current());
    EXPECT_EQ(current()->RichEdit->selectedPlainText(), "quick fox");

    // A result opens where its file is (the extension as on the disk) and
    // the search text is found in it.
    search("fox");
    window->ListViewSearchResultClick(row("Beta.rvf"));
    ASSERT_TRUE(current());
    EXPECT_EQ(current()->FileName, env.notes("Beta.RVF"));
    EXPECT_EQ(current()->RichEdit->selectedPlainText(), "fox");
    // From the context menu: in a tab of its own, or the tab that shows it.
    const int tabs = window->QVPageControl1->count();
    window->ListViewSearchResult->setCurrentItem(row("/sub/Deep.rvf"));
    window->pbRightGlobalSearchOpenClick();
    EXPECT_EQ(window->QVPageControl1->count(), tabs + 1);
    EXPECT_EQ(current()->FileName, env.notes("sub/Deep.rvf"));
    EXPECT_EQ(current()->RichEdit->selectedPlainText(), "fox");
    window->ListViewSearchResult->setCurrentItem(row("Beta.rvf"));
    window->pbRightGlobalSearchOpenClick();
    EXPECT_EQ(window->QVPageControl1->count(), tabs + 1);
    EXPECT_EQ(current()->FileName, env.notes("Beta.RVF"));
    // A result whose file went away opens nothing.
    QFile::remove(env.notes("Alpha.rvf"));
    window->ListViewSearchResultClick(row("Alpha.rvf"));
    EXPECT_EQ(current()->FileName, env.notes("Beta.RVF"));
    EXPECT_TRUE(env.messageTexts().isEmpty());
}

// The note a search text listed opens on its hit however the text was
// typed: blanks around it or doubled between words (as pasted), or a phrase
// in quotes.
TEST_F(SearchTest, AResultOpensOnItsHitWhateverBlanksAndQuotesWereTyped)
{
    window->ActionGlobalSearchExecute();
    const struct
    {
        QString typed;
        QString caption;
        QString selected;
    } cases[] = {
        {QStringLiteral("fox "), QStringLiteral("Alpha.rvf"), QStringLiteral("fox")},
        {QStringLiteral("  quick\tfox"), QStringLiteral("Alpha.rvf"), QStringLiteral("quick fox")},
        {QStringLiteral("quick   fox"), QStringLiteral("Alpha.rvf"), QStringLiteral("quick fox")},
        {QStringLiteral("\"quick fox\""), QStringLiteral("Alpha.rvf"), QStringLiteral("quick fox")},
        {QStringLiteral("\"called  beta\" "), QStringLiteral("Beta.rvf"), QStringLiteral("called beta")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ASSERT_TRUE(search(c.typed).contains(c.caption));
        // The note may still be open from the case before: find from its
        // start.
        if (current() && current()->RichEdit)
            current()->RichEdit->setTextCursor(QTextCursor(current()->RichEdit->document()));
        window->ListViewSearchResultClick(row(c.caption));
        ASSERT_TRUE(current());
        EXPECT_EQ(current()->RichEdit->selectedPlainText(), c.selected);
    }
    // A table opens on the cell that holds the phrase.
    ASSERT_EQ(search(QString::fromUtf8(" \"und Köln\" ")), QStringList{"Sheet.tbl"});
    window->ListViewSearchResultClick(row("Sheet.tbl"));
    ASSERT_TRUE(current() && current()->Grid);
    EXPECT_EQ(std::pair(current()->Grid->col(), current()->Grid->row()), std::pair(1, 2));
}

// A name stored as base letters and combining marks (as some programs write
// it) is listed for the name typed with composed letters, and opening the
// result selects it with its marks.
TEST_F(SearchTest, AResultWithCombiningMarksOpensOnItsHit)
{
    env.write(env.notes("Names.rvf"),
              linksearch::rvf(QStringLiteral("Herr Mu\u0308ller und Frau M\u00fcller")));
    window->ActionGlobalSearchExecute();
    window->cbGlobalSearchWholeWords->setChecked(true);
    EXPECT_EQ(search(QStringLiteral("M\u00dcLLER")), QStringList{"Names.rvf"});
    window->ListViewSearchResultClick(row("Names.rvf"));
    ASSERT_TRUE(current());
    EXPECT_EQ(current()->RichEdit->selectedPlainText(), QStringLiteral("Mu\u0308ller"));
    window->ActionFindNextExecute();
    EXPECT_EQ(current()->RichEdit->selectedPlainText(), QStringLiteral("M\u00fcller"));
}

// A word holding soft hyphens (as text copied from web pages has them) is
// listed for the word as it reads, and the result opens on it.
TEST_F(SearchTest, AWordWithSoftHyphensIsListedAndOpensOnItsHit)
{
    env.write(env.notes("Post.rvf"),
              linksearch::rvf(QStringLiteral("Ihre Ver\u00adsiche\u00adrungs\u00adnummer")));
    window->ActionGlobalSearchExecute();
    window->cbGlobalSearchWholeWords->setChecked(true);
    EXPECT_EQ(search(QStringLiteral("Versicherungsnummer")), QStringList{"Post.rvf"});
    window->ListViewSearchResultClick(row("Post.rvf"));
    ASSERT_TRUE(current());
    EXPECT_EQ(current()->RichEdit->selectedPlainText(),
              QStringLiteral("Ver\u00adsiche\u00adrungs\u00adnummer"));
}

TEST_F(SearchTest, ATableListedForACellWithCombiningMarksOpensOnThatCell)
{
    TQVGrid grid;
    grid.NewTable(3, 4);
    grid.sheet().setCellText(1, 1, QStringLiteral("Name"));
    grid.sheet().setCellText(1, 2, QStringLiteral("Herr Mu\u0308ller"));
    grid.sheet().setCellText(2, 3, QStringLiteral("Frau M\u00fcller"));
    ASSERT_TRUE(grid.SaveToFile(env.notes("Names.tbl")));
    window->ActionGlobalSearchExecute();
    window->cbGlobalSearchWholeWords->setChecked(true);
    EXPECT_EQ(search(QStringLiteral("M\u00dcLLER")), QStringList{"Names.tbl"});
    window->ListViewSearchResultClick(row("Names.tbl"));
    ASSERT_TRUE(current() && current()->Grid);
    EXPECT_EQ(std::pair(current()->Grid->col(), current()->Grid->row()), std::pair(1, 2));
    window->ActionFindNextExecute();
    EXPECT_EQ(std::pair(current()->Grid->col(), current()->Grid->row()), std::pair(2, 3));
}

// A table opened from the result list lands on its first hit, the first
// cell included, where the search of the folder found it.
TEST_F(SearchTest, ATableOpensOnAHitInItsFirstCell)
{
    TQVGrid grid;
    grid.NewTable(3, 4);
    grid.sheet().setCellText(1, 1, QStringLiteral("Invoice"));
    grid.sheet().setCellText(2, 1, QStringLiteral("Amount"));
    grid.sheet().setCellText(2, 3, QStringLiteral("invoice 2019"));
    ASSERT_TRUE(grid.SaveToFile(env.notes("Books.tbl")));
    window->ActionGlobalSearchExecute();
    EXPECT_EQ(search(QStringLiteral("invoice")), QStringList{"Books.tbl"});
    window->ListViewSearchResultClick(row("Books.tbl"));
    ASSERT_TRUE(current() && current()->Grid);
    EXPECT_EQ(std::pair(current()->Grid->col(), current()->Grid->row()), std::pair(1, 1));
    window->ActionFindNextExecute();
    EXPECT_EQ(std::pair(current()->Grid->col(), current()->Grid->row()), std::pair(2, 3));
    // Opened again while it is shown, it goes on from its current cell.
    current()->Grid->setCurrentCell(2, 1);
    window->ListViewSearchResultClick(row("Books.tbl"));
    EXPECT_EQ(std::pair(current()->Grid->col(), current()->Grid->row()), std::pair(2, 3));
    // So does the context menu's open, which loads it again in its tab.
    window->ListViewSearchResult->setCurrentItem(row("Books.tbl"));
    window->OpenNote(env.notes("Alpha.rvf"), false);
    ASSERT_FALSE(current()->Grid && current()->IsTable());
    window->pbRightGlobalSearchOpenClick();
    ASSERT_TRUE(current() && current()->Grid);
    EXPECT_EQ(std::pair(current()->Grid->col(), current()->Grid->row()), std::pair(1, 1));
}

// A listed note opened while its tab shows it, with the caret or the cell
// cursor past every hit (after typing at the end), shows its first hit: the
// search goes on from the caret and once round the end.
TEST_F(SearchTest, AResultShownAlreadyOpensOnAHitAboveTheCaret)
{
    env.write(env.notes("Diary.rvf"), linksearch::rvf("Dentist on Monday\nshopping\nbooks"));
    TQVGrid grid;
    grid.NewTable(3, 4);
    grid.sheet().setCellText(1, 1, QStringLiteral("Dentist bill"));
    grid.sheet().setCellText(2, 3, QStringLiteral("paid"));
    ASSERT_TRUE(grid.SaveToFile(env.notes("Bills.tbl")));
    window->ActionGlobalSearchExecute();
    ASSERT_EQ(search(QStringLiteral("dentist")), QStringList({"Bills.tbl", "Diary.rvf"}));

    const auto caretAtEnd = [this] {
        QTextCursor end(current()->RichEdit->document());
        end.movePosition(QTextCursor::End);
        current()->RichEdit->setTextCursor(end);
    };
    open(env.notes("Diary.rvf"));
    caretAtEnd();
    window->ListViewSearchResultClick(row("Diary.rvf"));
    ASSERT_TRUE(current() && current()->RichEdit);
    EXPECT_EQ(current()->FileName, env.notes("Diary.rvf"));
    EXPECT_EQ(current()->RichEdit->selectedPlainText(), "Dentist");
    // Find next itself goes on downward only: nothing more below.
    window->ActionFindNextExecute();
    EXPECT_EQ(current()->RichEdit->selectionStart(), 0);
    // The context menu's open alike.
    caretAtEnd();
    window->ListViewSearchResult->setCurrentItem(row("Diary.rvf"));
    window->pbRightGlobalSearchOpenClick();
    EXPECT_EQ(current()->RichEdit->selectedPlainText(), "Dentist");

    open(env.notes("Bills.tbl"));
    ASSERT_TRUE(current() && current()->Grid);
    current()->Grid->setCurrentCell(2, 3);
    window->ListViewSearchResultClick(row("Bills.tbl"));
    EXPECT_EQ(std::pair(current()->Grid->col(), current()->Grid->row()), std::pair(1, 1));
    EXPECT_TRUE(env.messageTexts().isEmpty());
}

TEST_F(SearchTest, ScopeOfTheSelectedFolder)
{
    selectNode(env.notes("sub"));
    window->rbGlobalSearchCurrentFolder->setChecked(true);
    EXPECT_EQ(search("fox"), QStringList{"/sub/Deep.rvf"});
    window->rbGlobalSearchCurrentFolderSubFolder->setChecked(true);
    EXPECT_EQ(search("fox"), QStringList({"/sub/Deep.rvf", "/sub/inner/Deeper.rvf"}));
    window->rbGlobalSearchAllFolders->setChecked(true);
    EXPECT_EQ(search("fox").size(), 5);
}

TEST_F(SearchTest, HistoryAndKeysOfTheSearchBox)
{
    search("fox");
    search("fox");
    EXPECT_EQ(window->cmbGlobalSearch->count(), 1);
    search("   "); // nothing happens
    EXPECT_EQ(window->cmbGlobalSearch->count(), 1);
    for (int i = 0; i < 15; ++i)
        search(QStringLiteral("word%1").arg(i));
    ASSERT_EQ(window->cmbGlobalSearch->count(), 15);
    EXPECT_EQ(window->cmbGlobalSearch->itemText(0), "word14");
    EXPECT_EQ(window->cmbGlobalSearch->findText("fox"), -1);
    EXPECT_EQ(window->cmbGlobalSearch->currentText(), "word14");

    // Enter and Esc where the keys go: to the box, which has the focus and
    // hands them to its line itself, and to the line.
    for (const bool toLine : {false, true}) {
        SCOPED_TRACE(toLine ? "keys sent to the line" : "keys sent to the box");
        window->ActionGlobalSearchExecute();
        QLineEdit* line = window->cmbGlobalSearch->lineEdit();
        QWidget* box = toLine ? static_cast<QWidget*>(line) : window->cmbGlobalSearch;
        line->setText(toLine ? "deeper" : "deep");
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_TRUE(window->WaitForGlobalSearch());
        EXPECT_EQ(rows(), toLine ? QStringList{"/sub/inner/Deeper.rvf"}
                                 : QStringList({"/sub/Deep.rvf", "/sub/inner/Deeper.rvf"}));
        EXPECT_EQ(window->cmbGlobalSearch->itemText(0), toLine ? "deeper" : "deep");
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_EQ(window->QVPageControlLeft->currentWidget(), window->TabSheetNotes);
    }
}

TEST_F(SearchTest, FindAndReplaceInATableOnUnicodeText)
{
    open(env.notes("Sheet.tbl"));
    // Find: the dialog's text and options.
    window->ActionFindExecute();
    ASSERT_TRUE(window->FindDialog1 && window->FindDialog1->isVisible());
    window->FindDialog1->dfFind->setText(QString::fromUtf8("ärger"));
    window->FindDialog1->pbFindNext->click();
    EXPECT_EQ(current()->Grid->col(), 1);
    EXPECT_EQ(current()->Grid->row(), 2);
    window->FindDialog1->cbMatchCase->setChecked(true);
    window->FindDialog1->pbFindNext->click();
    EXPECT_EQ(env.messageTexts(), QStringList{GetText(3299)});
    window->FindDialog1->cbMatchCase->setChecked(false);
    window->FindDialog1->cbBackwards->setChecked(true);
    window->FindDialog1->dfFind->setText(QString::fromUtf8("テキスト"));
    window->ActionFindNextExecute();
    EXPECT_EQ(current()->Grid->col(), 2);
    EXPECT_EQ(current()->Grid->row(), 1);

    // Find next with the search page shown looks for the search box's text,
    // quietly.
    env.dialogs.clear();
    window->ActionGlobalSearchExecute();
    window->cmbGlobalSearch->setEditText(QString::fromUtf8("köln"));
    current()->Grid->setCurrentCell(1, 1);
    window->ActionFindNextExecute();
    EXPECT_EQ(current()->Grid->row(), 2);
    window->ActionFindNextExecute();
    EXPECT_TRUE(env.messageTexts().isEmpty());

    // Replace all, then one by one with match case.
    window->ActionReplaceExecute();
    TFindDialog* replace = window->ReplaceDialog1;
    ASSERT_TRUE(replace && replace->isVisible());
    replace->dfFind->setText(QString::fromUtf8("KÖLN"));
    replace->dfReplace->setText(QString::fromUtf8("Zürich 市"));
    replace->pbReplaceAll->click();
    EXPECT_EQ(cell(1, 1), QString::fromUtf8("Grüße aus Zürich 市"));
    EXPECT_EQ(cell(1, 2), QString::fromUtf8("ÄRGER und Zürich 市"));
    EXPECT_EQ(cell(2, 2), "2"); // formula cells keep their formula
    replace->dfFind->setText(QString::fromUtf8("日本語"));
    replace->dfReplace->setText(QString::fromUtf8("中文"));
    replace->cbMatchCase->setChecked(true);
    current()->Grid->setCurrentCell(2, 1);
    replace->pbReplace->click();
    EXPECT_EQ(cell(2, 1), QString::fromUtf8("中文テキスト"));

    // The Unicode text reaches the file and comes back.
    ASSERT_TRUE(current()->Save());
    const TableXmlReading reading = ReadTableXml(testsupport::readBytes(env.notes("Sheet.tbl")));
    ASSERT_TRUE(reading.SheetValid);
    SheetModel sheet;
    ASSERT_TRUE(sheet.loadPropertyText(reading.Content.Sheet));
    EXPECT_EQ(sheet.displayText(1, 1), QString::fromUtf8("Grüße aus Zürich 市"));
    EXPECT_EQ(sheet.displayText(2, 1), QString::fromUtf8("中文テキスト"));

    // A read-only table is searched but never changed.
    current()->SetReadOnly(true);
    replace->dfFind->setText(QString::fromUtf8("Grüße"));
    replace->pbReplaceAll->click();
    EXPECT_EQ(cell(1, 1), QString::fromUtf8("Grüße aus Zürich 市"));
}

TEST_F(SearchTest, FindAndReplaceInRichText)
{
    env.write(env.notes("Words.rvf"), linksearch::rvf(QString::fromUtf8("Ärger hier, ärger dort\nund noch ÄRGER")));
    open(env.notes("Words.rvf"));
    QVRichEdit* editor = current()->RichEdit;
    linksearch::answerDialog<TdlgRichFind>([](TdlgRichFind* dialog) {
        dialog->dfFind->setText(QString::fromUtf8("ärger"));
        dialog->FindNextClick();
        dialog->reject();
    });
    window->ActionFindExecute();
    EXPECT_EQ(editor->selectionStart(), 0);
    // Find next repeats the dialog's search while the search page is hidden.
    window->ActionFindNextExecute();
    EXPECT_EQ(editor->selectionStart(), 12);
    // With the search page shown, the search box's text and options count.
    window->ActionGlobalSearchExecute();
    window->cmbGlobalSearch->setEditText(QString::fromUtf8("ÄRGER"));
    window->cbGlobalSearchMatchCase->setChecked(true);
    window->ActionFindNextExecute();
    EXPECT_EQ(editor->selectedPlainText(), QString::fromUtf8("ÄRGER"));
    EXPECT_EQ(editor->selectionStart(), 32);

    linksearch::answerDialog<TdlgRichFind>([](TdlgRichFind* dialog) {
        ASSERT_TRUE(dialog->dfReplace);
        dialog->dfFind->setText(QString::fromUtf8("ärger"));
        dialog->dfReplace->setText(QString::fromUtf8("Freude 喜"));
        dialog->ReplaceAllClick();
        dialog->reject();
    });
    window->ActionReplaceExecute();
    EXPECT_EQ(qvrichtext::ToPlainText(*editor->document()),
              QString::fromUtf8("Freude 喜 hier, Freude 喜 dort\r\nund noch Freude 喜"));
}

namespace {

// A note whose name looks like markup (names are the person's own text).
class MarkupNameTest : public SearchTest
{
protected:
    static QString name() { return QStringLiteral("<b>Plan &amp; <img src=no.png> &lt;1&gt;"); }
    void writeNotes() override { env.write(env.notes(name() + ".rvf"), linksearch::rvf("zebra crossing")); }
};

} // namespace

TEST_F(MarkupNameTest, ToolTipsShowTheNoteNameAsTyped)
{
    // The note tree.
    TNoteNode* node = nullptr;
    window->FNoteTreeModel->ForEachNode([&](TNoteNode* n) {
        if (n->Data.Name == name())
            node = n;
    });
    ASSERT_TRUE(node);
    const QModelIndex index = window->FNoteTreeModel->IndexOf(node);
    EXPECT_EQ(testsupport::ShownByQt(index.data(Qt::ToolTipRole).toString()), name());
    // The note's tab.
    open(env.notes(name() + ".rvf"));
    const QString tabHint = window->QVPageControl1->tabToolTip(window->QVPageControl1->currentIndex());
    EXPECT_TRUE(testsupport::ShownByQt(tabHint).contains(name())) << tabHint.toStdString();
    // A result of the global search.
    ASSERT_EQ(search("zebra").size(), 1);
    QTreeWidgetItem* result = window->ListViewSearchResult->topLevelItem(0);
    EXPECT_EQ(testsupport::ShownByQt(result->toolTip(0)), env.notes(name() + ".rvf"));
}
