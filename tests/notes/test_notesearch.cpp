// The global search engine: the search words, the matchers against the
// editors' own searches, and a whole folder of notes of every kind searched
// on threads, compared with what the editors find when they load each file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

#include <sys/stat.h>

#include "QVGrid.h"
#include "notesearch.h"
#include "qvDiagram.h"
#include "qvdiagramscene.h"
#include "qvdialogs.h"
#include "qvrichedit.h"
#include "qvrichtext.h"
#include "qvsheet.h"
#include "testsupport.h"

// Readable failure messages.
QT_BEGIN_NAMESPACE
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
// GoogleTest looks PrintTo up in the namespace of the argument's type, so it has to stand in the
// one QString lives in. With a Qt built into a namespace of its own, a global overload would not
// be picked up.
QT_END_NAMESPACE

namespace {

using testsupport::rvf;

// Goes through HTML because a note with a table cannot be given as plain text; the fixture uses it
// for "Table inside.rvf".
QByteArray rvfHtml(const QString& html)
{
    RichTextDocument doc;
    doc.setHtml(html);
    return qvrichtext::WriteRvf(doc);
}

// The defaults stand for a plain search: all words needed, case ignored, parts of words accepted.
// The flags come in the order allWords, matchCase, wholeWords, so options({"under"}, true, false,
// true) asks for a whole word ignoring case.
GlobalSearchOptions options(const QStringList& words, bool allWords = true, bool matchCase = false,
                            bool wholeWords = false)
{
    GlobalSearchOptions o;
    o.words = words;
    o.allWords = allWords;
    o.matchCase = matchCase;
    o.wholeWords = wholeWords;
    return o;
}

// Whether the editors themselves find the words in the file, by the rules of
// the search: each kind loaded into its own editor and searched there.
bool editorsMatch(const QString& path, const GlobalSearchOptions& o)
{
    const QString name = QFileInfo(path).fileName();
    // Joins the answers for the single words: all of them must be found, or one of them. It takes
    // the test for a word as a parameter, so each kind of note decides for itself what finding a
    // word means.
    auto rule = [&](auto found) {
        return o.allWords ? std::all_of(o.words.begin(), o.words.end(), found)
                          : std::any_of(o.words.begin(), o.words.end(), found);
    };
    // The name is compared ignoring case and by any part, whatever matchCase and wholeWords say. A
    // search for "FOX" with matching case therefore still finds fox.rvf by its name. The extension
    // belongs to the name that is compared.
    auto byName = [&](const QString& word) { return name.contains(word, Qt::CaseInsensitive); };
    switch (SearchNoteKindOf(name)) {
    case SearchNoteKind::RichText: {
        QVRichEdit editor;
        QTextDocument::FindFlags flags;
        if (o.matchCase)
            flags |= QTextDocument::FindCaseSensitively;
        if (o.wholeWords)
            flags |= QTextDocument::FindWholeWords;
        const bool loaded = bool(editor.loadRvfFile(path));
        // The rule runs over the text alone here and over the name alone below, so the words
        // cannot be shared out between the two. When the file does not load, the text is left out
        // and the name decides.
        if (loaded && rule([&](const QString& w) { return !editor.document()->find(w, 0, flags).isNull(); }))
            return true;
        return rule(byName);
    }
    case SearchNoteKind::Table: {
        TQVGrid grid;
        grid.LoadFromFile(path);
        // Here the rule is asked once, and each word may be met by the title, a cell or the file
        // name. "Quarterly" and "Sheet" together match Sheet.tbl: the first stands in the title,
        // the second in the name.
        return rule([&](const QString& w) {
            const bool title = o.matchCase ? grid.TitleText.contains(w) : grid.TitleText.toLower().contains(w.toLower());
            // Declared inside the lambda so that each word starts from cell 1, 1 again, whatever
            // the search for the word before it did to the position.
            int col = 1;
            int row = 1;
            SheetFindOptions find;
            find.matchCase = o.matchCase;
            find.wholeWord = o.wholeWords;
            return title || grid.sheet().findText(w, find, col, row, true) || byName(w);
        });
    }
    case SearchNoteKind::Diagram: {
        TQVDiagram diagram;
        diagram.LoadFromFile(path);
        // Whole words play no part for diagrams: ContainsText is given the word and the case flag
        // and nothing else.
        return rule([&](const QString& w) { return diagram.ContainsText(w, o.matchCase) || byName(w); });
    }
    // Encrypted notes and foreign files end up here and do not match even by name, which is why
    // Secret.rvfenc and Other.txt are missing from the expected results although both hold "fox".
    case SearchNoteKind::None:
        break;
    }
    return false;
}

// The engine's hits with the tables of the older form decided the way the
// main window decides them.
QStringList engineResult(const QString& folder, GlobalSearchScope scope, const GlobalSearchOptions& o,
                         NoteSearchCache* cache = nullptr)
{
    QStringList paths;
    for (const GlobalSearchHit& hit : RunGlobalSearch(folder, scope, o, cache, nullptr, 4)) {
        // Such a hit is not decided yet: the engine reports the file and leaves the test to a
        // caller that can load it into a grid. The same matcher is then applied to the title and
        // the cells, and a file that fails is dropped. The order of the remaining hits stays as
        // the engine gave it.
        if (hit.needsTableEditor) {
            TQVGrid grid;
            grid.LoadFromFile(hit.path);
            if (!NoteSearchMatches(TableSearchText(grid.TitleText, grid.sheet()), QFileInfo(hit.path).fileName(), o))
                continue;
        }
        paths << hit.path;
    }
    return paths;
}

// Builds a small tree of notes in a temporary folder and offers two ways to search it: the engine
// through engineResult, and the editors through expected. GoogleTest makes a new fixture for each
// test, so a test may rewrite a note or add a file without disturbing the others. The contents are
// chosen together with the expected lists below; a word added to a note here can change several of
// them.
class NoteSearchFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test searches a folder
        // that could not be made.
        ASSERT_TRUE(dir.isValid());
        // "quick" and "lazy" stand in different paragraphs, so a search for both must gather its
        // words over the whole note. The no-break space shows that "fox" behind it is still found.
        write("Alpha.rvf", rvf(QString::fromUtf8("The quick brown\u00A0fox\njumps over the lazy dog\nGrüße aus Köln")));
        write("Later.rvf", rvf(QStringLiteral("lazy first, then quick")));
        write("Table inside.rvf",
              rvfHtml(QStringLiteral("<p>before</p><table><tr><td>cellword</td><td>x</td></tr></table><p>after</p>")));
        write("Beta.RVF", rvf(QStringLiteral("beta text fox")));
        // Meant for the whole-word search for "a.": the first hit follows an x and is refused, and
        // where the search goes on from there decides about the second. The reference in
        // IgnoringCaseFindsWhatIndexOfFinds shows the two ways.
        write("Quirk.rvf", rvf(QStringLiteral("xa.a.")));
        write("sub/Deep.rvf", rvf(QStringLiteral("deep fox")));
        write("sub/inner/Deeper.rvf", rvf(QStringLiteral("deeper fox")));
        write("Secret.rvfenc", QByteArray("fox fox fox"));
        // The length is given because the bytes begin with a zero, at which a plain C string would
        // end. The name contains "fox", so this note can be found even though its content is no
        // readable note.
        write("fox.rvf", QByteArray("\x00\x01\x02 binary", 10));
        write("Other.txt", QByteArray("fox"));

        TQVGrid grid;
        grid.NewTable(4, 4);
        grid.TitleText = QStringLiteral("Quarterly fox report");
        grid.sheet().setCellText(1, 1, QStringLiteral("Anfang"));
        grid.sheet().setCellText(2, 3, QStringLiteral("under_score"));
        // Entered as a formula, while the neighbouring cells are set as text. The search for "42",
        // the value of 6*7, makes engine and grid agree on what counts as the text of such a cell.
        grid.sheet().setCellInput(3, 2, QStringLiteral("=6*7"));
        grid.sheet().setCellText(3, 3, QString::fromUtf8("Straße 日本"));
        ASSERT_TRUE(grid.SaveToFile(path("Sheet.tbl")));
        write("Empty.tbl", QByteArray());
        // A table in the older form of key=value lines. The engine hands it back with
        // needsTableEditor set, which the test of the runner checks by this file's name.
        write("Old.tbl", QByteArray("qvgridversion=1\r\nhdrcolcount=3\r\nhdrrowcount=3\r\nhdrtableheader=Legacy "
                                    "title\r\ncell=1:1\r\ntext=oldword\r\n"));
        // The title is nested in another title and there is no sheet. The file name has no "fox"
        // in it, so a hit for that word has to come from the title text that can still be read.
        write("Damaged.tbl", QByteArray("<?xml version=\"1.0\"?><root><title><title>damaged fox "
                                        "title</title></title></root>"));

        TQVDiagram diagram;
        DiagramScene* scene = diagram.diagram();
        DiagramElementData start = qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(10, 10, 120, 60));
        start.textCells[0].text = QStringLiteral("Start node");
        scene->addElement(start);
        DiagramElementData a = qvdiagram::NewBlock(DiagramBlockShape::Ellipse, QRectF(200, 10, 80, 60));
        a.textCells[0].text = QString::fromUtf8("Ärger");
        const int ida = scene->addElement(a);
        const int idb = scene->addElement(qvdiagram::NewBlock(DiagramBlockShape::Diamond, QRectF(200, 200, 80, 60)));
        // Grouping works on the selection, so both blocks are selected first. The caption then
        // goes to the first selected element, which is meant to be the new group; selecting
        // something else in between would put the text on an ordinary block, where the search
        // finds it.
        scene->selectElements({ida, idb});
        scene->groupSelection();
        scene->setElementText(scene->firstSelectedId(), 0, QStringLiteral("Hidden group caption"));
        ASSERT_TRUE(diagram.SaveToFile(path("Chart.dgr")));
    }

    QString path(const QString& relative) const { return dir.path() + QStringLiteral("/notes/") + relative; }
    // Creates the parent folders as needed, so "sub/inner/Deeper.rvf" needs no preparation. The
    // first call also makes the notes folder, which has to exist before the grid and the diagram
    // in SetUp save into it. Writing to an existing name replaces the note, as the cache test does
    // with Beta.RVF.
    void write(const QString& relative, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        ASSERT_TRUE(testsupport::writeBytes(path(relative), bytes));
    }
    QString notes() const { return dir.path() + QStringLiteral("/notes"); }
    // The files are taken in the order of the listing and not sorted, so a comparison with
    // engineResult checks the order of the hits as well as their number.
    QStringList expected(GlobalSearchScope scope, const GlobalSearchOptions& o) const
    {
        QStringList paths;
        for (const QString& file : GlobalSearchFiles(notes(), scope != GlobalSearchScope::FolderAlone))
            if (editorsMatch(file, o))
                paths << file;
        return paths;
    }
    // Cuts off the notes folder and the slash behind it, also when a subfolder was searched: a hit
    // in "sub" still reads "sub/Deep.rvf". The sort goes by character code, capitals before small
    // letters, so "Sheet.tbl" comes before "fox.rvf" and the lists in the tests must be written
    // that way.
    QStringList names(const QStringList& paths) const
    {
        QStringList result;
        for (const QString& p : paths)
            result << p.mid(notes().size() + 1);
        result.sort();
        return result;
    }

    QTemporaryDir dir;
    // Must stay above installed, which is given its address: members are built in the order they
    // are declared and destroyed in reverse, so the provider is there for as long as it is
    // installed.
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed{&dialogs};
};

// A word searched in a folder and the names of the files it finds there.
struct FolderSearchCase
{
    QString word;
    bool matchCase;
    bool wholeWords;
    // Bare file names in sorted order, since the hits are sorted before they are compared.
    QStringList found;
};

// Takes each hit as it comes and does not look at needsTableEditor, so the folder should hold
// tables as the grid saves them now, not in the older form. Folders are cut off the paths, so the
// names must differ across subfolders. A failing case is reported with its word and the others
// still run.
void expectFolderSearchFinds(const QString& folder, const QList<FolderSearchCase>& cases)
{
    for (const FolderSearchCase& c : cases) {
        QStringList found;
        for (const GlobalSearchHit& hit : RunGlobalSearch(folder, GlobalSearchScope::AllFolders,
                                                          options({c.word}, true, c.matchCase, c.wholeWords)))
            found << QFileInfo(hit.path).fileName();
        found.sort();
        EXPECT_EQ(found, c.found) << c.word.toStdString();
    }
}

// A table note with a title and one cell's text; a diagram note with one
// block's text.
bool saveTable(const QString& path, const QString& title, const QString& cell)
{
    TQVGrid grid;
    grid.NewTable(3, 3);
    grid.TitleText = title;
    // The cell at 2, 2 lies inside the 3 by 3 table made above. Callers pass an empty title or an
    // empty cell text when a hit must come from the other one alone.
    grid.sheet().setCellText(2, 2, cell);
    return grid.SaveToFile(path);
}

bool saveDiagram(const QString& path, const QString& blockText)
{
    TQVDiagram diagram;
    DiagramElementData block = qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(10, 10, 120, 60));
    // The text is set before the block is handed to the scene, and in the first text cell, as the
    // fixture does for the blocks it expects to be found.
    block.textCells[0].text = blockText;
    diagram.diagram()->addElement(block);
    return diagram.SaveToFile(path);
}

} // namespace

TEST(NoteSearchWords, SplitAtBlanksAndControlsWithQuotedPhrases)
{
    // Inside quotes a run of blanks shrinks to one, a doubled quote stands for a quote character,
    // and a missing closing quote lets the phrase run to the end. In the fourth case the three
    // quotes at the end are one doubled quote and the closing one. An empty phrase gives no word,
    // and * and [ ] are ordinary characters, not wildcards.
    const QList<QPair<QString, QStringList>> cases = {
        {QStringLiteral("alpha  beta"), {QStringLiteral("alpha"), QStringLiteral("beta")}},
        {QStringLiteral("  a\tb\r\nc "), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("\"new   york\" city"), {QStringLiteral("new york"), QStringLiteral("city")}},
        {QStringLiteral("\"say \"\"hi\"\"\""), {QStringLiteral("say \"hi\"")}},
        {QStringLiteral("\"open end"), {QStringLiteral("open end")}},
        {QStringLiteral("\"\" x"), {QStringLiteral("x")}},
        {QStringLiteral("a*b [c]"), {QStringLiteral("a*b"), QStringLiteral("[c]")}},
        {QStringLiteral("   "), {}},
    };
    for (const auto& [text, words] : cases)
        EXPECT_EQ(GlobalSearchWords(text), words) << text.toStdString();
}

TEST(NoteSearchWords, KindsByTheLastFourCharactersAndCaptions)
{
    EXPECT_EQ(SearchNoteKindOf(QStringLiteral("a.rvf")), SearchNoteKind::RichText);
    EXPECT_EQ(SearchNoteKindOf(QStringLiteral("A.RVF")), SearchNoteKind::RichText);
    EXPECT_EQ(SearchNoteKindOf(QStringLiteral("a.Tbl")), SearchNoteKind::Table);
    EXPECT_EQ(SearchNoteKindOf(QStringLiteral("a.dgr")), SearchNoteKind::Diagram);
    // Each of these fails on the last four characters: "a.rvfenc" ends in "fenc" and "a.rvf_bak"
    // in "_bak", while "rvf" has only three and no dot.
    for (const char* name : {"a.rvfenc", "a.tblenc", "a.txt", "rvf", "a.rvf_bak"})
        EXPECT_EQ(SearchNoteKindOf(QLatin1String(name)), SearchNoteKind::None) << name;

    // A note directly in the folder is shown by its bare name, one further down keeps the path
    // from the folder on with its leading slash, and one outside keeps its full path. The
    // extension is put in small letters, and a slash at the end of the folder changes nothing.
    const QString notes = QStringLiteral("/home/u/notes");
    EXPECT_EQ(GlobalSearchCaption(QStringLiteral("/home/u/notes/Top.RVF"), notes), QStringLiteral("Top.rvf"));
    EXPECT_EQ(GlobalSearchCaption(QStringLiteral("/home/u/notes/a b/c.d/X.Tbl"), notes + QLatin1Char('/')),
              QStringLiteral("/a b/c.d/X.tbl"));
    EXPECT_EQ(GlobalSearchCaption(QStringLiteral("/elsewhere/Y.DGR"), notes), QStringLiteral("/elsewhere/Y.dgr"));
}

TEST(NoteSearchMatchers, ParagraphsAsTheDocumentSearchFindsThem)
{
    // There is no column for the expected answer: QTextDocument::find gives it, so the cases hold
    // for the Qt the tests run with. In "foobar foo" the whole word "foo" is refused at 0, because
    // a b follows, and accepted at 7. In "a_b" the underscore is no letter or digit, so "a" counts
    // as a whole word there, unlike in a table cell.
    struct Case
    {
        const char* text;
        const char* word;
        bool matchCase;
        bool wholeWords;
    };
    const Case cases[] = {
        {"Hello World", "world", false, false}, {"Hello World", "world", true, false},
        {"Hello World", "Wor", false, true},    {"foobar foo", "foo", false, true},
        {"foobar", "foo", false, true},         {"xa.a.", "a.", false, true},
        {"a_b", "a", false, true},              {"Grüße KÖLN", "köln", false, false},
        {"dépôt", "DÉPÔT", false, true},        {"1x1", "1", false, true},
        {"ab ab", "ab", true, true},            {"", "a", false, false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString word = QString::fromUtf8(c.word);
        QTextDocument doc;
        doc.setPlainText(text);
        QTextDocument::FindFlags flags;
        if (c.matchCase)
            flags |= QTextDocument::FindCaseSensitively;
        if (c.wholeWords)
            flags |= QTextDocument::FindWholeWords;
        EXPECT_EQ(ParagraphContains(text, word, c.matchCase, c.wholeWords), !doc.find(word, 0, flags).isNull())
            << c.text << " / " << c.word;
    }
}

TEST(NoteSearchMatchers, ANoBreakSpaceInAWordIsABlankAsInTheNote)
{
    // A word pasted from a note may hold a no-break space; the paragraphs
    // hold them as blanks.
    NoteSearchText text;
    // Filled in by hand, so no file and no editor takes part and the test depends on the matcher
    // alone. The name "Trip.rvf" holds neither word, so it cannot bring about the match.
    text.kind = SearchNoteKind::RichText;
    text.contentRead = true;
    text.paragraphs = {QStringLiteral("trip to New York")};
    GlobalSearchOptions options;
    options.words = {QStringLiteral("New") + QChar::Nbsp + QStringLiteral("York")};
    for (const bool whole : {false, true}) {
        options.wholeWords = whole;
        EXPECT_TRUE(NoteSearchMatches(text, QStringLiteral("Trip.rvf"), options)) << whole;
    }
}

TEST(NoteSearchMatchers, CellsAsTheGridSearchFindsThem)
{
    struct Case
    {
        const char* text;
        const char* word;
        bool matchCase;
        bool wholeWord;
    };
    // "under_score" is the case that sets cells apart from paragraphs: the underscore belongs to a
    // word here, so "under" is not whole in it, whereas "under score" has it as a word of its own.
    const Case cases[] = {
        {"under_score", "under", false, true}, {"under score", "under", false, true},
        {"abcabc", "bca", false, false},       {"Straße", "STRASSE", false, false},
        {"Ärger", "ärger", false, true},       {"Ärger", "ärger", true, false},
        {"xa.a.", "a.", false, true},          {"日本語", "本", false, false},
    };
    for (const Case& c : cases) {
        SheetModel sheet;
        sheet.setSize(2, 2);
        sheet.setCellText(1, 1, QString::fromUtf8(c.text));
        SheetFindOptions find;
        find.matchCase = c.matchCase;
        find.wholeWord = c.wholeWord;
        // The cell at 1, 1 is the one that holds text and also the one the search starts from, so
        // the answer is about that very cell and can be compared with CellContains.
        int col = 1;
        int row = 1;
        const bool grid = sheet.findText(QString::fromUtf8(c.word), find, col, row, true);
        EXPECT_EQ(CellContains(QString::fromUtf8(c.text), QString::fromUtf8(c.word), c.matchCase, c.wholeWord), grid)
            << c.text << " / " << c.word;
    }
}

TEST(NoteSearchMatchers, CellsHiddenUnderAMergedAreaAreNotSearched)
{
    SheetModel sheet;
    sheet.setSize(4, 4);
    // The area covers columns and rows 1 to 2, so of the four pasted words "shown" lands in its
    // corner and the other three in the cells hidden under it. "outside" at 3, 3 is beyond the
    // area.
    ASSERT_TRUE(sheet.mergeCells({1, 1, 2, 2}));
    // A paste over the merged area fills the cells hidden under it too.
    ASSERT_TRUE(sheet.pasteTabText(1, 1, QStringLiteral("shown\tunder\nbelow\tbeside")));
    sheet.setCellText(3, 3, QStringLiteral("outside"));
    const NoteSearchText text = TableSearchText(QString(), sheet);
    for (const char* word : {"shown", "under", "below", "beside", "outside"}) {
        GlobalSearchOptions options;
        options.words = {QString::fromLatin1(word)};
        int col = 0;
        int row = 0;
        const bool grid = sheet.findText(options.words.first(), {}, col, row);
        EXPECT_EQ(NoteSearchMatches(text, QStringLiteral("t.tbl"), options), grid) << word;
    }
    // The loop above checks that matcher and grid agree, which they would also do if both found
    // the hidden text. This fixes the answer itself for one hidden word.
    GlobalSearchOptions options;
    options.words = {QStringLiteral("under")};
    EXPECT_FALSE(NoteSearchMatches(text, QStringLiteral("t.tbl"), options));
}

TEST_F(NoteSearchFolder, EveryKindMatchesAsItsEditorFindsIt)
{
    // The searches are picked to reach each kind of note and each way of matching. "FOX" with
    // matching case is met by the name fox.rvf alone, since no text holds it in capitals. "fox"
    // with "Anfang" needs the title and a cell of Sheet.tbl together, and "oldword" needs the
    // table of the older form to be decided by the grid.
    const QList<GlobalSearchOptions> searches = {
        options({"fox"}, false),
        options({"FOX"}, true, true),
        options({"fox", "lazy"}),
        options({"lazy", "quick"}),
        options({"fox", "Anfang"}),
        options({"under"}, true, false, true),
        options({"42"}),
        options({QString::fromUtf8("straße")}),
        options({"group"}),
        options({"oldword"}),
        options({"damaged"}),
        options({QString::fromUtf8("köln")}),
        options({"node"}, true, false, true),
        options({QString::fromUtf8("ärger")}, true, true),
        options({"a."}, true, false, true),
        options({"cellword"}),
        options({"deep", "nothing"}, false),
    };
    for (const GlobalSearchOptions& o : searches) {
        const QStringList want = expected(GlobalSearchScope::AllFolders, o);
        EXPECT_EQ(engineResult(notes(), GlobalSearchScope::AllFolders, o), want) << o.words.join('|').toStdString();
    }
}

TEST_F(NoteSearchFolder, RulesOfTheSearch)
{
    // Returns sorted names relative to the notes folder, so these checks are about which notes are
    // found; the order of the hits has a test of its own.
    auto found = [this](const GlobalSearchOptions& o, GlobalSearchScope scope = GlobalSearchScope::AllFolders) {
        return names(engineResult(notes(), scope, o));
    };
    // A pipe is no note, whatever its name (reading it would wait for ever).
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fox pipe.rvf")).constData(), 0600), 0);
    // Every rich-text note with "fox" in its text or name, the table by its
    // title and the unreadable note by its name; the encrypted note and the
    // text file never.
    EXPECT_EQ(found(options({"fox"})),
              QStringList({"Alpha.rvf", "Beta.RVF", "Damaged.tbl", "Sheet.tbl", "fox.rvf", "sub/Deep.rvf",
                           "sub/inner/Deeper.rvf"}));
    // The second word before the first still matches.
    EXPECT_EQ(found(options({"quick", "lazy"})), QStringList({"Alpha.rvf", "Later.rvf"}));
    // A rich-text note matches by its text or by its name, never by both
    // together; a table word by word.
    EXPECT_TRUE(found(options({"fox", "Alpha"})).isEmpty());
    EXPECT_EQ(found(options({"Quarterly", "Sheet"})), QStringList({"Sheet.tbl"}));
    // One of the words is enough in one-word mode.
    EXPECT_EQ(found(options({"cellword", "oldword"}, false)), QStringList({"Old.tbl", "Table inside.rvf"}));
    // Text cells of groups are not searched; the first cell is.
    EXPECT_TRUE(found(options({"Hidden"})).isEmpty());
    // The word stands in the cell at 1, 1 and is written there with a capital, so this covers the
    // start of the sheet and ignoring case at once.
    EXPECT_EQ(found(options({"anfang"})), QStringList({"Sheet.tbl"}));
    // Scope: the folder alone leaves out its subfolders.
    EXPECT_EQ(names(engineResult(path("sub"), GlobalSearchScope::FolderAlone, options({"fox"}))),
              QStringList({"sub/Deep.rvf"}));
    // The folder searched is "sub", but names still cuts the paths at the notes folder, so the
    // results keep "sub/" in front.
    EXPECT_EQ(names(engineResult(path("sub"), GlobalSearchScope::FolderWithSubfolders, options({"fox"}))),
              QStringList({"sub/Deep.rvf", "sub/inner/Deeper.rvf"}));
}

TEST_F(NoteSearchFolder, ResultsFollowTheListingOrderWithSubfoldersInPlace)
{
    const QStringList listing = GlobalSearchFiles(notes(), true);
    const QStringList hits = engineResult(notes(), GlobalSearchScope::AllFolders, options({"fox"}));
    QStringList inListingOrder;
    for (const QString& file : listing)
        if (hits.contains(file))
            inListingOrder << file;
    // A comparison of lists, so hits that come back in another order than the listing, for
    // instance as the threads finish, make it fail.
    EXPECT_EQ(hits, inListingOrder);
    // A subfolder's notes stand together where the subfolder is listed.
    const qsizetype deep = listing.indexOf(path("sub/Deep.rvf"));
    const qsizetype deeper = listing.indexOf(path("sub/inner/Deeper.rvf"));
    // indexOf gives -1 for a path that is not listed. Without these two checks a missing note next
    // to one at position 0 would also have a distance of 1 and pass.
    ASSERT_GE(deep, 0);
    ASSERT_GE(deeper, 0);
    // Either of the two may come first, as a folder can be listed before or after the files beside
    // it, so the distance is taken without its sign.
    EXPECT_EQ(std::abs(deeper - deep), 1);
}

TEST_F(NoteSearchFolder, CacheKeepsResultsAndNoticesChangedFiles)
{
    NoteSearchCache cache;
    const GlobalSearchOptions lazy = options({"lazy"});
    const QStringList first = engineResult(notes(), GlobalSearchScope::AllFolders, lazy, &cache);
    // The fixture holds thirteen notes of the three kinds, so more than ten entries means that
    // notes without a hit are kept as well.
    EXPECT_GT(cache.count(), 10);
    EXPECT_EQ(engineResult(notes(), GlobalSearchScope::AllFolders, lazy, &cache), first);
    // Another text of another size: read again.
    write("Beta.RVF", rvf(QStringLiteral("a lazy afternoon with more words")));
    const QStringList second = engineResult(notes(), GlobalSearchScope::AllFolders, lazy, &cache);
    EXPECT_TRUE(second.contains(path("Beta.RVF")));
    // The editors load the files afresh and know nothing of the cache, so an old text kept for
    // Beta.RVF would show up as a difference here.
    EXPECT_EQ(second, expected(GlobalSearchScope::AllFolders, lazy));
    // A limit of a few characters keeps only the notes without text.
    NoteSearchCache tiny(10);
    // The result has to be the same as with the large cache: the limit decides how much is kept
    // for the next search, not what is found.
    EXPECT_EQ(engineResult(notes(), GlobalSearchScope::AllFolders, lazy, &tiny), second);
    EXPECT_LT(tiny.count(), cache.count());
}

TEST_F(NoteSearchFolder, RunnerHandsTheResultBackOnItsThread)
{
    GlobalSearchRunner runner;
    // Connected before the first start, so that a signal of the cancelled search would be counted
    // too.
    QSignalSpy spy(&runner, &GlobalSearchRunner::finished);
    const quint64 cancelled = runner.start(notes(), GlobalSearchScope::AllFolders, options({"lazy"}));
    const quint64 number = runner.start(notes(), GlobalSearchScope::AllFolders, options({"fox"}));
    EXPECT_NE(cancelled, number);
    ASSERT_TRUE(runner.waitForFinished(30000));
    // Two searches were started but one result arrives: the second start replaces the first
    // search, which must not report any more. The number in the signal tells the receiver which
    // search the result belongs to.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toULongLong(), number);
    const auto hits = spy.at(0).at(1).value<QList<GlobalSearchHit>>();
    QStringList paths;
    // The runner passes undecided tables on as they are. Old.tbl has no "fox" in its title, cells
    // or name, so engineResult drops it after loading it; leaving the undecided hits out here
    // makes the two lists comparable.
    for (const GlobalSearchHit& hit : hits)
        if (!hit.needsTableEditor)
            paths << hit.path;
    EXPECT_EQ(paths, engineResult(notes(), GlobalSearchScope::AllFolders, options({"fox"})));
    EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [](const GlobalSearchHit& hit) {
        return hit.needsTableEditor && hit.path.endsWith(QLatin1String("/Old.tbl"));
    }));
    EXPECT_GT(runner.cache().count(), 0);
}

// The matchers ignoring case find exactly what QStringView::indexOf with
// Qt::CaseInsensitive finds, also for characters that fold onto ASCII ones
// (Kelvin sign, long s), letters beyond ASCII and surrogate pairs.
TEST(NoteSearchMatchers, IgnoringCaseFindsWhatIndexOfFinds)
{
    // A plain version of the search to measure the matchers against. Text and word are compared as
    // they stand, one UTF-16 unit after another, and cell switches between the two sets of
    // whole-word rules used for paragraphs and for table cells.
    auto reference = [](QStringView text, QStringView word, bool wholeWords, bool cell) {
        qsizetype from = 0;
        while (from >= 0 && from <= text.size()) {
            const qsizetype at = text.indexOf(word, from, Qt::CaseInsensitive);
            if (at < 0)
                return false;
            if (!wholeWords)
                return true;
            const qsizetype end = at + word.size();
            auto wordChar = [&](QChar c) { return c.isLetterOrNumber() || (cell && c == QLatin1Char('_')); };
            // The start and the end of the text count as word borders, so the neighbours are
            // looked at only where they exist; the size checks also keep at() within the text.
            if (!(at > 0 && wordChar(text.at(at - 1))) && !(end < text.size() && wordChar(text.at(end))))
                return true;
            // After a refused hit a cell goes on one character later, a paragraph one character
            // behind the hit. For "a." in "xa.a." the hit at 1 is refused because of the x. The
            // cell search goes on at 2 and accepts the hit at 3; the paragraph search goes on at 4
            // and finds nothing.
            from = cell ? at + 1 : end + 1;
        }
        return false;
    };
    // In "x_quorvanite_y quorvanite" both whole-word searches succeed, but at different places:
    // the paragraph rules accept the hit at 2, between underscores, the cell rules refuse it and
    // take the one at 15. The empty text checks that nothing is read beyond its end.
    const QStringList texts = {
        QStringLiteral("The Quorvanite stone"), QStringLiteral("quorvanites and QUORVANITE"),
        QStringLiteral("\u212Aelvin KELVIN kelvin"), QStringLiteral("\u212Aelvin"), QStringLiteral("a\u017Ftraße"),
        QStringLiteral("\u017F \u212A"),
        QStringLiteral("x_quorvanite_y quorvanite"), QStringLiteral("\U0001F600a\U0001F600A"),
        QStringLiteral("Ärger ärger ÄRGER"), QStringLiteral("aaab aab ab"), QStringLiteral("tt t"),
        QStringLiteral(""), QStringLiteral("1a2b3 a1 #x #X"), QStringLiteral("end q")};
    // "end q " is one character longer than the text "end q", so it must be refused at the very
    // end of that text and not matched in part.
    const QStringList words = {QStringLiteral("quorvanite"), QStringLiteral("QUORVANITE"), QStringLiteral("kelvin"),
                               QStringLiteral("Kelvin"), QStringLiteral("stra"), QStringLiteral("s"), QStringLiteral("K"),
                               QStringLiteral("a\U0001F600"), QStringLiteral("ärger"), QStringLiteral("ab"),
                               QStringLiteral("aab"), QStringLiteral("t"), QStringLiteral("a1"),
                               QStringLiteral("#x"), QStringLiteral("q"), QStringLiteral("end q "),
                               QStringLiteral("_y")};
    for (const QString& text : texts) {
        for (const QString& word : words) {
            for (const bool whole : {false, true}) {
                EXPECT_EQ(ParagraphContains(text, word, false, whole), reference(text, word, whole, false))
                    << text.toStdString() << " / " << word.toStdString() << " whole " << whole;
                EXPECT_EQ(CellContains(text, word, false, whole), reference(text, word, whole, true))
                    << text.toStdString() << " / " << word.toStdString() << " whole " << whole;
            }
        }
    }
}

// Some programs store a letter as its base letter and combining marks
// ("u" + U+0308 for "ü"); such a letter and the same letter written as one
// character find each other, in every kind of note and in file names.
TEST(NoteSearchComposed, LettersWithMarksMatchTheirComposedForms)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto file = [&](const QString& name) { return dir.path() + QLatin1Char('/') + name; };
    ASSERT_TRUE(testsupport::writeBytes(file("Decomposed.rvf"),
                                        rvf(QStringLiteral("Herr Mu\u0308ller aus Ko\u0308ln"))));
    ASSERT_TRUE(testsupport::writeBytes(file("Composed.rvf"), rvf(QStringLiteral("Frau M\u00fcller"))));
    // The text says "nothing" so that a hit for this note can come from its name alone.
    ASSERT_TRUE(testsupport::writeBytes(file("Sko\u0308rd.rvf"), rvf(QStringLiteral("nothing"))));
    ASSERT_TRUE(
        saveTable(file("Sheet.tbl"), QStringLiteral("Caf\u00e9s"), QStringLiteral("Pa\u0301ge am Markt")));
    ASSERT_TRUE(saveDiagram(file("Chart.dgr"), QStringLiteral("Re\u0301sume\u0301")));

    const QList<FolderSearchCase> cases = {
        {QStringLiteral("m\u00fcller"), false, false, {"Composed.rvf", "Decomposed.rvf"}},
        {QStringLiteral("mu\u0308ller"), false, true, {"Composed.rvf", "Decomposed.rvf"}},
        {QStringLiteral("M\u00dcLLER"), false, false, {"Composed.rvf", "Decomposed.rvf"}},
        {QStringLiteral("M\u00fcller"), true, false, {"Composed.rvf", "Decomposed.rvf"}},
        {QStringLiteral("K\u00f6ln"), true, true, {"Decomposed.rvf"}},
        // A letter with its mark is another letter: no hit for "u", nor for
        // "Ko" as a whole word.
        {QStringLiteral("Mu"), false, false, {}},
        {QStringLiteral("Ko"), false, true, {}},
        {QStringLiteral("caf\u0065\u0301s"), false, false, {"Sheet.tbl"}},
        {QStringLiteral("p\u00e1ge"), false, true, {"Sheet.tbl"}},
        {QStringLiteral("r\u00e9sum\u00e9"), false, false, {"Chart.dgr"}},
        {QStringLiteral("sk\u00f6rd"), false, false, {QStringLiteral("Sko\u0308rd.rvf")}},
    };
    expectFolderSearchFinds(dir.path(), cases);
}

// Ligatures of text copied from a PDF and typographic apostrophes are
// found by the letters and the apostrophe a person types, in every kind of
// note and in file names; a ligature typed finds the letters too, the
// typographic apostrophe typed only itself.
TEST(NoteSearchComposed, LigaturesAndTypographicApostrophesMatchWhatIsTyped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto file = [&](const QString& name) { return dir.path() + QLatin1Char('/') + name; };
    ASSERT_TRUE(testsupport::writeBytes(file("Pdf.rvf"), rvf(QStringLiteral("The \ufb01nal o\ufb03ce"))));
    ASSERT_TRUE(
        testsupport::writeBytes(file("Typed.rvf"), rvf(QStringLiteral("Don't print the final draft"))));
    ASSERT_TRUE(testsupport::writeBytes(file("Word.rvf"), rvf(QStringLiteral("Don\u2019t"))));
    ASSERT_TRUE(testsupport::writeBytes(file("Kate\u2019s \ufb02at.rvf"), rvf(QStringLiteral("nothing"))));
    ASSERT_TRUE(saveTable(file("Sheet.tbl"), QString(), QStringLiteral("o\ufb00ice hours")));

    // One character in the file stands for two or three typed letters, so a match can begin or end
    // inside it. "offIce" checks that case is ignored for letters within a ligature, and "offices"
    // that the letters after it are still compared.
    const QList<FolderSearchCase> cases = {
        {QStringLiteral("final"), false, true, {"Pdf.rvf", "Typed.rvf"}},
        {QStringLiteral("\ufb01nal"), false, true, {"Pdf.rvf", "Typed.rvf"}},
        {QStringLiteral("office"), false, false, {"Pdf.rvf", "Sheet.tbl"}},
        {QStringLiteral("offices"), false, false, {}},
        {QStringLiteral("don't"), false, true, {"Typed.rvf", "Word.rvf"}},
        {QStringLiteral("DON\u2019T"), false, false, {"Word.rvf"}},
        {QStringLiteral("offIce"), false, true, {"Pdf.rvf", "Sheet.tbl"}},
        {QStringLiteral("office hours"), false, false, {"Sheet.tbl"}},
        {QStringLiteral("kate's flat"), false, false, {QStringLiteral("Kate\u2019s \ufb02at.rvf")}},
    };
    expectFolderSearchFinds(dir.path(), cases);
}

// Ignoring case, the dotted capital I (Turkish "\u0130zmir") is found by an i
// and finds one, in every kind of note and in file names; with the case to
// match it is a letter of its own.
TEST(NoteSearchComposed, DottedCapitalIIsAnIIgnoringCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto file = [&](const QString& name) { return dir.path() + QLatin1Char('/') + name; };
    ASSERT_TRUE(testsupport::writeBytes(file("Trip.rvf"), rvf(QStringLiteral("Flight to \u0130zmir"))));
    ASSERT_TRUE(testsupport::writeBytes(file("Plain.rvf"), rvf(QStringLiteral("izmir figs"))));
    ASSERT_TRUE(testsupport::writeBytes(file("\u0130n\u00f6n\u00fc.rvf"), rvf(QStringLiteral("nothing"))));
    // This table has a title and no cell text, the next one cell text and no title, so each shows
    // one of the two places where a table is searched.
    ASSERT_TRUE(saveTable(file("Title.tbl"), QStringLiteral("D\u0130YARBAKIR"), QString()));
    ASSERT_TRUE(saveTable(file("Cells.tbl"), QString(), QStringLiteral("\u0130ZM\u0130R")));
    ASSERT_TRUE(saveDiagram(file("Chart.dgr"), QStringLiteral("\u0130stanbul")));

    // With matching case Trip.rvf is left as the one hit: Cells.tbl has the right first letter but
    // goes on in capitals, and Plain.rvf begins with a small i.
    const QList<FolderSearchCase> cases = {
        {QStringLiteral("izmir"), false, true, {"Cells.tbl", "Plain.rvf", "Trip.rvf"}},
        {QStringLiteral("\u0130ZM\u0130R"), false, false, {"Cells.tbl", "Plain.rvf", "Trip.rvf"}},
        {QStringLiteral("\u0130zmir"), true, false, {"Trip.rvf"}},
        {QStringLiteral("diyarbakir"), false, false, {"Title.tbl"}},
        {QStringLiteral("istanbul"), false, false, {"Chart.dgr"}},
        {QStringLiteral("in\u00f6n\u00fc"), false, false, {QStringLiteral("\u0130n\u00f6n\u00fc.rvf")}},
    };
    expectFolderSearchFinds(dir.path(), cases);
}

// Find next from the search page selects a hit whose letters carry
// combining marks, whole, with the marks.
TEST(NoteSearchComposed, FindInADocumentSelectsWholeLettersWithTheirMarks)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Mu\u0308ller, M\u00fcller\nmu\u0308llerin und\u00a0Ko\u0308ln"));
    // The last two arguments are matching case and whole words. The selection is measured in the
    // document, not in the typed word: six letters are typed and seven characters selected, as the
    // mark takes a place of its own.
    QTextCursor at = FindComposedText(&doc, QStringLiteral("m\u00fcller"), QTextCursor(&doc), false, false);
    ASSERT_FALSE(at.isNull());
    EXPECT_EQ(at.selectedText(), QStringLiteral("Mu\u0308ller"));
    // Passing the last hit back in makes the search go on behind it, as a repeated find next does.
    at = FindComposedText(&doc, QStringLiteral("m\u00fcller"), at, false, false);
    ASSERT_FALSE(at.isNull());
    EXPECT_EQ(at.selectedText(), QStringLiteral("M\u00fcller"));
    at = FindComposedText(&doc, QStringLiteral("m\u00fcller"), at, true, false);
    ASSERT_FALSE(at.isNull());
    EXPECT_EQ(at.selectionStart(), doc.findBlockByNumber(1).position());
    EXPECT_EQ(at.selectedText(), QStringLiteral("mu\u0308ller"));
    // The first paragraph holds two whole words that would match, so a null cursor shows that the
    // search stops at the end of the document and does not start again from the top.
    EXPECT_TRUE(FindComposedText(&doc, QStringLiteral("m\u00fcller"), at, false, true).isNull());
    EXPECT_TRUE(FindComposedText(&doc, QStringLiteral("Mu"), QTextCursor(&doc), false, false).isNull());
    // The typed blank meets the no-break space and the typed letter the one with a mark, so eight
    // characters typed select nine in the document.
    at = FindComposedText(&doc, QStringLiteral("und k\u00f6ln"), QTextCursor(&doc), false, true);
    ASSERT_FALSE(at.isNull());
    EXPECT_EQ(at.selectedText(), QStringLiteral("und\u00a0Ko\u0308ln"));
    // A letter with a mark of no composed form is not split either.
    doc.setPlainText(QStringLiteral("q\u0301 q"));
    at = FindComposedText(&doc, QStringLiteral("q"), QTextCursor(&doc), false, false);
    ASSERT_FALSE(at.isNull());
    // Position 0 holds the q that carries the mark, 1 the mark and 2 the blank, so the bare q is
    // at 3.
    EXPECT_EQ(at.selectionStart(), 3);
    // A hit in a table cell selects it there.
    doc.setHtml(
        QStringLiteral("<p>before</p><table><tr><td>x</td><td>Ko\u0308ln</td></tr></table><p>K\u00f6ln</p>"));
    at = FindComposedText(&doc, QStringLiteral("k\u00f6ln"), QTextCursor(&doc), false, true);
    ASSERT_FALSE(at.isNull());
    EXPECT_TRUE(at.currentTable());
    EXPECT_EQ(at.selectedText(), QStringLiteral("Ko\u0308ln"));
    // The search goes on from the cell and leaves the table, so the next hit lies in the paragraph
    // below it, where the cursor has no current table.
    at = FindComposedText(&doc, QStringLiteral("k\u00f6ln"), at, false, true);
    ASSERT_FALSE(at.isNull());
    EXPECT_FALSE(at.currentTable());
}
