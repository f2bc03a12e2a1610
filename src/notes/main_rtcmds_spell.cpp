// Spelling and view commands of the rich-text editing commands: the
// spelling check of rich-text and table notes, live spelling with its menu
// items, the line-break modes, word wrap and special characters.
#include "main.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "QVGrid.h"
#include "myglobal.h"
#include "mynote.h"
#include "myspell.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "qvrichedit.h"
#include "richtextcommands.h"

namespace {

TMyNote* notesNote(const TfrmMain* window)
{
    return window->IsNotesModule() ? dynamic_cast<TMyNote*>(window->CurrentNote()) : nullptr;
}

constexpr char SuggestionPrefix[] = "mnuRightSuggestedWord";

// The misspelt word the editor's menu was opened on (the word clicked, else
// the one at the caret) of an editor with live spelling, selected; empty
// when there is none.
QString selectMisspeltWordAtCaret(QVRichEdit* editor)
{
    if (!editor || !IsLiveSpelling(editor))
        return {};
    int start = 0;
    int length = 0;
    const QString word = MisspeltWordAt(editor, SpellingMenuPosition(editor), &start, &length);
    if (!word.isEmpty())
        editor->setSelection(start, start + length);
    return word;
}

// The word the editor menu's spelling items work on: the misspelt word at
// the caret (the one the menu offered them for), selected, also when more
// text around it is selected; else the selected text.
QString spellingMenuWord(QVRichEdit* editor)
{
    const QString word = selectMisspeltWordAtCaret(editor);
    if (!word.isEmpty() || !editor->hasSelection())
        return word;
    return editor->selectedPlainText().trimmed();
}

// The line ends of a text in their order: each CRLF, CR, LF or paragraph
// separator, which a document makes a paragraph end.
QStringList lineEndsOf(const QString& text)
{
    QStringList ends;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            ends << QStringLiteral("\r\n");
            ++i;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::ParagraphSeparator) {
            ends << QString(c);
        }
    }
    return ends;
}

// A table's text (title or cell) through the spelling dialog; the checked
// text in *text. The words chosen with "change all" are kept in *changeAll
// for the texts after it. False when cancelled.
bool checkTableText(QString* text, bool allowChanges, QHash<QString, QString>* changeAll, QWidget* parent)
{
    QTextDocument document;
    document.setPlainText(*text);
    SpellCheckRun run(&document, &SpellChecker(), allowChanges);
    run.ShareChangeAllList(changeAll);
    const bool finished = RunSpellingDialog(run, {}, parent);
    // The lines go back with the line ends the text had (CRLF, CR, LF), and
    // with their no-break spaces and line separators.
    if (run.Changed()) {
        const QStringList ends = lineEndsOf(*text);
        QString checked;
        int line = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++line) {
            if (line > 0)
                checked += line - 1 < ends.size() ? ends.at(line - 1) : QStringLiteral("\n");
            checked += block.text();
        }
        *text = checked;
    }
    return finished;
}

} // namespace

// ---------------------------------------------------------------------------
// Spelling
// ---------------------------------------------------------------------------

void TfrmMain::ActionSpellCheckExecute()
{
    if (IsNotesModule())
        CheckSpelling();
}

void TfrmMain::CheckSpelling()
{
    TMyNote* note = notesNote(this);
    if (!note || !(note->IsRichText() || note->IsTable()))
        return;
    if (!SpellChecker().IsLoaded()) {
        ShowInfoMessage(GetText(3210));
        return;
    }
    if (note->IsRichText()) {
        QVRichEdit* editor = note->RichEdit;
        // A read-only note is checked, but nothing in it is changed.
        SpellCheckRun run(editor->document(), &SpellChecker(), !note->ReadOnly && !editor->isReadOnly());
        const bool finished = RunSpellingDialog(
            run,
            [editor](int start, int length) {
                editor->setSelection(start, start + length);
                editor->ensureCursorVisible();
            },
            this);
        RefreshLiveSpelling();
        if (finished)
            ShowInfoMessage(GetText(2328));
        return;
    }
    // Table: the title line first when it has the focus, then every text
    // cell; the current cell comes back afterwards.
    TQVGrid* grid = note->Grid;
    const bool allowChanges = !note->ReadOnly && !grid->MyReadOnly() && !note->IsTableReadOnly();
    const int startCol = grid->col();
    const int startRow = grid->row();
    bool finished = true;
    QHash<QString, QString> changeAll;
    if (note->GridTitle && note->GridTitle->hasFocus() && !note->GridTitle->text().isEmpty()) {
        QString title = note->GridTitle->text();
        finished = checkTableText(&title, allowChanges, &changeAll, this);
        if (allowChanges && title != note->GridTitle->text()) {
            note->GridTitle->setText(title);
            note->GridTitle->setModified(true);
        }
    }
    SheetModel& sheet = grid->sheet();
    for (int row = 1; finished && row < sheet.rowCount(); ++row) {
        for (int col = 1; finished && col < sheet.colCount(); ++col) {
            const SheetCell& cell = sheet.cell(col, row);
            if (cell.hasFormula() || !cell.value.isText() || cell.value.text.isEmpty())
                continue;
            grid->setCurrentCell(col, row);
            QString text = cell.value.text;
            const QString before = text;
            finished = checkTableText(&text, allowChanges, &changeAll, this);
            if (allowChanges && text != before)
                grid->SetCurrentCellText(text);
        }
    }
    grid->setCurrentCell(startCol, startRow);
    if (finished)
        ShowInfoMessage(GetText(2328));
}

void TfrmMain::ActionLiveSpellingExecute()
{
    TMyNote* note = notesNote(this);
    if (!note || !note->IsRichText())
        return;
    if (IsLiveSpelling(note->RichEdit))
        StopLiveSpelling(note->RichEdit);
    else if (!SpellChecker().IsLoaded())
        // Without a dictionary nothing would ever be marked.
        ShowInfoMessage(GetText(3210));
    else
        StartLiveSpelling(note->RichEdit);
    const bool on = IsLiveSpelling(note->RichEdit);
    for (QAction* action : {mnuLiveSpelling, pbLiveSpelling})
        if (action) {
            const QSignalBlocker blocker(action);
            action->setChecked(on);
        }
    UpdateNoteCommands();
}

bool TfrmMain::RichViewEdit1SpellingCheck(const QString& word)
{
    return !SpellChecker().IsCorrect(word);
}

void TfrmMain::mnuRightAddWordClick()
{
    QVRichEdit* editor = EditableRichEdit();
    if (!editor)
        return;
    const QString word = spellingMenuWord(editor);
    if (word.isEmpty())
        return;
    if (!SpellChecker().AddWord(word))
        ShowInfoMessage(GetText(3217));
    RefreshLiveSpelling();
}

void TfrmMain::mnuRightIgnoreAllWordsClick()
{
    QVRichEdit* editor = EditableRichEdit();
    if (!editor)
        return;
    const QString word = spellingMenuWord(editor);
    if (word.isEmpty())
        return;
    SpellChecker().IgnoreAll(word);
    RefreshLiveSpelling();
}

void TfrmMain::mnuRightSuggestedWordClick(QAction* item)
{
    QVRichEdit* editor = EditableRichEdit();
    if (!editor || !item)
        return;
    // The suggestions are those of the misspelt word at the caret: that word
    // is replaced, also when more of the text around it is selected.
    const QString replacement = item->data().toString();
    if (selectMisspeltWordAtCaret(editor).isEmpty()) {
        richedit::InsertText(editor, replacement);
        return;
    }
    // The word keeps its format, a link's included (as the spelling dialog
    // changes words); one undo step gives the word back.
    QTextCursor cursor = editor->textCursor();
    cursor.insertText(replacement);
    editor->setTextCursor(cursor);
}

void TfrmMain::mnuRightSpellOptionsClick()
{
    TdlgSpellOptions dialog(this);
    dialog.exec();
}

void TfrmMain::mnuOptionSpellingCheckClick()
{
    mnuRightSpellOptionsClick();
}

void TfrmMain::mnuRightSpellingPopup()
{
    if (!mnuRight)
        return;
    auto find = [this](const char* name) { return mnuRight->findChild<QAction*>(QLatin1String(name)); };
    QAction* addWord = find("mnuRightAddWord");
    QAction* ignoreAll = find("mnuRightIgnoreAllWords");
    QAction* options = find("mnuRightSpellOptions");
    for (QAction* action : {addWord, ignoreAll, options})
        if (action)
            action->setVisible(false);
    for (QAction* action : mnuRight->actions()) {
        if (action->objectName().startsWith(QLatin1String(SuggestionPrefix), Qt::CaseInsensitive)) {
            mnuRight->removeAction(action);
            action->deleteLater();
        }
    }
    QVRichEdit* editor = EditableRichEdit();
    if (!editor || !IsLiveSpelling(editor))
        return;
    const QString word = MisspeltWordAt(editor, SpellingMenuPosition(editor));
    if (word.isEmpty())
        return;
    for (QAction* action : {addWord, ignoreAll, options})
        if (action)
            action->setVisible(true);
    const QStringList suggestions = SpellChecker().Suggestions(word, 16);
    for (int index = 0; index < suggestions.size(); ++index) {
        auto* suggestion = new QAction(suggestions.at(index), mnuRight);
        suggestion->setObjectName(QLatin1String(SuggestionPrefix) + QLatin1Char('_') +
                                  QString::number(index));
        suggestion->setData(suggestions.at(index));
        connect(suggestion, &QAction::triggered, this,
                [this, suggestion] { mnuRightSuggestedWordClick(suggestion); });
        // Each goes on top: the last one taken stands first.
        const QList<QAction*> items = mnuRight->actions();
        mnuRight->insertAction(items.isEmpty() ? nullptr : items.first(), suggestion);
    }
}

// ---------------------------------------------------------------------------
// View
// ---------------------------------------------------------------------------

void TfrmMain::mnuLineBreakOnWindowClick()
{
    QVRichEdit* editor = CurrentRichEdit();
    if (!editor)
        return;
    const bool modified = editor->isModified();
    editor->setLineBreakAtWindow();
    editor->setModified(modified);
    if (mnuLineBreakOnWindow)
        mnuLineBreakOnWindow->setChecked(true);
    if (mnuLineBreakOnPrinterMargin)
        mnuLineBreakOnPrinterMargin->setChecked(false);
}

void TfrmMain::mnuLineBreakOnPrinterMarginClick()
{
    QVRichEdit* editor = CurrentRichEdit();
    if (!editor)
        return;
    auto keepChecks = [this] {
        // The items show the editor's mode, whatever was clicked.
        if (QVRichEdit* current = CurrentRichEdit()) {
            if (mnuLineBreakOnWindow)
                mnuLineBreakOnWindow->setChecked(current->lineBreakAtWindow());
            if (mnuLineBreakOnPrinterMargin)
                mnuLineBreakOnPrinterMargin->setChecked(!current->lineBreakAtWindow());
        }
    };
    const QPrinterInfo printerInfo =
        QPrinterInfo::defaultPrinter().isNull()
            ? (QPrinterInfo::availablePrinters().isEmpty() ? QPrinterInfo()
                                                           : QPrinterInfo::availablePrinters().first())
            : QPrinterInfo::defaultPrinter();
    if (printerInfo.isNull()) {
        ShowInfoMessage(QStringLiteral("No printer found!"));
        keepChecks();
        return;
    }
    QPrinter printer(printerInfo, QPrinter::HighResolution);
    const QPageLayout layout = printer.pageLayout();
    const int resolution = printer.resolution();
    const QRect full = layout.fullRectPixels(resolution);
    const QRect paint = layout.paintRectPixels(resolution);
    richedit::PrinterPage page;
    page.printableWidth = paint.width();
    page.printableHeight = paint.height();
    page.resolutionX = page.resolutionY = resolution;
    page.offsetX = paint.left();
    page.offsetY = paint.top();
    page.physicalWidth = full.width();
    page.physicalHeight = full.height();
    page.marginLeftMm = AAA.RtfPrintMarginLeft;
    page.marginTopMm = AAA.RtfPrintMarginTop;
    page.marginRightMm = AAA.RtfPrintMarginRight;
    page.marginBottomMm = AAA.RtfPrintMarginBottom;
    const int dpi = GetScreenDpi();
    const QSize size = richedit::PrintableTextSize(page, dpi, dpi);
    const int width = size.width() - 2 * qRound(editor->document()->documentMargin());
    if (width <= 0) {
        keepChecks();
        return;
    }
    const bool modified = editor->isModified();
    editor->setLineBreakAtWidth(width);
    editor->setModified(modified);
    keepChecks();
}

void TfrmMain::ApplyLineBreakMode()
{
    if (AAA.LineBreakWindow) {
        mnuLineBreakOnWindowClick();
        return;
    }
    // Without a printer the window's width stays, without a message each
    // time a note opens.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        mnuLineBreakOnWindowClick();
        return;
    }
    mnuLineBreakOnPrinterMarginClick();
}

void TfrmMain::mnuWordWrapClick()
{
    QVRichEdit* editor = CurrentRichEdit();
    if (!editor) {
        if (mnuWordWrap) {
            const QSignalBlocker blocker(mnuWordWrap);
            mnuWordWrap->setChecked(!mnuWordWrap->isChecked());
        }
        return;
    }
    const bool modified = editor->isModified();
    editor->setWordWrap(!editor->wordWrap());
    editor->setModified(modified);
    if (mnuWordWrap) {
        const QSignalBlocker blocker(mnuWordWrap);
        mnuWordWrap->setChecked(editor->wordWrap());
    }
}

void TfrmMain::mnuViewSpecialCharactersClick()
{
    if (IsNotesModule())
        QVPageControl1Change();
}

void TfrmMain::mnuViewRulerClick()
{
    if (IsNotesModule())
        QVPageControl1Change();
}
