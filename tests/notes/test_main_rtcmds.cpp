// The rich-text editing commands of the main window on the current note:
// shortcuts in the editor, menus and toolbars that follow the caret,
// inserted dates and user texts, styles, spelling, and read-only notes.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFontComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "QVGrid.h"
#include "dlg_insert_link.h"
#include "myspell.h"
#include "mytranstext.h"
#include "notecommands_support.h"
#include "richtextcommands.h"
#include "richtextdialogs.h"
#include "spell_support.h"

using namespace notecommands;

namespace {

// Runs the main window's rich-text commands on a note opened anew for each test and compares its
// text, character formats and saved bytes with what is expected. SetUp opens Alpha.rvf, which
// holds "alpha text", keeps its editor in edit and stops the clock. A test then selects by
// character position, runs a command by key, action or direct call, and reads the result through
// formatAt, plainText or saveRvf. The settings in AAA are shared by the whole program, so whatever
// a test changes there has to be put back. Tests that open a table leave edit on the former note.
class RichTextCommandsTest : public NoteCommandsTest
{
protected:
    void SetUp() override
    {
        NoteCommandsTest::SetUp();
        alpha = env.notes(QStringLiteral("Alpha.rvf"));
        open(alpha);
        edit = current()->RichEdit;
        // Key shortcuts are matched in the window that has the focus, so the tests that press keys
        // need the editor focused first.
        edit->setFocus();
        savedDate = AAA.DateFormat;
        savedTime = AAA.TimeFormat;
        savedUserText = AAA.UserdefText1;
        // The day and month differ and both have one digit, so a swapped order or a lost leading
        // zero would show in the inserted date: 5 March must come out as 05.03.
        qvdt::SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    }
    // Google Test runs this even after a failed ASSERT in the test body, so the clock and these
    // three settings are restored for the next test in any case.
    void TearDown() override
    {
        qvdt::ResetClock();
        AAA.DateFormat = savedDate;
        AAA.TimeFormat = savedTime;
        AAA.UserdefText1 = savedUserText;
        NoteCommandsTest::TearDown();
    }
    // Gives the format of the one character that starts at position. QTextCursor reports the
    // format of the character before its caret, so the caret is put at position + 1: formatAt(1)
    // on "alpha text" reads the "l". The position must lie on an existing character, since the
    // cursor cannot move beyond the end of the document.
    QTextCharFormat formatAt(int position) const
    {
        QTextCursor c(edit->document());
        c.setPosition(position);
        c.setPosition(position + 1, QTextCursor::KeepAnchor);
        return c.charFormat();
    }

    QString alpha;
    // Belongs to the open note and not to the test. A test that goes to another note and back must
    // fetch it again from current().
    QVRichEdit* edit = nullptr;
    QString savedDate, savedTime, savedUserText;
};

} // namespace

TEST_F(RichTextCommandsTest, ShortcutsInTheEditorRunTheCommandsAndTheToolbarFollows)
{
    // Positions count characters from 0 and the end is exclusive: 0 to 5 is "alpha", 5 the space,
    // 6 to 10 "text".
    edit->setSelection(0, 5);
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(formatAt(1).fontWeight(), QFont::Bold);
    // Ctrl+U underlines (the editor's own Ctrl+U would delete the line).
    QTest::keyClick(edit, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(edit->plainText(), QStringLiteral("alpha text"));
    EXPECT_TRUE(formatAt(1).fontUnderline());
    QTest::keyClick(edit, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(qvcolor::FromQColor(formatAt(1).foreground().color()), clRed);

    // A bare caret within "alpha". The buttons and menu items must take their state from the text
    // there and not from the command that ran last.
    edit->setSelection(2, 2);
    EXPECT_TRUE(window->pbBold->isChecked());
    EXPECT_TRUE(window->mnuUnderlined->isChecked());
    EXPECT_TRUE(window->pbRed->isChecked());
    EXPECT_FALSE(window->pbBlack->isChecked());
    // Position 8 lies in "text", which no command has touched, so bold goes off and the default
    // colour, black, is the checked one.
    edit->setSelection(8, 8);
    EXPECT_FALSE(window->pbBold->isChecked());
    EXPECT_TRUE(window->pbBlack->isChecked());

    // Bullets from the toolbar, alignment from the menu.
    window->pbPunkte->trigger();
    // The command came from the toolbar and the check is made on the menu item; the alignment
    // below goes the other way. Both places have to show the same state.
    EXPECT_TRUE(window->mnuList->isChecked());
    EXPECT_EQ(richedit::CaretListKind(edit), richedit::ListKind::Bullets);
    window->mnuJustifyCenter->trigger();
    EXPECT_TRUE(window->pbJustifyCenter->isChecked());
    EXPECT_FALSE(window->pbJustifyLeft->isChecked());
    EXPECT_TRUE(current()->IsModified());
}

TEST_F(RichTextCommandsTest, ListAndAlignmentButtonsFollowUndoAndRedo)
{
    // Builds three undo steps on one paragraph: bullets, then numbers in place of the bullets,
    // then centred. Undo must take them back in the reverse order, and redo must bring back
    // bullets first and numbers second.
    edit->setSelection(0, 10);
    window->pbPunkte->trigger();
    window->pbNumberedList->trigger();
    window->mnuJustifyCenter->trigger();
    ASSERT_TRUE(window->pbNumberedList->isChecked());
    ASSERT_TRUE(window->pbJustifyCenter->isChecked());
    // By key and by menu: the buttons show the caret's paragraph as it is
    // after each step.
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    // The first undo takes back only the centring, so the paragraph is left-aligned again while
    // its numbering stays until the next step.
    EXPECT_TRUE(window->pbJustifyLeft->isChecked());
    window->ActionUndoExecute();
    EXPECT_TRUE(window->pbPunkte->isChecked());
    EXPECT_FALSE(window->pbNumberedList->isChecked());
    window->ActionUndoExecute();
    EXPECT_FALSE(window->pbPunkte->isChecked());
    window->ActionRedoExecute();
    EXPECT_TRUE(window->mnuList->isChecked());
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(window->mnuNumberedList->isChecked());
    EXPECT_FALSE(window->mnuList->isChecked());
}

// Types character by character, because the detection works on typing. The note is emptied first,
// so the positions count from the typed text: the address covers 4 to 18 and the "o" of "now" is
// at 21.
TEST_F(RichTextCommandsTest, TypedAddressesBecomeLinksWhenDetectionIsOn)
{
    const bool saved = AAA.AutoURLDetection;
    AAA.AutoURLDetection = true;
    edit->loadPlainText(QString());
    QTest::keyClicks(edit, QStringLiteral("see www.example.com now"));
    EXPECT_EQ(formatAt(6).anchorHref(), QStringLiteral("http://www.example.com"));
    EXPECT_FALSE(formatAt(21).isAnchor());
    AAA.AutoURLDetection = false;
    QTest::keyClicks(edit, QStringLiteral(" https://b.example "));
    // The first text is 23 characters long, so the second address starts at 24, behind its space,
    // and 28 is the "s" of "https". With detection off, even an address with a scheme stays plain
    // text.
    EXPECT_FALSE(formatAt(28).isAnchor());
    AAA.AutoURLDetection = saved;
}

TEST_F(RichTextCommandsTest, DatesTimesAndUserTextsUseTheSettings)
{
    // In these formats "mm" is the month and "nn" the minutes, so the stopped clock gives
    // 05.03.2024 and 14:07.
    AAA.DateFormat = QStringLiteral("dd.mm.yyyy");
    AAA.TimeFormat = QStringLiteral("hh:nn");
    // The doubled backslash leaves the two characters \n in the setting, as a user would type
    // them; the command turns them into a line break. The placeholders are written in different
    // case to show that case does not matter.
    AAA.UserdefText1 = QStringLiteral(" - done (%date% %TIME%)\\nnext");
    edit->setSelection(0, 0);
    QTest::keyClick(edit, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Space);
    QTest::keyClick(edit, Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(edit->plainText().startsWith(QStringLiteral("05.03.2024 14:07alpha")));
    // The date takes 10 characters, the space 1, the time 5 and "alpha" 5, so 21 is the place
    // right behind "alpha".
    edit->setSelection(21, 21);
    QTest::keyClick(edit, Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(edit->plainText().startsWith(
        QStringLiteral("05.03.2024 14:07alpha - done (05.03.2024 14:07)\r\nnext")))
        << edit->plainText().toStdString();
    // plainText gives a break as two characters, CR and LF, but the note must have gained just one
    // paragraph from it.
    EXPECT_EQ(edit->document()->blockCount(), 2);
}

// The joined lines get one space between them. The sort ignores case: ordered by character code,
// "C" would come before "a" and "b".
TEST_F(RichTextCommandsTest, JoinAndSortFromTheMenus)
{
    edit->loadPlainText(QStringLiteral("one\ntwo\nthree"));
    edit->selectAll();
    window->ActionReorganizeExecute();
    EXPECT_EQ(edit->plainText(), QStringLiteral("one two three"));
    edit->loadPlainText(QStringLiteral("b\nC\na"));
    edit->selectAll();
    window->mnuEditSortAscClick();
    EXPECT_EQ(edit->plainText(), QStringLiteral("a\r\nb\r\nC"));
}

TEST_F(RichTextCommandsTest, StylesInTheMenusAndTheirFont)
{
    std::array<AAA_Style, 9> saved = AAA.Styles;
    // A style's place in the array is also its place in the menu. The entries named "(unused)" and
    // the nameless one are hidden but not removed, so items[3] still stands for Styles[3].
    AAA.Styles[0] = {QStringLiteral("Heading"), TFont(QFont(QStringLiteral("Serif"), 18), clBlue)};
    AAA.Styles[1] = {QStringLiteral("(unused)"), TFont(QFont(QStringLiteral("Serif"), 8))};
    AAA.Styles[2] = {QString(), TFont(QFont(QStringLiteral("Serif"), 8))};
    AAA.Styles[3] = {QStringLiteral("Q&A"), TFont(QFont(QStringLiteral("Serif"), 10))};
    // The menu is not opened here, so its popup handler is called directly to bring the items in
    // line with the changed styles.
    window->mnuApplyStylePopup(window->mnuApplyStyle);
    const QList<QAction*> items = window->mnuApplyStyle->actions();
    EXPECT_TRUE(items[0]->isVisible());
    EXPECT_EQ(items[0]->text(), QStringLiteral("Heading"));
    // A name with "&" shows as typed, with no accelerator.
    EXPECT_EQ(items[3]->text(), QStringLiteral("Q&&A"));
    EXPECT_FALSE(items[1]->isVisible());
    EXPECT_FALSE(items[2]->isVisible());
    EXPECT_TRUE(items[0]->isEnabled());
    edit->setSelection(0, 5);
    items[0]->trigger();
    EXPECT_DOUBLE_EQ(formatAt(1).fontPointSize(), 18);
    EXPECT_EQ(qvcolor::FromQColor(formatAt(1).foreground().color()), clBlue);
    AAA.Styles = saved;

    // A size box text that is no number changes nothing.
    edit->setSelection(6, 10);
    // The saved form holds text and formats together, so equal bytes show that neither was changed
    // by the refused size.
    const QByteArray before = edit->saveRvf();
    window->dfFontSize->setEditText(QStringLiteral("big"));
    window->dfFontSizeChange();
    EXPECT_EQ(edit->saveRvf(), before);
    window->dfFontSize->setEditText(QStringLiteral("20"));
    window->dfFontSizeChange();
    EXPECT_DOUBLE_EQ(formatAt(7).fontPointSize(), 20);
}

TEST_F(RichTextCommandsTest, ASizeOrFontNameTypedIntoItsBoxIsOneUndoStep)
{
    // A size of the box's list and one it does not hold, typed and confirmed
    // with Enter: one change, which one undo takes back.
    for (const QString& size : {QStringLiteral("16"), QStringLiteral("17")}) {
        SCOPED_TRACE(size.toStdString());
        // Each pass undoes its own change, so the second size starts from the same note as the
        // first and the two results do not depend on each other.
        edit->setSelection(6, 10);
        const QByteArray before = edit->saveRvf();
        const double beforeSize = formatAt(7).fontPointSize();
        QLineEdit* box = window->dfFontSize->lineEdit();
        // Selects the old size so that the typed digits replace it; otherwise they would be added
        // to the number already in the box.
        box->selectAll();
        QTest::keyClicks(box, size);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(formatAt(7).fontPointSize(), size.toDouble());
        // Enter can reach a combo box's owner through more than one signal. If the size were
        // applied once for each of them, a single undo would not be enough to get the former bytes
        // back.
        edit->undo();
        EXPECT_EQ(edit->saveRvf(), before) << "one undo step";
        EXPECT_DOUBLE_EQ(formatAt(7).fontPointSize(), beforeSize);
    }
    // A font name likewise.
    ASSERT_GT(window->dfFontName->count(), 1);
    QString family;
    // Takes the first listed family that differs from the one in use. Applying the same family
    // again would change nothing, and the undo check below would then prove nothing.
    for (int i = 0; i < window->dfFontName->count() && family.isEmpty(); ++i) {
        if (window->dfFontName->itemText(i) != formatAt(7).font().family())
            family = window->dfFontName->itemText(i);
    }
    ASSERT_FALSE(family.isEmpty());
    edit->setSelection(6, 10);
    const QByteArray before = edit->saveRvf();
    QLineEdit* box = window->dfFontName->lineEdit();
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, family);
    QTest::keyClick(box, Qt::Key_Return);
    // The complete family list is compared, so the typed name must be the only entry, with no
    // former family left behind it.
    EXPECT_EQ(formatAt(7).fontFamilies().toStringList(), QStringList{family});
    edit->undo();
    EXPECT_EQ(edit->saveRvf(), before) << "one undo step";
}

// The pasted "alpha" occupies 10 to 14, and 12 lies within it, so bold there shows that the format
// travelled through the clipboard with the text. Cutting 10 to 15 removes just that copy, and one
// undo returns it.
TEST_F(RichTextCommandsTest, ClipboardCommandsAndPasteWithCtrlV)
{
    edit->setSelection(0, 5);
    window->ActionBoldExecute();
    window->ActionCopyExecute();
    edit->setSelection(10, 10);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->plainText(), QStringLiteral("alpha textalpha"));
    EXPECT_EQ(formatAt(12).fontWeight(), QFont::Bold);
    edit->setSelection(10, 15);
    window->ActionCutExecute();
    EXPECT_EQ(edit->plainText(), QStringLiteral("alpha text"));
    window->ActionUndoExecute();
    EXPECT_EQ(edit->plainText(), QStringLiteral("alpha textalpha"));
}

TEST_F(RichTextCommandsTest, DroppedHtmlBringsItsPicturesAsPastedHtmlDoes)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    QMimeData data;
    // plainText leaves pictures out, so this HTML must read "xy" after the drop, the same as the
    // plain text offered beside it. The picture itself is checked in the saved note.
    data.setHtml(QStringLiteral("<p>x<img src=\"file://%1\">y</p>").arg(picture));
    data.setText(QStringLiteral("xy"));
    edit->resize(400, 200);
    edit->moveCaretToStart();
    // The drop point is taken from the caret's rectangle at the start of the note, so the content
    // lands in front of the existing text whatever the font and margins are.
    const QPointF at = edit->cursorRect().center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // In a scroll area the mouse and drag events arrive at the viewport, so they are sent there
    // and not to the editor itself. The enter event must be accepted first, as in a real drag.
    QApplication::sendEvent(edit->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit->viewport(), &drop);
    EXPECT_TRUE(edit->plainText().startsWith(QStringLiteral("xy"))) << edit->plainText().toStdString();
    const QByteArray saved = edit->saveRvf();
    EXPECT_EQ(saved.count("data:image/png;base64,"), 1);
    // The picture is stored inside the note as PNG data and its path is nowhere in the saved form,
    // so the note still has its picture when the temporary folder is gone.
    EXPECT_FALSE(saved.contains(picture.toUtf8()));
}

// A drop comes in as a paste does: RTF (which Qt's own drop does not read),
// and files from a file manager with their content, not as their URLs. The
// files are copied: a drag that would move them (Shift) is told so, or the
// file manager would delete them.
TEST_F(RichTextCommandsTest, DropsComeInAsPastesDo)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("my picture.png"));
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    QMimeData rtf;
    rtf.setData(QStringLiteral("text/rtf"), "{\\rtf1 {\\b dropped}\\par}");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(picture)});
    edit->resize(400, 200);
    // Both drops go to the start of the note, so the later one ends up in front: files first, then
    // RTF, which is why the text must begin with "dropped".
    for (const QMimeData* data : {&files, &rtf}) {
        edit->moveCaretToStart();
        const QPointF at = edit->cursorRect().center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at.toPoint(), actions, data, Qt::LeftButton, Qt::ShiftModifier);
        // With copy and move both offered, Shift makes Qt propose a move. Without this the copy
        // checked below could simply be the default action.
        ASSERT_EQ(enter.proposedAction(), Qt::MoveAction);
        QApplication::sendEvent(edit->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, actions, data, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(edit->viewport(), &drop);
        if (data == &files) {
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
            EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        }
    }
    EXPECT_TRUE(edit->plainText().startsWith(QStringLiteral("dropped"))) << edit->plainText().toStdString();
    // The word "picture" is part of the file name and stays readable in the URL too, where only
    // the space is encoded, so this rules out both the path and the URL as inserted text.
    EXPECT_FALSE(edit->plainText().contains(QStringLiteral("picture")));
    EXPECT_EQ(formatAt(0).fontWeight(), QFont::Bold);
    EXPECT_EQ(edit->saveRvf().count("data:image/png;base64,"), 1);
}

// Gives every command something to work on before the note is locked: a user text, text on the
// clipboard and a selection over the whole note. Unchanged bytes then come from the read-only
// state and not from a command with nothing to do.
TEST_F(RichTextCommandsTest, ReadOnlyNotesAndTablesAreNeverChanged)
{
    AAA.UserdefText1 = QStringLiteral("user text");
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    // The command switches the state over, so a second call makes the note editable again. The
    // check that follows makes sure of the direction.
    window->mnuSetReadOnlyClick();
    ASSERT_TRUE(current()->ReadOnly);
    edit->setSelection(0, 10);
    const QByteArray before = edit->saveRvf();
    for (QAction* command :
         {window->ActionBold, window->ActionRed, window->ActionInsertDate, window->ActionInsertTime,
          window->ActionInsertUserText[0], window->ActionReorganize, window->ActionPaste, window->ActionCut,
          window->ActionList, window->ActionIncLeftIndent, window->ActionJustifyRight})
        command->trigger();
    window->mnuEditSortDescClick();
    window->mnuInsertHorizontalLineClick();
    window->mnuInsertPageBreakClick();
    window->mnuApplyStyleClick(1);
    EXPECT_EQ(edit->saveRvf(), before);
    EXPECT_FALSE(current()->IsModified());
    // Copy and select all still work.
    window->ActionSelectAllExecute();
    window->ActionCopyExecute();
    // The clipboard held "clip" until now, so this text can only come from the copy command.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("alpha text"));

    // A read-only table takes no user text, date or time either.
    const QString tablePath = env.notes(QStringLiteral("Sheet.tbl"));
    {
        // The grid lives in its own block, so it is gone and the file is written before the window
        // opens it.
        TQVGrid grid;
        grid.NewTable(3, 3);
        grid.sheet().setCellText(1, 1, QStringLiteral("cell"));
        ASSERT_TRUE(grid.SaveToFile(tablePath));
    }
    window->OpenNote(tablePath, false);
    ASSERT_TRUE(current()->IsTable());
    current()->Grid->setCurrentCell(1, 1);
    window->mnuSetReadOnlyClick();
    for (QAction* command :
         {window->ActionInsertDate, window->ActionInsertTime, window->ActionInsertUserText[0]})
        command->trigger();
    EXPECT_EQ(current()->Grid->sheet().cell(1, 1).value.text, QStringLiteral("cell"));
    window->mnuSetReadOnlyClick();
    AAA.UserdefText1 = QStringLiteral("a\\nb");
    window->ActionInsertUserText[0]->trigger();
    // In a table the user text replaces the cell's content and its \n stays as two characters,
    // whereas in a text note the same setting gives a line break.
    EXPECT_EQ(current()->Grid->sheet().cell(1, 1).value.text, QStringLiteral("a\\nb"));
}

TEST_F(RichTextCommandsTest, SpellingCheckShowsWordsButChangesNothingInAReadOnlyNote)
{
    // A named local, so it lives until the end of the test; an unnamed object would be gone before
    // the first check.
    const ProgramChecker dictionary;

    edit->loadPlainText(QStringLiteral("hello wrld"));
    window->mnuSetReadOnlyClick();
    const QByteArray before = edit->saveRvf();
    QString shownWord;
    // The dialog is modal and the command does not return until it is closed, so the answer has to
    // be prepared before the command runs.
    answerDialog<TdlgSpelling>([&shownWord](TdlgSpelling* dialog) {
        shownWord = dialog->findChild<QLineEdit*>(QStringLiteral("dfChangeTo"))->text();
        dialog->ChangeClick(); // refused: the walk goes on to the end
    });
    window->ActionSpellCheckExecute();
    EXPECT_EQ(shownWord, QStringLiteral("world"));
    EXPECT_EQ(edit->saveRvf(), before);
    EXPECT_FALSE(current()->IsModified());
    ASSERT_FALSE(env.dialogs.messages().isEmpty());
    EXPECT_EQ(env.dialogs.messages().back().text, GetText(2328));

    // Editable again: the change goes into the note.
    window->mnuSetReadOnlyClick();
    answerDialog<TdlgSpelling>([](TdlgSpelling* dialog) { dialog->ChangeClick(); });
    window->ActionSpellCheckExecute();
    EXPECT_EQ(edit->plainText(), QStringLiteral("hello world"));

    // A table: cells are checked one by one; a read-only table keeps its
    // cells.
    const QString tablePath = env.notes(QStringLiteral("Words.tbl"));
    {
        TQVGrid grid;
        grid.NewTable(3, 3);
        grid.sheet().setCellText(1, 1, QStringLiteral("wrld"));
        grid.sheet().setCellText(2, 2, QStringLiteral("fox brwn"));
        ASSERT_TRUE(grid.SaveToFile(tablePath));
    }
    window->OpenNote(tablePath, false);
    ASSERT_TRUE(current()->IsTable());
    window->mnuSetReadOnlyClick();
    int shown = 0;
    auto changeEach = [&shown](TdlgSpelling* dialog) {
        ++shown;
        dialog->ChangeClick();
    };
    answerDialog<TdlgSpelling>(changeEach);
    // The table has two misspelt cells and each brings up a dialog. The second answer is prepared
    // 50 ms later from within the running check, so that it is meant for the second dialog and not
    // the first.
    QTimer::singleShot(50, [&] { answerDialog<TdlgSpelling>(changeEach); });
    window->ActionSpellCheckExecute();
    EXPECT_EQ(current()->Grid->sheet().cell(1, 1).value.text, QStringLiteral("wrld"));
    EXPECT_EQ(current()->Grid->sheet().cell(2, 2).value.text, QStringLiteral("fox brwn"));
    window->mnuSetReadOnlyClick();
    answerDialog<TdlgSpelling>(changeEach);
    QTimer::singleShot(50, [&] { answerDialog<TdlgSpelling>(changeEach); });
    window->ActionSpellCheckExecute();
    EXPECT_EQ(current()->Grid->sheet().cell(1, 1).value.text, QStringLiteral("world"));
    EXPECT_EQ(current()->Grid->sheet().cell(2, 2).value.text, QStringLiteral("fox brown"));
    // Two walks over two misspelt words. The read-only walk shows its words as well; it only
    // refuses to change them.
    EXPECT_EQ(shown, 4);
    open(alpha);
    // The table had become the current note, so the editor is fetched again after going back to
    // the text note.
    edit = current()->RichEdit;

    // Live spelling from its command marks the note's editor.
    edit->loadPlainText(QStringLiteral("hello brwn"));
    window->ActionLiveSpellingExecute();
    EXPECT_TRUE(IsLiveSpelling(edit));
    EXPECT_TRUE(window->pbLiveSpelling->isChecked());
    window->ActionLiveSpellingExecute();
    EXPECT_FALSE(IsLiveSpelling(edit));

    // Without a dictionary live spelling says so and stays off.
    SpellCheckerSettings.DictionaryFolders = {dictionary.config.path()};
    ReloadSpellChecker();
    env.dialogs.clear();
    window->ActionLiveSpellingExecute();
    EXPECT_FALSE(IsLiveSpelling(edit));
    EXPECT_FALSE(window->pbLiveSpelling->isChecked());
    ASSERT_EQ(env.dialogs.messages().size(), 1);
    EXPECT_EQ(env.dialogs.messages().back().text, GetText(3210));
}

// In "hello wrld again" the misspelt word covers 6 to 9. The four selections put the caret within
// it or right behind it, and the last two also reach into "hello", which must not be replaced
// along with it.
TEST_F(RichTextCommandsTest, ASuggestionReplacesTheMisspeltWordAtTheCaretOnly)
{
    const ProgramChecker dictionary;
    window->ActionLiveSpellingExecute();
    ASSERT_TRUE(IsLiveSpelling(edit));
    // No selection, the word itself selected, or more text around it.
    const struct
    {
        int anchor;
        int caret;
    } selections[] = {{8, 8}, {6, 10}, {0, 10}, {3, 8}};
    for (const auto& selection : selections) {
        edit->loadPlainText(QStringLiteral("hello wrld again"));
        edit->setSelection(selection.anchor, selection.caret);
        // The suggestions are made for the word at the caret when the menu is prepared, so this
        // call has to follow the selection and come before the search through the actions.
        window->mnuRightSpellingPopup();
        QAction* world = nullptr;
        for (QAction* action : window->mnuRight->actions())
            if (action->objectName().startsWith(QLatin1String("mnuRightSuggestedWord")) &&
                action->text() == QLatin1String("world"))
                world = action;
        ASSERT_NE(world, nullptr) << selection.anchor << "-" << selection.caret;
        world->trigger();
        EXPECT_EQ(edit->plainText(), QStringLiteral("hello world again"))
            << selection.anchor << "-" << selection.caret;
    }
}

// "world" has one letter more than "wrld", so the inserted word must take link and bold for all of
// 6 to 10, and the space at 11 must stay outside the link. One undo has to bring back the old word
// together with its link.
TEST_F(RichTextCommandsTest, ASuggestionKeepsTheFormatOfTheWordAndUndoGivesTheWordBack)
{
    const ProgramChecker dictionary;
    window->ActionLiveSpellingExecute();
    ASSERT_TRUE(IsLiveSpelling(edit));
    // The misspelt word is the text of a link, in bold.
    edit->loadPlainText(QStringLiteral("hello wrld again"));
    {
        QTextCursor word(edit->document());
        word.setPosition(6);
        word.setPosition(10, QTextCursor::KeepAnchor);
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(QStringLiteral("https://example.org/"));
        link.setFontWeight(QFont::Bold);
        word.mergeCharFormat(link);
    }
    edit->setSelection(8, 8);
    window->mnuRightSpellingPopup();
    QAction* world = nullptr;
    for (QAction* action : window->mnuRight->actions())
        if (action->objectName().startsWith(QLatin1String("mnuRightSuggestedWord")) &&
            action->text() == QLatin1String("world"))
            world = action;
    ASSERT_NE(world, nullptr);
    world->trigger();
    ASSERT_EQ(edit->plainText(), QStringLiteral("hello world again"));
    for (int position = 6; position < 11; ++position) {
        EXPECT_EQ(formatAt(position).anchorHref(), QStringLiteral("https://example.org/")) << position;
        EXPECT_EQ(formatAt(position).fontWeight(), QFont::Bold) << position;
    }
    EXPECT_FALSE(formatAt(11).isAnchor());
    edit->undo();
    EXPECT_EQ(edit->plainText(), QStringLiteral("hello wrld again"));
    EXPECT_EQ(formatAt(6).anchorHref(), QStringLiteral("https://example.org/"));
}

TEST_F(RichTextCommandsTest, AddAndIgnoreAllFromTheMenuTakeTheMisspeltWordAtTheCaret)
{
    // No selection, the word itself selected, or more text around it.
    const struct
    {
        int anchor;
        int caret;
    } selections[] = {{8, 8}, {6, 10}, {0, 10}, {3, 8}};
    for (bool add : {true, false}) {
        for (const auto& selection : selections) {
            // A new checker for each pass, because a word added or ignored in one pass would count
            // as correct in the next, and the user dictionary is compared in full.
            const ProgramChecker dictionary;
            // The command switches live spelling over, so it runs only when it is off; a call in
            // every pass would turn it off again every second time.
            if (!IsLiveSpelling(edit))
                window->ActionLiveSpellingExecute();
            ASSERT_TRUE(IsLiveSpelling(edit));
            edit->loadPlainText(QStringLiteral("hello wrld again"));
            edit->setSelection(selection.anchor, selection.caret);
            add ? window->mnuRightAddWordClick() : window->mnuRightIgnoreAllWordsClick();
            // Both commands make the word correct for the running checker. They differ in what is
            // kept: adding writes the word and a line end to the user dictionary, ignoring leaves
            // the file empty.
            EXPECT_TRUE(SpellChecker().IsCorrect(QStringLiteral("wrld")))
                << add << " " << selection.anchor << "-" << selection.caret;
            EXPECT_TRUE(MisspeltWordAt(edit, 8).isEmpty());
            EXPECT_EQ(edit->plainText(), QStringLiteral("hello wrld again"));
            const QByteArray saved = testsupport::readBytes(SpellCheckerSettings.UserDictionary);
            EXPECT_EQ(saved, add ? QByteArray("wrld\r\n") : QByteArray())
                << add << " " << selection.anchor << "-" << selection.caret;
        }
    }
}

TEST_F(RichTextCommandsTest, TheEditorMenuOffersTheWordClickedBesideASelection)
{
    const ProgramChecker dictionary;
    window->ActionLiveSpellingExecute();
    ASSERT_TRUE(IsLiveSpelling(edit));
    // "hello wrld and brwn fox": a selection that ends on one misspelt word,
    // a right click on another; the menu's spelling items take the word
    // clicked, and the selection stays until one of them is used.
    const struct
    {
        int anchor;
        int caret;
        int clicked;
        const char* suggestion; // empty: Add word
        const char* text;
        const char* added;
    } cases[] = {
        {0, 10, 17, "brown", "hello wrld and brown fox", ""},
        {15, 19, 8, "world", "hello world and brwn fox", ""},
        {19, 15, 7, "world", "hello world and brwn fox", ""},
        {0, 10, 17, "", "hello wrld and brwn fox", "brwn"},
        {2, 2, 17, "brown", "hello wrld and brown fox", ""},
    };
    for (const auto& c : cases) {
        // Each case gets its own checker, so the word added in the fourth case is misspelt again
        // in the fifth.
        const ProgramChecker words;
        edit->loadPlainText(QStringLiteral("hello wrld and brwn fox"));
        edit->setSelection(c.anchor, c.caret);
        QTextCursor at(edit->document());
        at.setPosition(c.clicked);
        const QPoint point = edit->cursorRect(at).center();
        // The event carries the point twice, within the viewport and on the screen: the first
        // finds the word and the second places the menu.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, edit->viewport()->mapToGlobal(point));
        QApplication::sendEvent(edit->viewport(), &event);
        QTRY_VERIFY(window->mnuRight->isVisible());
        if (c.anchor != c.caret) {
            // Anchor and caret are compared separately, so a backward selection must also keep its
            // direction. A bare caret is left out, since the click may move it.
            EXPECT_EQ(edit->textCursor().anchor(), c.anchor) << c.clicked;
            EXPECT_EQ(edit->textCursor().position(), c.caret) << c.clicked;
        }
        QAction* chosen = nullptr;
        QStringList offered;
        for (QAction* action : window->mnuRight->actions()) {
            if (action->objectName().startsWith(QLatin1String("mnuRightSuggestedWord")))
                offered << action->text();
            if (*c.suggestion ? action->objectName().startsWith(QLatin1String("mnuRightSuggestedWord")) &&
                                    action->text() == QLatin1String(c.suggestion)
                              : action->objectName() == QLatin1String("mnuRightAddWord"))
                chosen = action;
        }
        // Hidden before the next ASSERT, which leaves the test when it fails and would otherwise
        // leave the menu open.
        window->mnuRight->hide();
        ASSERT_NE(chosen, nullptr) << c.clicked << " " << qPrintable(offered.join(QLatin1Char(' ')));
        EXPECT_TRUE(chosen->isVisible());
        chosen->trigger();
        EXPECT_EQ(edit->plainText(), QLatin1String(c.text)) << c.clicked;
        // An added word is stored with a line end, which trimming removes; for a suggestion the
        // dictionary must still be empty.
        EXPECT_EQ(testsupport::readBytes(SpellCheckerSettings.UserDictionary).trimmed(), QByteArray(c.added))
            << c.clicked;
    }
}

TEST_F(RichTextCommandsTest, ChangeAllInATableReachesTheLaterCells)
{
    const ProgramChecker dictionary;

    const QString tablePath = env.notes(QStringLiteral("Words.tbl"));
    {
        TQVGrid grid;
        grid.NewTable(4, 3);
        grid.sheet().setCellText(1, 1, QStringLiteral("wrld"));
        grid.sheet().setCellText(2, 1, QStringLiteral("fox wrld"));
        grid.sheet().setCellText(1, 2, QStringLiteral("hello wrld again"));
        // Around the word, the rest of a cell stays as it was.
        grid.sheet().setCellText(2, 2, QString::fromUtf8("fox\u00A0and\twrld\nquick\u2028brown"));
        grid.sheet().setCellText(3, 2, QStringLiteral("wrld\r\nfox\rand"));
        ASSERT_TRUE(grid.SaveToFile(tablePath));
    }
    window->OpenNote(tablePath, false);
    ASSERT_TRUE(current()->IsTable());
    // Every spelling dialog that shows is answered with "change all".
    QStringList shown;
    QTimer answer;
    // An interval of 0 fires whenever the event loop is idle, also in the loop of a modal dialog.
    // Any number of dialogs gets answered, so a check that asks too often ends in a wrong count
    // and not in a hang.
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        if (auto* dialog = qobject_cast<TdlgSpelling*>(QApplication::activeModalWidget())) {
            shown << dialog->dfChangeTo->text();
            dialog->dfChangeTo->setText(QStringLiteral("world"));
            dialog->ChangeAllClick();
        }
    });
    answer.start();
    window->ActionSpellCheckExecute();
    answer.stop();
    // The first "wrld" is answered with change all, and the four cells that follow must be changed
    // without asking again.
    EXPECT_EQ(shown.size(), 1);
    const SheetModel& sheet = current()->Grid->sheet();
    EXPECT_EQ(sheet.cell(1, 1).value.text, QStringLiteral("world"));
    EXPECT_EQ(sheet.cell(2, 1).value.text, QStringLiteral("fox world"));
    EXPECT_EQ(sheet.cell(1, 2).value.text, QStringLiteral("hello world again"));
    EXPECT_EQ(sheet.cell(2, 2).value.text, QString::fromUtf8("fox\u00A0and\tworld\nquick\u2028brown"));
    EXPECT_EQ(sheet.cell(3, 2).value.text, QStringLiteral("world\r\nfox\rand"));
}

TEST_F(RichTextCommandsTest, ItalicInTheTodoModuleFocusesTheQuickEntryLine)
{
    window->ShowModule(window->tsRightTodo);
    ASSERT_TRUE(window->IsTodoModule());
    const QByteArray before = edit->saveRvf();
    window->ActionItalicExecute();
    // A hidden widget cannot hold the focus, so the focus is checked only when the line is
    // visible; that the note stays as it was is checked either way.
    if (window->dfTodoInputLine->isVisible()) {
        EXPECT_TRUE(window->dfTodoInputLine->hasFocus());
    }
    EXPECT_EQ(edit->saveRvf(), before);
}

TEST_F(RichTextCommandsTest, AltLettersThatOpenNoMenuTypeNothing)
{
    edit->loadPlainText(QStringLiteral("abc"));
    edit->setSelection(3, 3);
    for (Qt::Key key : {Qt::Key_Q, Qt::Key_J, Qt::Key_Z})
        QTest::keyClick(edit, key, Qt::AltModifier);
    QTest::keyClick(edit, Qt::Key_Q, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit->plainText(), QStringLiteral("abc"));
    // Plain and shifted letters still type.
    QTest::keyClicks(edit, QStringLiteral("dE"));
    EXPECT_EQ(edit->plainText(), QStringLiteral("abcdE"));

    // Nor into a table's cell.
    const QString tablePath = env.notes(QStringLiteral("Sheet.tbl"));
    {
        TQVGrid grid;
        grid.NewTable(3, 3);
        ASSERT_TRUE(grid.SaveToFile(tablePath));
    }
    window->OpenNote(tablePath, false);
    ASSERT_TRUE(current()->IsTable());
    TQVGrid* grid = current()->Grid;
    grid->setCurrentCell(1, 1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Q, Qt::AltModifier);
    // An opened cell editor would take the focus away from the grid, so the grid still having it
    // shows that none was opened.
    EXPECT_EQ(QApplication::focusWidget(), grid) << "no cell editor opened";
    EXPECT_TRUE(grid->sheet().displayText(1, 1).isEmpty());
}

TEST_F(RichTextCommandsTest, EditPropertiesIsOnlyForASelectedPicture)
{
    auto* properties = window->findChild<QAction*>(QStringLiteral("mnuEditItemProperties"));
    ASSERT_TRUE(properties);
    edit->loadPlainText(QStringLiteral("no picture"));
    edit->setSelection(0, 1);
    // The menu is not really opened; the signal alone runs the code that enables and disables its
    // items for the present selection.
    emit window->mnuEdit->aboutToShow();
    EXPECT_FALSE(properties->isEnabled());
    // Its command opens nothing without a picture either.
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a dialog opened";
            dialog->close();
        }
    });
    window->mnuEditItemPropertiesClick();

    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    edit->setSelection(2, 2);
    ASSERT_TRUE(richedit::InsertPictureFile(edit, picture));
    // A picture takes one character position. It was inserted at 2, so 2 to 3 selects exactly the
    // picture.
    edit->setSelection(2, 3);
    emit window->mnuEdit->aboutToShow();
    EXPECT_TRUE(properties->isEnabled());
}

TEST_F(RichTextCommandsTest, CtrlRJoinsLinesInTextAndSizesTheColumnsOfATable)
{
    // From the start, before any menu opened: one command owns the key.
    QStringList warnings;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the list and
    // reaches it through this static pointer.
    static QStringList* sink = nullptr;
    sink = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (sink)
            sink->append(text);
    });
    window->show();
    edit->setFocus();
    edit->loadPlainText(QStringLiteral("one\ntwo"));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(edit->plainText(), QStringLiteral("one two"));

    const QString tablePath = env.notes(QStringLiteral("Sheet.tbl"));
    {
        TQVGrid grid;
        grid.NewTable(3, 3);
        ASSERT_TRUE(grid.SaveToFile(tablePath));
    }
    window->OpenNote(tablePath, false);
    ASSERT_TRUE(current()->IsTable());
    int runs = 0;
    QObject::connect(window->ActionReorganize, &QAction::triggered, window.get(), [&runs] { ++runs; });
    // The key goes to whichever widget has the focus after the table was opened, as it would for a
    // user.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QTest::keyClick(focus, Qt::Key_R, Qt::ControlModifier);
    // When two active actions share a key, Qt runs neither and logs an "Ambiguous shortcut"
    // warning. One run here and no such warning below show that a single command owns Ctrl+R.
    EXPECT_EQ(runs, 1);
    // The former handler is back before the pointer is cleared, so no later message is written to
    // the local list.
    qInstallMessageHandler(previous);
    sink = nullptr;
    EXPECT_FALSE(warnings.join(QLatin1Char('\n')).contains(QStringLiteral("Ambiguous"))) << warnings.join('\n').toStdString();
}

// In Qt, inserted text takes over the format of the character before the caret, here that of a
// picture. The symbol and the link must still be stored as text, which is seen only by saving and
// loading the note again.
TEST_F(RichTextCommandsTest, SymbolsAndLinksPutRightBehindAPictureAreSaved)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picture));
    edit->loadPlainText(QStringLiteral("before "));
    // "before " has 7 characters, so the picture lands at 7 and the symbol follows right behind
    // it. plainText skips the picture, hence "before A" with nothing in between.
    edit->setSelection(7, 7);
    ASSERT_TRUE(richedit::InsertPictureFile(edit, picture));

    answerDialog<TdlgInsertSymbol>([](TdlgInsertSymbol* dialog) {
        dialog->cbRange->setCurrentIndex(0);
        dialog->gridSymbols->setCurrentCell(2, 1); // U+0041
        ASSERT_EQ(dialog->Symbol(), QStringLiteral("A"));
        dialog->accept();
    });
    window->mnuInsertSymbolClick();
    ASSERT_EQ(edit->plainText(), QStringLiteral("before A"));
    answerDialog<TdlgInsertLink>([](TdlgInsertLink* dialog) {
        dialog->dfText->setText(QStringLiteral("the link"));
        dialog->dfUrl->setText(QStringLiteral("https://example.com/"));
        dialog->pbOK->click();
    });
    window->ActionInsertHyperlinkExecute();
    ASSERT_EQ(edit->plainText(), QStringLiteral("before Athe link"));

    // Fresh editors hold nothing from the first one, so what they show comes from the saved bytes
    // alone. RVF and RTF are written by separate calls, and each has to keep the text.
    QVRichEdit reopened;
    ASSERT_TRUE(reopened.loadRvf(edit->saveRvf()).ok);
    EXPECT_EQ(reopened.plainText(), QStringLiteral("before Athe link"));
    QVRichEdit fromRtf;
    ASSERT_TRUE(fromRtf.loadRtf(edit->saveRtf()).ok);
    EXPECT_EQ(fromRtf.plainText(), QStringLiteral("before Athe link"));
}
