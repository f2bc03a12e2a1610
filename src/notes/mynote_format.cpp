// Formatting, undo and delete of the note object, sent to the editor of the
// note's kind. Nothing here changes a read-only note. A table works on its
// title line while that has the focus, else on the grid's selection; a
// diagram on its selected elements.
#include "mynote.h"

#include <QLineEdit>

#include "QVGrid.h"
#include "qvDiagram.h"
#include "qvrichedit.h"
#include "qvsheet.h"
#include "richtextcommands.h"

namespace {

// The same bits for the three editors: bold 1, italic 2, underline 4,
// strike-out 8. Rich text toggles as its own commands do: a selection not
// wholly in the style gets it, one wholly in it loses it.
void toggleRichTextStyle(QVRichEdit* edit, int style)
{
    switch (style) {
    case SheetBold:
        richedit::ToggleBold(edit);
        break;
    case SheetItalic:
        richedit::ToggleItalic(edit);
        break;
    case SheetUnderline:
        richedit::ToggleUnderline(edit);
        break;
    case SheetStrikeOut:
        richedit::ToggleStrikeOut(edit);
        break;
    default:
        break;
    }
}

} // namespace

bool TMyNote::titleHasFocus() const
{
    return GridTitle && GridTitle->hasFocus();
}

void TMyNote::toggleTitleStyle(int style)
{
    QFont font = GridTitle->font();
    switch (style) {
    case SheetBold:
        font.setBold(!font.bold());
        break;
    case SheetItalic:
        font.setItalic(!font.italic());
        break;
    case SheetUnderline:
        font.setUnderline(!font.underline());
        break;
    case SheetStrikeOut:
        font.setStrikeOut(!font.strikeOut());
        break;
    default:
        return;
    }
    GridTitle->setFont(font);
    GridTitle->setModified(true);
    UpdateTableFormatControls(-1, -1);
}

void TMyNote::applyFontStyle(int style)
{
    if (ReadOnly)
        return;
    if (IsRichText()) {
        toggleRichTextStyle(RichEdit, style);
    } else if (IsTable()) {
        if (titleHasFocus()) {
            toggleTitleStyle(style);
        } else {
            Grid->ToggleSelectionFontStyle(style);
            UpdateTableFormatControls(Grid->col(), Grid->row());
        }
    } else if (IsDiagram()) {
        Diagram->ToggleSelectionFontStyle(static_cast<DiagramFontStyle>(style));
    }
}

void TMyNote::SetBold()
{
    applyFontStyle(SheetBold);
}

void TMyNote::SetItalic()
{
    applyFontStyle(SheetItalic);
}

void TMyNote::SetUnderline()
{
    applyFontStyle(SheetUnderline);
}

void TMyNote::SetStrikeOut()
{
    applyFontStyle(SheetStrikeOut);
}

void TMyNote::SetFontColor(TColor color)
{
    if (ReadOnly)
        return;
    if (IsRichText()) {
        richedit::SetTextColor(RichEdit, color);
    } else if (IsTable()) {
        if (titleHasFocus()) {
            QPalette palette = GridTitle->palette();
            palette.setColor(QPalette::Text, qvcolor::ToQColor(color));
            GridTitle->setPalette(palette);
            GridTitle->setModified(true);
            UpdateTableFormatControls(-1, -1);
        } else {
            Grid->SetSelectionFontColor(color);
            UpdateTableFormatControls(Grid->col(), Grid->row());
        }
    } else if (IsDiagram()) {
        Diagram->SetSelectionFontColor(color);
    }
}

void TMyNote::SetFillColor(TColor color)
{
    if (ReadOnly || !IsTable() || titleHasFocus())
        return;
    Grid->SetSelectionColor(color);
    UpdateTableFormatControls(Grid->col(), Grid->row());
}

void TMyNote::AlignLeft()
{
    if (ReadOnly)
        return;
    if (IsRichText())
        richedit::SetAlignment(RichEdit, Qt::AlignLeft);
    else if (IsDiagram())
        Diagram->SetSelectionAlignment(DiagramTextAlignment::Left);
}

void TMyNote::AlignRight()
{
    if (ReadOnly)
        return;
    if (IsRichText())
        richedit::SetAlignment(RichEdit, Qt::AlignRight);
    else if (IsDiagram())
        Diagram->SetSelectionAlignment(DiagramTextAlignment::Right);
}

void TMyNote::AlignCenter()
{
    if (ReadOnly)
        return;
    if (IsRichText())
        richedit::SetAlignment(RichEdit, Qt::AlignHCenter);
    else if (IsDiagram())
        Diagram->SetSelectionAlignment(DiagramTextAlignment::Center);
}

void TMyNote::AlignJustify()
{
    if (!ReadOnly && IsRichText())
        richedit::SetAlignment(RichEdit, Qt::AlignJustify);
}

// Cell borders of the table. The borders of tables inside rich text belong
// to the rich-text table commands.
void TMyNote::ToggleBorderLeft()
{
    if (!ReadOnly && IsTable() && !titleHasFocus())
        Grid->ToggleBorderLeft();
}

void TMyNote::ToggleBorderRight()
{
    if (!ReadOnly && IsTable() && !titleHasFocus())
        Grid->ToggleBorderRight();
}

void TMyNote::ToggleBorderTop()
{
    if (!ReadOnly && IsTable() && !titleHasFocus())
        Grid->ToggleBorderTop();
}

void TMyNote::ToggleBorderBottom()
{
    if (!ReadOnly && IsTable() && !titleHasFocus())
        Grid->ToggleBorderBottom();
}

void TMyNote::SetAllBorders()
{
    if (!ReadOnly && IsTable() && !titleHasFocus())
        Grid->SetAllBorders(true);
}

void TMyNote::ClearBorders()
{
    if (!ReadOnly && IsTable() && !titleHasFocus())
        Grid->SetAllBorders(false);
}

void TMyNote::Undo()
{
    if (ReadOnly)
        return;
    if (IsRichText()) {
        RichEdit->undo();
    } else if (IsTable()) {
        if (titleHasFocus())
            GridTitle->undo();
        else
            Grid->Undo();
    } else if (IsDiagram()) {
        Diagram->Undo();
    }
}

void TMyNote::Redo()
{
    if (ReadOnly)
        return;
    if (IsRichText()) {
        RichEdit->redo();
    } else if (IsTable()) {
        // The title line has a single undo step, which toggles.
        if (titleHasFocus())
            GridTitle->undo();
        else
            Grid->Redo();
    } else if (IsDiagram()) {
        Diagram->Redo();
    }
}

void TMyNote::DeleteSelection()
{
    if (ReadOnly)
        return;
    if (IsRichText()) {
        RichEdit->textCursor().removeSelectedText();
    } else if (IsTable()) {
        if (titleHasFocus())
            GridTitle->del();
        else
            Grid->clearSelectedCells();
    } else if (IsDiagram()) {
        Diagram->deleteSelection();
    }
}
