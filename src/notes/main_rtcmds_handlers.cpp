// The handlers of the rich-text editing commands: formatting by note kind,
// the rich-text dialogs, clipboard, inserted texts and dates, joining and
// sorting lines, styles and the font boxes. Nothing here changes a
// read-only note.
#include "main.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTreeView>

#include "QVGrid.h"
#include "QVNextGrid.h"
#include "dlg_SelectDate.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "qvDiagram.h"
#include "qvdiagramscene.h"
#include "qvrichedit.h"
#include "richtextcommands.h"
#include "richtextcommands_p.h"
#include "richtextdialogs.h"

namespace {

// Null means either that another module is active or that the current note is missing or not a
// TMyNote, so every caller tests the result before using it. Read-only notes are returned too;
// handlers that change content have to look at that themselves.
TMyNote* notesNote(const TfrmMain* window)
{
    return window->IsNotesModule() ? dynamic_cast<TMyNote*>(window->CurrentNote()) : nullptr;
}

// An editable table note of the notes module; none otherwise.
TMyNote* editableTable(const TfrmMain* window)
{
    // Read-only can be set on the note, on the table or on the grid, and any one of the three
    // rules the table out. The order matters: Grid is only followed once IsTable() has confirmed
    // the kind of note.
    TMyNote* note = notesNote(window);
    if (!note || !note->IsTable() || note->ReadOnly || note->IsTableReadOnly() || note->Grid->MyReadOnly())
        return nullptr;
    return note;
}

// Tells the clipboard handlers whether the title line or the grid is meant. GridTitle may be null,
// which counts as no focus; note itself must not be null.
bool titleHasFocus(const TMyNote* note)
{
    return note->GridTitle && note->GridTitle->hasFocus();
}

} // namespace

// ---------------------------------------------------------------------------
// Formatting through the note
// ---------------------------------------------------------------------------

void TfrmMain::ActionBoldExecute()
{
    // The note carries out the formatting itself, so this handler and the similar ones below don't
    // distinguish between text, table and diagram. Without a note in the notes module the command
    // does nothing.
    if (TMyNote* note = notesNote(this))
        note->SetBold();
}

void TfrmMain::ActionItalicExecute()
{
    if (IsTodoModule()) {
        // Ctrl+I leads to the quick-entry line of the to-do list.
        if (dfTodoInputLine && dfTodoInputLine->isVisible() && dfTodoInputLine->isEnabled())
            dfTodoInputLine->setFocus();
        // Leaves even when the input line could not take the focus, so in the to-do module the
        // command never goes on to italic formatting.
        return;
    }
    if (TMyNote* note = notesNote(this))
        note->SetItalic();
}

void TfrmMain::ActionUnderlineExecute()
{
    if (TMyNote* note = notesNote(this))
        note->SetUnderline();
}

void TfrmMain::ActionStrikeoutExecute()
{
    if (TMyNote* note = notesNote(this))
        note->SetStrikeOut();
}

void TfrmMain::ActionRedExecute()
{
    if (TMyNote* note = notesNote(this))
        note->SetFontColor(clRed);
}

void TfrmMain::ActionGreenExecute()
{
    if (TMyNote* note = notesNote(this))
        note->SetFontColor(clGreen);
}

void TfrmMain::ActionBlueExecute()
{
    if (TMyNote* note = notesNote(this))
        note->SetFontColor(clBlue);
}

void TfrmMain::ActionBlackExecute()
{
    if (TMyNote* note = notesNote(this))
        note->SetFontColor(clBlack);
}

void TfrmMain::ActionJustifyLeftExecute()
{
    if (TMyNote* note = notesNote(this))
        note->AlignLeft();
    // Stands outside the if, so it also runs when there was no note to align. The other three
    // alignment handlers do the same.
    RichViewEdit1CurParaStyleChanged();
}

void TfrmMain::ActionJustifyRightExecute()
{
    if (TMyNote* note = notesNote(this))
        note->AlignRight();
    RichViewEdit1CurParaStyleChanged();
}

void TfrmMain::ActionJustifyCenterExecute()
{
    if (TMyNote* note = notesNote(this))
        note->AlignCenter();
    RichViewEdit1CurParaStyleChanged();
}

void TfrmMain::ActionJustifyBlockExecute()
{
    if (TMyNote* note = notesNote(this))
        note->AlignJustify();
    RichViewEdit1CurParaStyleChanged();
}

void TfrmMain::ActionUndoExecute()
{
    if (TMyNote* note = notesNote(this))
        note->Undo();
}

void TfrmMain::ActionRedoExecute()
{
    if (TMyNote* note = notesNote(this))
        note->Redo();
}

void TfrmMain::mnuAutomaticClick()
{
    // While FUpdatingControls is set the call is ignored; the two font boxes below use the same
    // guard.
    if (FUpdatingControls)
        return;
    // Only an editable table gets past this point; for rich text and diagrams the command does
    // nothing.
    TMyNote* note = editableTable(this);
    if (!note)
        return;
    QCoreApplication::processEvents();
    note->SetFontColor(clBlack);
    // The grid takes the focus back so that typing can go on there, but only while it is visible
    // and enabled.
    if (note->Grid->isVisible() && note->Grid->isEnabled())
        note->Grid->setFocus();
}

// ---------------------------------------------------------------------------
// Rich-text dialogs and operations
// ---------------------------------------------------------------------------

void TfrmMain::ActionFontExecute()
{
    // EditableRichEdit() can yield null, and here it is handed on untested. The richedit functions
    // called this way therefore have to cope with a null editor themselves.
    richedit::ExecuteFontDialog(EditableRichEdit(), this);
}

void TfrmMain::ActionListExecute()
{
    richedit::ToggleBullets(EditableRichEdit());
    // Must follow the toggle, so that the list commands are updated from the new state of the
    // paragraph. Numbering and the list dialog end with the same call.
    UpdateListCommands();
}

void TfrmMain::mnuNumberedListClick()
{
    richedit::ToggleNumbering(EditableRichEdit());
    UpdateListCommands();
}

void TfrmMain::ActionBulletsAndNumberingExecute()
{
    richedit::ExecuteListDialog(EditableRichEdit(), this);
    UpdateListCommands();
}

void TfrmMain::ActionIncLeftIndentExecute()
{
    // The second argument is the direction: 1 here, -1 in the handler that decreases the indent.
    richedit::ChangeIndent(EditableRichEdit(), 1);
}

void TfrmMain::ActionDecLeftIndentExecute()
{
    richedit::ChangeIndent(EditableRichEdit(), -1);
}

void TfrmMain::ActionParagraphDlgExecute()
{
    richedit::ExecuteParagraphDialog(EditableRichEdit(), this);
    RichViewEdit1CurParaStyleChanged();
}

void TfrmMain::mnuParagraphBorderAndBackgroundClick()
{
    richedit::ExecuteParagraphBorderDialog(EditableRichEdit(), this);
}

void TfrmMain::mnuEditPasteSpecialClick()
{
    richedit::ExecutePasteSpecialDialog(EditableRichEdit(), this);
}

void TfrmMain::mnuInsertSymbolClick()
{
    richedit::ExecuteSymbolDialog(EditableRichEdit(), this);
}

void TfrmMain::mnuInsertHorizontalLineClick()
{
    richedit::InsertHorizontalLine(EditableRichEdit());
}

void TfrmMain::mnuInsertPageBreakClick()
{
    richedit::InsertPageBreak(EditableRichEdit());
}

void TfrmMain::mnuEditItemPropertiesClick()
{
    richedit::ExecutePicturePropertiesDialog(EditableRichEdit(), this);
}

void TfrmMain::mnuInsertFileClick()
{
    if (QVRichEdit* editor = EditableRichEdit())
        richedit::ExecuteInsertFileDialog(editor, this);
}

void TfrmMain::mnuInsertImageClick()
{
    // An editable rich-text editor has priority and ends the handler here; the diagram is
    // considered only when there is none.
    if (QVRichEdit* editor = EditableRichEdit()) {
        richedit::ExecuteInsertPictureDialog(editor, this);
        return;
    }
    // A diagram takes the picture into its selected blocks through its
    // picture tool, which says when the file is no picture.
    TMyNote* note = notesNote(this);
    // The diagram must be writable both as a note and as a diagram. IsDiagram() is tested before
    // Diagram is used further down.
    if (!note || !note->IsDiagram() || note->ReadOnly || note->IsDiagramReadOnly())
        return;
    mnuRightGraphPictureClick();
    // vtNotes gets the focus first and the diagram last, so the diagram ends up with it. Swapping
    // the two calls would leave the focus on vtNotes.
    if (vtNotes)
        vtNotes->setFocus();
    note->Diagram->setFocus();
}

void TfrmMain::mnuTextColorClick()
{
    richedit::ExecuteTextColorDialog(EditableRichEdit(), this);
    RichViewEdit1CurTextStyleChanged();
}

void TfrmMain::mnuTextBackgroundClick()
{
    richedit::ExecuteTextBackColorDialog(EditableRichEdit(), this);
}

// ---------------------------------------------------------------------------
// Clipboard
// ---------------------------------------------------------------------------

void TfrmMain::ActionCopyExecute()
{
    TMyNote* note = notesNote(this);
    if (!note)
        return;
    // Asks for the current editor, not the editable one as pasting and cutting do, because copying
    // changes nothing and should also work in a read-only note.
    if (QVRichEdit* editor = CurrentRichEdit()) {
        richedit::Copy(editor);
    } else if (note->IsTable()) {
        // Without focus in the title the grid's selection is copied, even if the grid has no focus
        // either. Pasting and cutting are stricter and require the focus in one of the two.
        if (titleHasFocus(note))
            note->GridTitle->copy();
        else
            note->Grid->copySelection();
    } else if (note->IsDiagram()) {
        note->Diagram->copySelection();
    }
}

void TfrmMain::ActionPasteExecute()
{
    TMyNote* note = notesNote(this);
    // This one test covers a read-only note for all branches below; the table and diagram branches
    // add the checks of their own kind.
    if (!note || note->ReadOnly)
        return;
    if (QVRichEdit* editor = EditableRichEdit()) {
        // The busy cursor is switched on and off as a pair around the paste. A return added
        // between the two calls would leave it on.
        SetBusyCursor(1);
        richedit::Paste(editor);
        SetBusyCursor(0);
    } else if (editableTable(this)) {
        // The paste goes to whichever of title and grid has the focus. If neither has it, nothing
        // happens, so no cell is overwritten while the user is working in another control.
        if (titleHasFocus(note))
            note->GridTitle->paste();
        else if (note->Grid->hasFocus())
            note->Grid->pasteFromClipboard();
    } else if (note->IsDiagram() && !note->IsDiagramReadOnly()) {
        note->Diagram->pasteFromClipboard();
    }
}

void TfrmMain::ActionCutExecute()
{
    TMyNote* note = notesNote(this);
    if (!note || note->ReadOnly)
        return;
    if (QVRichEdit* editor = EditableRichEdit()) {
        richedit::Cut(editor);
    } else if (editableTable(this)) {
        if (titleHasFocus(note))
            note->GridTitle->cut();
        else if (note->Grid->hasFocus())
            note->Grid->cutSelection();
    } else if (note->IsDiagram() && !note->IsDiagramReadOnly()) {
        // The diagram has no cut call here, so cutting is put together from copy and delete. The
        // copy must come first, since after the deletion there would be no selection left to copy.
        ActionCopyExecute();
        note->DeleteSelection();
    }
}

void TfrmMain::ActionSelectAllExecute()
{
    // The module decides which grid is meant. The to-do and calendar branches return even when
    // their grid is missing, so the note code below runs for neither of them.
    if (IsTodoModule()) {
        if (NextGridTodo1) {
            NextGridTodo1->selectAll();
            NextGridTodo1->setFocus();
        }
        return;
    }
    if (IsCalendarModule()) {
        // Selects only when the table page of the planner is the one in front; on its other pages
        // the command does nothing.
        if (NextGridPlanner1 && PageControlPlanner && PageControlPlanner->currentWidget() == tsPlannerTable) {
            NextGridPlanner1->selectAll();
            NextGridPlanner1->setFocus();
        }
        return;
    }
    TMyNote* note = notesNote(this);
    if (!note)
        return;
    // Uses the current editor, not the editable one, so the text of a read-only note can be
    // selected for copying.
    if (QVRichEdit* editor = CurrentRichEdit())
        richedit::SelectAll(editor);
    else if (note->IsTable())
        note->Grid->selectAllCells();
    else if (note->IsDiagram())
        note->Diagram->selectAll();
}

// ---------------------------------------------------------------------------
// Inserted texts and dates
// ---------------------------------------------------------------------------

namespace {

// A table cell takes a date or time as the grid shows dates: the locale's
// short form.
void setCellDateTime(TMyNote* note, TDateTime value, bool withDate, bool withTime)
{
    const QLocale locale;
    QString text;
    if (withDate)
        text = locale.toString(qvdt::ToDate(value), QLocale::ShortFormat);
    // With both flags set, date and time are joined by one space; with only one set, no space is
    // added. With neither, the cell would be given an empty text, so callers set at least one.
    if (withTime) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += locale.toString(qvdt::ToTime(value), QLocale::ShortFormat);
    }
    note->Grid->SetCurrentCellText(text);
}

} // namespace

// Rich text gets the date in the user's AAA.DateFormat, while a table cell gets the locale's short
// form through setCellDateTime. The time handler below splits the two cases in the same way.
void TfrmMain::ActionInsertDateExecute()
{
    if (QVRichEdit* editor = EditableRichEdit())
        richedit::InsertText(editor, richedit::FormatDateTimeText(AAA.DateFormat, qvdt::Now()));
    else if (TMyNote* note = editableTable(this))
        setCellDateTime(note, qvdt::Today(), true, false);
}

void TfrmMain::ActionInsertTimeExecute()
{
    if (QVRichEdit* editor = EditableRichEdit())
        richedit::InsertText(editor, richedit::FormatDateTimeText(AAA.TimeFormat, qvdt::Now()));
    else if (TMyNote* note = editableTable(this))
        setCellDateTime(note, qvdt::Now(), false, true);
}

void TfrmMain::mnuInsertSpecifiedDateClick()
{
    // At most one of the two pointers is set: the table is looked up only when there is no editor.
    // With neither, the handler leaves before showing a dialog whose answer could not be used.
    // After the dialog each pointer is compared with a fresh lookup, and one that no longer
    // matches is not followed.
    QVRichEdit* editor = EditableRichEdit();
    TMyNote* table = editor ? nullptr : editableTable(this);
    if (!editor && !table)
        return;
    TdlgSelectDate dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TDateTime chosen = qvdt::FromDate(dialog.RzCalendar1->selectedDate());
    // The note may have changed while the dialog was open.
    if (editor && editor == EditableRichEdit())
        richedit::InsertText(editor, richedit::FormatDateTimeText(AAA.DateFormat, chosen));
    else if (table && table == editableTable(this))
        setCellDateTime(table, chosen, true, false);
}

void TfrmMain::ActionInsertUserTextExecute(int number)
{
    const QString* texts[5] = {&AAA.UserdefText1, &AAA.UserdefText2, &AAA.UserdefText3, &AAA.UserdefText4,
                               &AAA.UserdefText5};
    // Must stand before the array access: numbers count from 1, the array from 0. Number 3 takes
    // texts[2], which is UserdefText3; 0 or 6 would read outside the array.
    if (number < 1 || number > 5)
        return;
    const QString& text = *texts[number - 1];
    // Both branches expand the text with the same time and formats. They differ in the last
    // argument of ExpandUserText, true for the editor and false for a table cell.
    if (QVRichEdit* editor = EditableRichEdit())
        richedit::InsertText(
            editor, richedit::ExpandUserText(text, qvdt::Now(), AAA.DateFormat, AAA.TimeFormat, true));
    else if (TMyNote* note = editableTable(this))
        note->Grid->SetCurrentCellText(
            richedit::ExpandUserText(text, qvdt::Now(), AAA.DateFormat, AAA.TimeFormat, false));
}

// One command with two meanings: in rich text it joins the selected lines, in a table it fits the
// sizes of the grid.
void TfrmMain::ActionReorganizeExecute()
{
    if (QVRichEdit* editor = EditableRichEdit())
        richedit::JoinSelectedLines(editor);
    else if (TMyNote* note = editableTable(this))
        note->Grid->AutoSizeAll();
}

void TfrmMain::mnuEditSortAscClick()
{
    // The second argument selects the direction, true for ascending and false for descending.
    richedit::SortSelectedLines(EditableRichEdit(), true);
}

void TfrmMain::mnuEditSortDescClick()
{
    richedit::SortSelectedLines(EditableRichEdit(), false);
}

// ---------------------------------------------------------------------------
// Styles and font boxes
// ---------------------------------------------------------------------------

void TfrmMain::mnuApplyStyleClick(int number)
{
    // Styles are numbered 1 to 9 and stored from index 0, so number 9 reads Styles[8]. The check
    // also keeps a zero or negative number from becoming a huge index in the size_t cast.
    if (number < 1 || number > 9)
        return;
    const AAA_Style& style = AAA.Styles[size_t(number - 1)];
    // The text style display is brought up to date only when ApplyStyleFont reports success.
    if (richedit::ApplyStyleFont(EditableRichEdit(), style.Font, style.Font.Color))
        RichViewEdit1CurTextStyleChanged();
}

void TfrmMain::mnuEditStylesClick()
{
    // Opens the options with the key "styles", and only from the notes module.
    if (IsNotesModule())
        ShowOptions(QStringLiteral("styles"));
}

void TfrmMain::dfFontNameSelectFontName()
{
    if (FUpdatingControls || !dfFontName)
        return;
    TMyNote* note = notesNote(this);
    if (!note || note->ReadOnly)
        return;
    const QString family = dfFontName->currentFont().family();
    if (QVRichEdit* editor = EditableRichEdit()) {
        // A name typed and confirmed with Enter reaches here twice (the box
        // passes the key on to its line edit once more): the second time
        // there is nothing left to change, and no undo step is made for it.
        if (richedit::detail::SelectionAll(editor->textCursor(), [&family](const QTextCharFormat& f) {
                // Matches only text whose format names exactly this one family. Text without a
                // family of its own, or with a list such as two families of which this is the
                // first, counts as different, so the font is still applied to it.
                return f.hasProperty(QTextFormat::FontFamilies) &&
                       f.fontFamilies().toStringList() == QStringList{family};
            })) {
            FocusNoteEditor();
            return;
        }
        // Only the family is filled in; the size handler likewise sets only pointSize. Each box
        // thus passes on just the attribute it stands for.
        richedit::FontChange change;
        change.family = family;
        richedit::ApplyFont(editor, change);
        FocusNoteEditor();
    } else if (editableTable(this)) {
        note->Grid->SetSelectionFontName(family);
    } else if (note->IsDiagram() && !note->IsDiagramReadOnly()) {
        note->Diagram->SetSelectionFontName(family);
    }
}

void TfrmMain::dfFontSizeChange()
{
    if (FUpdatingControls || !dfFontSize)
        return;
    bool ok = false;
    // Only whole positive numbers are accepted: " 12 " gives 12 after trimming, while "12.5",
    // "abc", an empty box and 0 are ignored without a message.
    const int size = dfFontSize->currentText().trimmed().toInt(&ok);
    if (!ok || size <= 0)
        return;
    TMyNote* note = notesNote(this);
    if (!note || note->ReadOnly)
        return;
    // For the editor the size is capped at 1638, so an entry of 2000 is applied as 1638. The
    // comparison below uses the capped value too; otherwise a repeated 2000 would never match and
    // would be applied again.
    if (QVRichEdit* editor = EditableRichEdit()) {
        // As for the font name: a size confirmed with Enter comes twice.
        const double points = qMin(size, 1638);
        if (richedit::detail::SelectionAll(editor->textCursor(), [points](const QTextCharFormat& f) {
                // Comparing doubles with == works here because points comes from an int and so is
                // a whole number that a double holds exactly.
                return f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() == points;
            })) {
            FocusNoteEditor();
            return;
        }
        richedit::FontChange change;
        change.pointSize = points;
        richedit::ApplyFont(editor, change);
        FocusNoteEditor();
    } else if (editableTable(this)) {
        // The table, like the diagram below, receives the size as entered, without the editor's
        // cap.
        note->Grid->SetSelectionFontSize(size);
    } else if (note->IsDiagram() && !note->IsDiagramReadOnly()) {
        note->Diagram->SetSelectionFontSize(size);
    }
}

void TfrmMain::dfFontNameCloseUp()
{
    // The focus is requested through a message here, whereas the selection handlers call
    // FocusNoteEditor directly. It is posted even when the list was closed without a new choice.
    PostMainMessage(WM_USER_FocusEditor);
}
