// TfrmMain: find, find next and replace inside the current note. Rich-text
// notes use the rich-text find and replace dialogs; table notes the find and
// replace dialogs of this unit and the grid's own search and replace (on
// Unicode text). With the search page shown, find next looks for the text
// of the global search box. The other modules focus their own find boxes.
#include "main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>

#include "QVGrid.h"
#include "main_search_dialogs.h"
#include "mynote.h"
#include "mytool.h"
#include "mytranstext.h"
#include "notesearch.h"
#include "qvrichedit.h"

namespace {

// Returns null outside the notes module and for a current note that is not a TMyNote. The handlers
// below depend on this and pass the result straight to isRichNote or isTableNote, which accept
// null.
TMyNote* notesModuleNote(const TfrmMain* window)
{
    if (!window->IsNotesModule())
        return nullptr;
    return dynamic_cast<TMyNote*>(window->CurrentNote());
}

bool isRichNote(const TMyNote* note)
{
    // Both the type and the editor widget are required, so a caller may use RichEdit without a
    // further check. Read-only notes count too, as searching does not change them.
    return note && note->RichEdit && (note->IsRichText() || note->IsRichTextReadOnly());
}

bool isTableNote(const TMyNote* note)
{
    // Read-only tables are included for searching. Replacing needs a stricter test, made in
    // ReplaceDialog1Replace.
    return note && note->Grid && (note->IsTable() || note->IsTableReadOnly());
}

// Null is accepted, so the result of findChild can be passed on directly.
void focusWhenPossible(QWidget* widget)
{
    if (widget && widget->isVisible() && widget->isEnabled())
        widget->setFocus();
}

// Searches the editor downward from the caret (or, fromStart, from the
// start of the note) and selects what it finds. Letters stored with
// combining marks match the same letters written as one character, as in
// the global search that listed the note.
bool findInRichText(QVRichEdit* editor, const QString& text, bool matchCase, bool wholeWords,
                    bool fromStart = false)
{
    if (!editor || text.isEmpty())
        return false;
    // A cursor made from the document stands at position 0, while the cursor of the editor stands
    // where the user or the last hit left it.
    const QTextCursor from = fromStart ? QTextCursor(editor->document()) : editor->textCursor();
    const QTextCursor found = FindComposedText(editor->document(), text, from, matchCase, wholeWords);
    if (found.isNull())
        return false;
    // The hit becomes the selection of the editor, and the next search starts from there. Without
    // a hit the caret does not move.
    editor->setTextCursor(found);
    editor->ensureCursorVisible();
    return true;
}

} // namespace

// Returns true when the grid found the text. A null grid or an empty text gives false without a
// message; a failed search shows one if reportMissing is set.
bool TfrmMain::searchGrid(TQVGrid* grid, const QString& text, bool matchCase, bool wholeWords, bool down,
                          bool reportMissing, bool fromFirstCell)
{
    if (!grid || text.isEmpty())
        return false;
    SheetFindOptions options;
    options.down = down;
    options.matchCase = matchCase;
    options.wholeWord = wholeWords;
    if (grid->findNext(text, options, fromFirstCell))
        return true;
    if (reportMissing)
        ShowInfoMessage(GetText(3299));
    return false;
}

void TfrmMain::ActionFindExecute()
{
    if (IsTodoModule()) {
        focusWhenPossible(findChild<QWidget*>(QStringLiteral("dfTodoFind")));
        return;
    }
    if (IsCalendarModule()) {
        // The table page is brought forward first, because focusWhenPossible passes over a widget
        // that is not visible.
        if (PageControlPlanner && tsPlannerTable && PageControlPlanner->currentWidget() != tsPlannerTable)
            PageControlPlanner->setCurrentWidget(tsPlannerTable);
        focusWhenPossible(findChild<QWidget*>(QStringLiteral("dfPlannerFind")));
        return;
    }
    if (IsContactsModule()) {
        focusWhenPossible(dfAdrFind);
        return;
    }
    TMyNote* note = notesModuleNote(this);
    if (isRichNote(note)) {
        ShowRichFindDialog(note->RichEdit, false);
        return;
    }
    if (isTableNote(note)) {
        // The dialog is made at first use and then kept, so the signal is connected once and a
        // click on the button starts one search.
        if (!FindDialog1) {
            FindDialog1 = new TFindDialog(this, false);
            connect(FindDialog1, &TFindDialog::Find, this, &TfrmMain::FindDialog1Find);
        }
        // The dialog may be open already but behind another window, so it is also raised and
        // activated.
        FindDialog1->show();
        FindDialog1->raise();
        FindDialog1->activateWindow();
        FindDialog1->dfFind->setFocus();
    }
}

void TfrmMain::ActionFindNextExecute()
{
    findNextInNote(false);
}

// Chooses the source of the text by the page on the left: the global search box when the search
// page is shown, otherwise the last find dialog. fromFirstCell matters just for tables,
// roundTheEnd just while the search page is shown.
void TfrmMain::findNextInNote(bool fromFirstCell, bool roundTheEnd)
{
    TMyNote* note = notesModuleNote(this);
    const bool searchPageShown = QVPageControlLeft && QVPageControlLeft->currentWidget() == TabSheetSearch;
    if (isRichNote(note)) {
        if (searchPageShown) {
            // The text and options are read from the page as they are now, not as they were when
            // the listed search began.
            const QString text = GlobalSearchFindText(cmbGlobalSearch->currentText());
            const bool matchCase = cbGlobalSearchMatchCase->isChecked();
            const bool wholeWords = cbGlobalSearchWholeWords->isChecked();
            // A hit above the caret is missed by the first downward search. With roundTheEnd a
            // second one starts at the top of the note and reaches it.
            if (!findInRichText(note->RichEdit, text, matchCase, wholeWords) && roundTheEnd)
                findInRichText(note->RichEdit, text, matchCase, wholeWords, true);
        } else {
            RichFindNextAgain(note->RichEdit);
        }
        return;
    }
    if (!isTableNote(note))
        return;
    if (searchPageShown) {
        // The dialog is created here without being shown, to hold the search text. After the user
        // leaves the search page, find next can go on with that text.
        if (!FindDialog1) {
            FindDialog1 = new TFindDialog(this, false);
            connect(FindDialog1, &TFindDialog::Find, this, &TfrmMain::FindDialog1Find);
        }
        // The second search below is skipped when the first one already began at the first cell,
        // since it would repeat the same search.
        FindDialog1->SetFindText(GlobalSearchFindText(cmbGlobalSearch->currentText()));
        // A note listed for its name or title need not hold the text: no
        // message then.
        if (!searchGrid(note->Grid, FindDialog1->FindText(), cbGlobalSearchMatchCase->isChecked(),
                        cbGlobalSearchWholeWords->isChecked(), true, false, fromFirstCell) &&
            roundTheEnd && !fromFirstCell)
            searchGrid(note->Grid, FindDialog1->FindText(), cbGlobalSearchMatchCase->isChecked(),
                       cbGlobalSearchWholeWords->isChecked(), true, false, true);
    } else if (FindDialog1 && !FindDialog1->FindText().isEmpty()) {
        searchGrid(note->Grid, FindDialog1->FindText(), FindDialog1->MatchCase(), FindDialog1->WholeWord(),
                   FindDialog1->Down());
    } else {
        // There is no text to repeat yet, so the find dialog is opened to ask for one.
        ActionFindExecute();
    }
}

void TfrmMain::ActionReplaceExecute()
{
    TMyNote* note = notesModuleNote(this);
    if (isRichNote(note)) {
        ShowRichFindDialog(note->RichEdit, true);
        return;
    }
    if (!isTableNote(note))
        return;
    // This is a separate dialog from FindDialog1, with its own texts and options. It too is made
    // once and kept.
    if (!ReplaceDialog1) {
        ReplaceDialog1 = new TFindDialog(this, true);
        connect(ReplaceDialog1, &TFindDialog::Find, this, &TfrmMain::ReplaceDialog1Find);
        connect(ReplaceDialog1, &TFindDialog::Replace, this, &TfrmMain::ReplaceDialog1Replace);
    }
    ReplaceDialog1->show();
    ReplaceDialog1->raise();
    ReplaceDialog1->activateWindow();
    ReplaceDialog1->dfFind->setFocus();
}

void TfrmMain::FindDialog1Find()
{
    // The dialog is not modal, so the current note may have changed since it was opened. The note
    // is therefore looked up and tested again at each click.
    TMyNote* note = notesModuleNote(this);
    if (!isTableNote(note) || !FindDialog1 || FindDialog1->FindText().isEmpty())
        return;
    searchGrid(note->Grid, FindDialog1->FindText(), FindDialog1->MatchCase(), FindDialog1->WholeWord(),
               FindDialog1->Down());
}

void TfrmMain::ReplaceDialog1Find()
{
    TMyNote* note = notesModuleNote(this);
    if (!isTableNote(note) || !ReplaceDialog1 || ReplaceDialog1->FindText().isEmpty())
        return;
    // The direction is fixed to downward, in agreement with Down() of a dialog in replace mode.
    searchGrid(note->Grid, ReplaceDialog1->FindText(), ReplaceDialog1->MatchCase(), ReplaceDialog1->WholeWord(),
               true);
}

void TfrmMain::ReplaceDialog1Replace(bool all)
{
    TMyNote* note = notesModuleNote(this);
    // isTableNote also accepts read-only tables, so IsTable and both read-only states are tested
    // before anything is changed. It comes first because it makes sure that the note and its grid
    // are not null. An empty search text is refused, while an empty replacement is passed on.
    if (!isTableNote(note) || !note->IsTable() || note->ReadOnly || note->Grid->MyReadOnly() || !ReplaceDialog1
        || ReplaceDialog1->FindText().isEmpty())
        return;
    SheetFindOptions options;
    options.down = true;
    options.matchCase = ReplaceDialog1->MatchCase();
    options.wholeWord = ReplaceDialog1->WholeWord();
    note->Grid->replace(ReplaceDialog1->FindText(), ReplaceDialog1->ReplaceText(), options, all);
}
