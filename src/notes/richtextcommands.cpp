// Character and paragraph formatting, lists, indents, paragraph borders and
// the state queries of the rich-text editing operations.
#include "richtextcommands.h"
#include "richtextcommands_p.h"

#include "qvrichedit.h"

#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <map>
#include <optional>

namespace richedit {

namespace detail {

bool Editable(const QVRichEdit* editor)
{
    return editor && !editor->isReadOnly();
}

bool SelectionAll(const QTextCursor& cursor, const std::function<bool(const QTextCharFormat&)>& test)
{
    if (!cursor.hasSelection())
        return test(cursor.charFormat());
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    bool any = false;
    for (QTextBlock block = cursor.document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            any = true;
            if (!test(fragment.charFormat()))
                return false;
        }
    }
    // A selection of paragraph ends only: judge by the caret's format.
    return any || test(cursor.charFormat());
}

QTextTableFormat NewTableFormat()
{
    QTextTableFormat format;
    format.setTopMargin(0);
    format.setBottomMargin(0);
    format.setLeftMargin(0);
    format.setRightMargin(0);
    return format;
}

QList<QTextBlock> SelectedBlocks(const QTextCursor& cursor)
{
    QList<QTextBlock> blocks;
    QTextDocument* doc = cursor.document();
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    for (QTextBlock block = doc->findBlock(cursor.selectionStart()); block.isValid(); block = block.next()) {
        blocks.append(block);
        if (block == last)
            break;
    }
    return blocks;
}

namespace {

// A selection ending at the very start of a paragraph other than its first.
bool endsAtParagraphStart(const QTextCursor& cursor)
{
    if (!cursor.hasSelection())
        return false;
    const QTextDocument* doc = cursor.document();
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    return last.position() == cursor.selectionEnd() && last != doc->findBlock(cursor.selectionStart());
}

} // namespace

QList<QTextBlock> SelectedParagraphs(const QTextCursor& cursor)
{
    QList<QTextBlock> blocks = SelectedBlocks(cursor);
    if (blocks.size() > 1 && endsAtParagraphStart(cursor))
        blocks.removeLast();
    return blocks;
}

QTextBlock CaretParagraphBlock(const QTextCursor& cursor)
{
    if (cursor.position() == cursor.selectionEnd() && endsAtParagraphStart(cursor))
        return cursor.block().previous();
    return cursor.block();
}

QTextCharFormat CaretCharFormat(const QVRichEdit* editor)
{
    const QTextCursor cursor = editor->textCursor();
    if (!cursor.hasSelection())
        return editor->currentCharFormat();
    // A cursor's format is that of the character before it (of the one
    // after it at a paragraph's start), so it is taken right behind the
    // selected character meant.
    QTextCursor probe(cursor.document());
    if (cursor.position() == cursor.selectionEnd())
        probe.setPosition(endsAtParagraphStart(cursor) ? CaretParagraphBlock(cursor).position() +
                                                             CaretParagraphBlock(cursor).length() - 1
                                                       : cursor.position());
    else
        probe.setPosition(cursor.position() + 1);
    return probe.charFormat();
}

void MergeParagraphFormat(QTextCursor cursor, const QTextBlockFormat& format)
{
    if (!endsAtParagraphStart(cursor) || cursor.hasComplexSelection()) {
        cursor.mergeBlockFormat(format);
        return;
    }
    cursor.beginEditBlock();
    for (const QTextBlock& block : SelectedParagraphs(cursor))
        QTextCursor(block).mergeBlockFormat(format);
    cursor.endEditBlock();
}

namespace {

// The cells of the tables a selection reaches into, with the background of
// each cell's own format.
struct CellBackground
{
    QTextTableCell cell;
    std::optional<QBrush> background;
};

QList<CellBackground> cellBackgrounds(const QTextCursor& cursor)
{
    QList<CellBackground> cells;
    QTextDocument* doc = cursor.document();
    const int end = cursor.selectionEnd();
    for (QTextBlock block = doc->findBlock(cursor.selectionStart());
         block.isValid() && block.position() <= end; block = block.next()) {
        const QTextCursor at(block);
        QTextTable* table = at.currentTable();
        if (!table)
            continue;
        const QTextTableCell cell = table->cellAt(block.position());
        if (!cell.isValid() || cell.firstPosition() != block.position())
            continue;
        const QTextCharFormat format = cell.format();
        cells.append({cell, format.hasProperty(QTextFormat::BackgroundBrush)
                                ? std::optional(format.background())
                                : std::nullopt});
    }
    return cells;
}

} // namespace

namespace {

void mergeCharFormat(QVRichEdit* editor, const QTextCharFormat& format);

} // namespace

void MergeCharFormat(QVRichEdit* editor, const QTextCharFormat& format)
{
    // A selection up to the start of a paragraph ends with the line end
    // before it, whose format is that paragraph's own character format: Qt
    // draws its list marker in it and writes it into the tag of a list
    // item, whose text would come back in it on reopening. Nothing of that
    // paragraph is selected, so the format goes onto the text before it,
    // and the selection stays as it was made.
    const QTextCursor made = editor->textCursor();
    QTextDocument* doc = made.document();
    const int end = made.selectionEnd();
    if (!endsAtParagraphStart(made) || made.hasComplexSelection() ||
        doc->characterAt(end - 1) != QChar::ParagraphSeparator) {
        mergeCharFormat(editor, format);
        return;
    }
    const bool forwards = made.position() > made.anchor();
    QTextCursor shorter(doc);
    shorter.setPosition(forwards ? made.selectionStart() : end - 1);
    shorter.setPosition(forwards ? end - 1 : made.selectionStart(), QTextCursor::KeepAnchor);
    editor->setTextCursor(shorter);
    mergeCharFormat(editor, format);
    QTextCursor restored(doc);
    restored.setPosition(made.anchor());
    restored.setPosition(made.position(), QTextCursor::KeepAnchor);
    editor->setTextCursor(restored);
}

namespace {

void mergeCharFormat(QVRichEdit* editor, const QTextCharFormat& format)
{
    // With a selection the format goes onto it (one undo step); without,
    // it becomes the typing format at the caret.
    QTextCursor cursor = editor->textCursor();
    if (!cursor.hasSelection() || !format.hasProperty(QTextFormat::BackgroundBrush)) {
        editor->mergeCurrentCharFormat(format);
        return;
    }
    // Qt merges a format into the marks where table cells begin as well,
    // which are the cells' own formats: a text background over a table
    // would colour its cells whole, over the cell colours they had, and no
    // removal of the text background would take that back. The cells keep
    // their own background.
    const QList<CellBackground> cells = cellBackgrounds(cursor);
    cursor.beginEditBlock();
    cursor.mergeCharFormat(format);
    for (const CellBackground& entry : cells) {
        QTextTableCellFormat cellFormat = entry.cell.format().toTableCellFormat();
        if (entry.background)
            cellFormat.setBackground(*entry.background);
        else
            cellFormat.clearBackground();
        QTextTableCell cell = entry.cell;
        cell.setFormat(cellFormat);
    }
    cursor.endEditBlock();
}

} // namespace

QColor ToColor(TColor color)
{
    return qvcolor::ToQColor(color);
}

} // namespace detail

using namespace detail;

namespace {

bool toggle(QVRichEdit* editor, const std::function<bool(const QTextCharFormat&)>& has,
            const std::function<void(QTextCharFormat&, bool)>& set)
{
    if (!Editable(editor))
        return false;
    const bool on = SelectionAll(editor->textCursor(), has);
    QTextCharFormat format;
    set(format, !on);
    MergeCharFormat(editor, format);
    return true;
}

bool isBold(const QTextCharFormat& f)
{
    return f.fontWeight() > QFont::Medium;
}

} // namespace

bool ToggleBold(QVRichEdit* editor)
{
    return toggle(editor, isBold,
                  [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
}

bool ToggleItalic(QVRichEdit* editor)
{
    return toggle(
        editor, [](const QTextCharFormat& f) { return f.fontItalic(); },
        [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
}

bool ToggleUnderline(QVRichEdit* editor)
{
    return toggle(
        editor, [](const QTextCharFormat& f) { return f.fontUnderline(); },
        [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
}

bool ToggleStrikeOut(QVRichEdit* editor)
{
    return toggle(
        editor, [](const QTextCharFormat& f) { return f.fontStrikeOut(); },
        [](QTextCharFormat& f, bool on) { f.setFontStrikeOut(on); });
}

bool ApplyFont(QVRichEdit* editor, const FontChange& change)
{
    if (!Editable(editor))
        return false;
    QTextCharFormat format;
    if (change.family && !change.family->isEmpty())
        format.setFontFamilies(QStringList{*change.family});
    if (change.pointSize && *change.pointSize > 0)
        format.setFontPointSize(*change.pointSize);
    if (change.bold)
        format.setFontWeight(*change.bold ? QFont::Bold : QFont::Normal);
    if (change.italic)
        format.setFontItalic(*change.italic);
    if (change.underline)
        format.setFontUnderline(*change.underline);
    if (change.strikeOut)
        format.setFontStrikeOut(*change.strikeOut);
    if (change.color) {
        const QColor color = ToColor(*change.color);
        if (color.isValid())
            format.setForeground(color);
    }
    if (change.verticalAlignment)
        format.setVerticalAlignment(QTextCharFormat::VerticalAlignment(*change.verticalAlignment));
    if (change.backColor) {
        const QColor color = *change.backColor == clNone ? QColor() : ToColor(*change.backColor);
        if (color.isValid()) {
            format.setBackground(color);
        } else {
            // Merging cannot remove a property: clear it on each part.
            QTextCursor cursor = editor->textCursor();
            if (cursor.hasSelection()) {
                // The parts are found first and changed afterwards: changing
                // a format joins and splits the fragments being walked.
                struct Part
                {
                    int from;
                    int to;
                    QTextCharFormat format;
                };
                QList<Part> parts;
                const int start = cursor.selectionStart();
                const int end = cursor.selectionEnd();
                for (const QTextBlock& block : SelectedBlocks(cursor)) {
                    for (auto it = block.begin(); !it.atEnd(); ++it) {
                        const QTextFragment fragment = it.fragment();
                        const int from = qMax(start, fragment.position());
                        const int to = qMin(end, fragment.position() + fragment.length());
                        if (from >= to || !fragment.charFormat().hasProperty(QTextFormat::BackgroundBrush))
                            continue;
                        QTextCharFormat f = fragment.charFormat();
                        f.clearBackground();
                        parts.append({from, to, f});
                    }
                }
                // A paragraph's own character format (that of the line end
                // before it) took the background too: Qt writes it into
                // the tag of a list item, whose text would come back with
                // it on reopening. The first paragraph of a table cell has
                // the cell's format there, which keeps its colour; the one
                // right behind a table has that of the table's end, which
                // is no cell's.
                // A paragraph the selection ends at the very start of keeps
                // its own (nothing of it is selected).
                QList<QTextBlock> paragraphs;
                QTextDocument* doc = cursor.document();
                const int lastStart = endsAtParagraphStart(cursor) ? end - 1 : end;
                for (const QTextBlock& block : SelectedBlocks(cursor)) {
                    if (block.position() > start && block.position() <= lastStart &&
                        block.charFormat().hasProperty(QTextFormat::BackgroundBrush) &&
                        (!block.charFormat().isTableCellFormat() ||
                         doc->characterAt(block.position() - 1) == QChar(0xFDD1)))
                        paragraphs.append(block);
                }
                cursor.beginEditBlock();
                for (const Part& p : parts) {
                    QTextCursor part(cursor.document());
                    part.setPosition(p.from);
                    part.setPosition(p.to, QTextCursor::KeepAnchor);
                    part.setCharFormat(p.format);
                }
                for (const QTextBlock& block : paragraphs) {
                    QTextCharFormat f = block.charFormat();
                    f.clearBackground();
                    QTextCursor(block).setBlockCharFormat(f);
                }
                cursor.endEditBlock();
            } else {
                QTextCharFormat typing = editor->currentCharFormat();
                typing.clearBackground();
                editor->setCurrentCharFormat(typing);
            }
        }
    }
    if (!format.properties().isEmpty())
        MergeCharFormat(editor, format);
    return true;
}

FontChange FontChangeOf(const QFont& font, TColor color)
{
    FontChange change;
    if (font.family().isEmpty())
        return change;
    change.family = font.family();
    if (font.pointSizeF() > 0)
        change.pointSize = font.pointSizeF();
    change.bold = font.bold();
    change.italic = font.italic();
    change.underline = font.underline();
    change.strikeOut = font.strikeOut();
    change.color = color;
    return change;
}

bool ApplyStyleFont(QVRichEdit* editor, const QFont& font, TColor color)
{
    if (font.family().isEmpty())
        return false;
    return ApplyFont(editor, FontChangeOf(font, color));
}

QTextCharFormat TextFormat(QTextCharFormat format)
{
    if (!format.hasProperty(QTextFormat::ObjectType))
        return format;
    for (const QTextFormat::Property property :
         {QTextFormat::ObjectType, QTextFormat::ImageName, QTextFormat::ImageTitle, QTextFormat::ImageAltText,
          QTextFormat::ImageWidth, QTextFormat::ImageHeight, QTextFormat::ImageQuality})
        format.clearProperty(property);
    return format;
}

bool SetTextColor(QVRichEdit* editor, TColor color)
{
    FontChange change;
    change.color = color;
    return ApplyFont(editor, change);
}

bool SetTextBackColor(QVRichEdit* editor, TColor color)
{
    FontChange change;
    change.backColor = color;
    return ApplyFont(editor, change);
}

// ---------------------------------------------------------------------------
// Paragraphs
// ---------------------------------------------------------------------------

namespace {

// Left and right mean the sides of the page, also in a right-to-left
// paragraph (Hebrew, Arabic), where Qt would otherwise swap them.
Qt::Alignment onPage(Qt::Alignment alignment)
{
    if (alignment & (Qt::AlignLeft | Qt::AlignRight))
        return alignment | Qt::AlignAbsolute;
    return alignment;
}

} // namespace

bool SetAlignment(QVRichEdit* editor, Qt::Alignment alignment)
{
    if (!Editable(editor))
        return false;
    QTextBlockFormat format;
    format.setAlignment(onPage(alignment));
    MergeParagraphFormat(editor->textCursor(), format);
    return true;
}

Qt::Alignment CaretAlignment(const QVRichEdit* editor)
{
    const QTextBlock block = CaretParagraphBlock(editor->textCursor());
    const Qt::Alignment a = block.blockFormat().alignment();
    if (a & Qt::AlignJustify)
        return Qt::AlignJustify;
    if (a & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    // The side the paragraph stands on: without AlignAbsolute, Qt lays a
    // right-to-left paragraph out mirrored.
    bool right = (a & Qt::AlignRight) != 0;
    if (!(a & Qt::AlignAbsolute) && block.textDirection() == Qt::RightToLeft)
        right = !right;
    return right ? Qt::AlignRight : Qt::AlignLeft;
}

namespace {

ListKind kindOf(const QTextList* list)
{
    if (!list)
        return ListKind::None;
    switch (list->format().style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return ListKind::Bullets;
    default:
        return ListKind::Numbers;
    }
}

void removeFromLists(QTextCursor& cursor)
{
    for (const QTextBlock& block : SelectedParagraphs(cursor)) {
        QTextList* list = block.textList();
        if (!list)
            continue;
        const int indent = list->format().indent();
        list->remove(block);
        QTextCursor blockCursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setObjectIndex(-1);
        format.setIndent(qMax(0, indent - 1));
        blockCursor.setBlockFormat(format);
    }
}

using Place = qvrichtext::TextPlace;

bool makeList(QVRichEdit* editor, QTextListFormat::Style style)
{
    QTextCursor cursor = editor->textCursor();
    cursor.beginEditBlock();
    // Every paragraph keeps its level: a list paragraph that of its list, any
    // other one level deeper than its own indent, which the list carries
    // from then on. The paragraphs of one level form one list until a
    // paragraph of a higher level comes between, so the sublists of a list
    // stay sublists of their own. A list lies within one place, the text, a
    // frame or one table cell: the note file keeps no list that runs on from
    // one place into another (the paragraphs of each cell come back as a
    // list of their own, numbered from 1), so a list over a selection
    // reaching into a table is made that way at once.
    struct Item
    {
        QTextBlock block;
        QTextListFormat format;
        Place place;
    };
    QList<Item> items;
    for (const QTextBlock& block : SelectedParagraphs(cursor)) {
        QTextListFormat format;
        if (const QTextList* list = block.textList())
            format = list->format();
        else
            format.setIndent(block.blockFormat().indent() + 1);
        format.setStyle(style);
        items.append({block, format, qvrichtext::PlaceOf(block)});
    }
    struct Open
    {
        int level;
        QTextList* list;
    };
    // The lists open at each level, for each place (the text goes on after
    // a table with the lists it had before it).
    QList<std::pair<Place, QList<Open>>> places;
    for (const Item& item : items) {
        if (!item.block.textList()) {
            QTextCursor blockCursor(item.block);
            QTextBlockFormat blockFormat = item.block.blockFormat();
            blockFormat.setIndent(0);
            blockCursor.setBlockFormat(blockFormat);
        }
        auto own = std::find_if(places.begin(), places.end(),
                                [&item](const auto& entry) { return entry.first == item.place; });
        if (own == places.end())
            own = places.insert(places.end(), {item.place, {}});
        QList<Open>& open = own->second;
        const int level = item.format.indent();
        while (!open.isEmpty() && open.last().level > level)
            open.removeLast();
        if (!open.isEmpty() && open.last().level == level)
            open.last().list->add(item.block);
        else
            open.append({level, QTextCursor(item.block).createList(item.format)});
    }
    cursor.endEditBlock();
    return true;
}

bool toggleList(QVRichEdit* editor, ListKind kind, QTextListFormat::Style style)
{
    if (!Editable(editor))
        return false;
    QTextCursor cursor = editor->textCursor();
    if (kindOf(CaretParagraphBlock(cursor).textList()) == kind) {
        cursor.beginEditBlock();
        removeFromLists(cursor);
        cursor.endEditBlock();
        return true;
    }
    return makeList(editor, style);
}

} // namespace

ListKind CaretListKind(const QVRichEdit* editor)
{
    return kindOf(CaretParagraphBlock(editor->textCursor()).textList());
}

bool ToggleBullets(QVRichEdit* editor)
{
    return toggleList(editor, ListKind::Bullets, QTextListFormat::ListDisc);
}

bool ToggleNumbering(QVRichEdit* editor)
{
    return toggleList(editor, ListKind::Numbers, QTextListFormat::ListDecimal);
}

bool ApplyList(QVRichEdit* editor, QTextListFormat::Style style)
{
    if (!Editable(editor))
        return false;
    if (style == QTextListFormat::ListStyleUndefined) {
        QTextCursor cursor = editor->textCursor();
        cursor.beginEditBlock();
        removeFromLists(cursor);
        cursor.endEditBlock();
        return true;
    }
    return makeList(editor, style);
}

namespace {

// The list of the nearest paragraph before a list paragraph, else after it,
// that stands at a level, passing over the items of deeper levels: the list
// a paragraph moved to that level goes on, so that its numbering runs on
// there instead of starting again. None when a paragraph of a higher level,
// one outside any list or another place (a table cell) comes first.
QTextList* listBeside(const QTextBlock& block, int level)
{
    const Place place = qvrichtext::PlaceOf(block);
    for (const bool before : {true, false}) {
        for (QTextBlock other = before ? block.previous() : block.next(); other.isValid();
             other = before ? other.previous() : other.next()) {
            QTextList* list = other.textList();
            if (!list || !(qvrichtext::PlaceOf(other) == place))
                break;
            const int otherLevel = list->format().indent();
            if (otherLevel == level)
                return list;
            if (otherLevel < level)
                break;
        }
    }
    return nullptr;
}

} // namespace

bool ChangeIndent(QVRichEdit* editor, int delta)
{
    if (!Editable(editor) || delta == 0)
        return false;
    QTextCursor cursor = editor->textCursor();
    cursor.beginEditBlock();
    // List paragraphs of one list move together into one list a level
    // deeper (or higher), so their numbering continues there.
    std::map<QTextList*, QTextList*> moved;
    for (const QTextBlock& block : SelectedParagraphs(cursor)) {
        QTextList* list = block.textList();
        if (!list) {
            QTextCursor blockCursor(block);
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(qMax(0, format.indent() + delta));
            blockCursor.setBlockFormat(format);
            continue;
        }
        const int newIndent = qMax(1, list->format().indent() + delta);
        if (newIndent == list->format().indent())
            continue;
        QTextList*& target = moved[list];
        QTextCursor blockCursor(block);
        // The list goes away with its last paragraph: its format is taken
        // first.
        QTextListFormat format = list->format();
        // Leaving a list adds the list's indent to the paragraph's own, to
        // keep it where it stood; in the new list the list's indent alone
        // counts, so the paragraph keeps the indent it had of its own.
        const int ownIndent = block.blockFormat().indent();
        list->remove(block);
        QTextBlockFormat own = block.blockFormat();
        own.setIndent(ownIndent);
        blockCursor.setBlockFormat(own);
        if (!target)
            target = listBeside(block, newIndent);
        if (!target) {
            format.setIndent(newIndent);
            target = blockCursor.createList(format);
        } else {
            target->add(block);
        }
    }
    cursor.endEditBlock();
    return true;
}

ParagraphSettings CaretParagraph(const QVRichEdit* editor)
{
    const QTextBlockFormat format = CaretParagraphBlock(editor->textCursor()).blockFormat();
    ParagraphSettings settings;
    settings.alignment = CaretAlignment(editor);
    settings.leftIndent = format.leftMargin();
    settings.rightIndent = format.rightMargin();
    settings.firstLineIndent = format.textIndent();
    settings.spaceBefore = format.topMargin();
    settings.spaceAfter = format.bottomMargin();
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight: {
        const double value = format.lineHeight();
        if (qFuzzyCompare(value, 150.0))
            settings.spacing = ParagraphSettings::Spacing::OneAndHalf;
        else if (qFuzzyCompare(value, 200.0))
            settings.spacing = ParagraphSettings::Spacing::Double;
        else if (qFuzzyCompare(value, 100.0))
            settings.spacing = ParagraphSettings::Spacing::Single;
        else
            settings.spacing = ParagraphSettings::Spacing::Percent;
        settings.spacingValue = value;
        break;
    }
    case QTextBlockFormat::FixedHeight:
        settings.spacing = ParagraphSettings::Spacing::Fixed;
        settings.spacingValue = format.lineHeight();
        break;
    default:
        break;
    }
    return settings;
}

bool ApplyParagraph(QVRichEdit* editor, const ParagraphSettings& settings, const ParagraphSettings* shown)
{
    if (!Editable(editor))
        return false;
    using Spacing = ParagraphSettings::Spacing;
    const auto changed = [shown](double ParagraphSettings::*value, const ParagraphSettings& now) {
        return !shown || !qFuzzyCompare(1.0 + shown->*value, 1.0 + now.*value);
    };
    const bool spacingChanged =
        !shown || shown->spacing != settings.spacing ||
        ((settings.spacing == Spacing::Percent || settings.spacing == Spacing::Fixed) &&
         changed(&ParagraphSettings::spacingValue, settings));
    QTextBlockFormat format;
    if (!shown || shown->alignment != settings.alignment)
        format.setAlignment(onPage(settings.alignment));
    if (changed(&ParagraphSettings::leftIndent, settings))
        format.setLeftMargin(qMax(0.0, settings.leftIndent));
    if (changed(&ParagraphSettings::rightIndent, settings))
        format.setRightMargin(qMax(0.0, settings.rightIndent));
    if (changed(&ParagraphSettings::firstLineIndent, settings))
        format.setTextIndent(settings.firstLineIndent);
    if (changed(&ParagraphSettings::spaceBefore, settings))
        format.setTopMargin(qMax(0.0, settings.spaceBefore));
    if (changed(&ParagraphSettings::spaceAfter, settings))
        format.setBottomMargin(qMax(0.0, settings.spaceAfter));
    if (spacingChanged) {
        switch (settings.spacing) {
        case Spacing::Single:
            format.setLineHeight(100, QTextBlockFormat::SingleHeight);
            break;
        case Spacing::OneAndHalf:
            format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
            break;
        case Spacing::Double:
            format.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
            break;
        case Spacing::Percent:
            format.setLineHeight(qBound(10.0, settings.spacingValue, 1000.0),
                                 QTextBlockFormat::ProportionalHeight);
            break;
        case Spacing::Fixed:
            format.setLineHeight(qBound(1.0, settings.spacingValue, 1000.0), QTextBlockFormat::FixedHeight);
            break;
        }
    }
    if (format.properties().isEmpty())
        return true;
    MergeParagraphFormat(editor->textCursor(), format);
    return true;
}

namespace {

// A one-cell table that frames paragraphs.
QTextTable* frameAtCaret(const QTextCursor& cursor)
{
    QTextTable* table = cursor.currentTable();
    if (table && table->rows() == 1 && table->columns() == 1)
        return table;
    return nullptr;
}

// Whether the paragraphs from `from` to `to` may go into a frame: none of
// their tables would then lie inside more tables than may nest.
bool mayFrame(QTextDocument* doc, int from, int to)
{
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next())
        if (qvrichtext::TableDepthAt(QTextCursor(block)) >= qvrichtext::MaxTableNesting)
            return false;
    return true;
}

// The frame of `doc` whose end character stands at `at`, or whose start
// character does (start); none where another character stands there.
QTextFrame* frameWithEdgeAt(QTextDocument* doc, int at, bool start)
{
    if (at < 0 || doc->characterAt(at) != QChar(start ? 0xFDD0 : 0xFDD1))
        return nullptr;
    QTextCursor inside(doc);
    inside.setPosition(start ? at + 1 : at);
    for (QTextFrame* frame = inside.currentFrame(); frame; frame = frame->parentFrame())
        if ((start ? frame->firstPosition() - 1 : frame->lastPosition()) == at)
            return frame;
    return nullptr;
}

// The part of a selection whose paragraphs a border frames, from `from` to
// `to`; false when none. Qt stretches a selection that runs from text into a
// table (or out of one) over the whole table, moving that end of it right
// behind or in front of the table. A table the person's selection only
// reached into stays out of the frame: one the selection starts in (its
// anchor stays where the person put it), and one the selection ends at, at
// the start of the paragraph after it or at the end of the one before it,
// with nothing of that paragraph selected. A table wholly between two
// selected paragraphs goes into the frame with them.
bool framedRange(const QTextCursor& cursor, int* from, int* to)
{
    QTextDocument* doc = cursor.document();
    *from = cursor.selectionStart();
    *to = cursor.selectionEnd();
    if (!cursor.hasSelection())
        return true;
    // A table holding the anchor but not the other end.
    QTextCursor anchor(doc);
    anchor.setPosition(cursor.anchor());
    QTextFrame* outside = nullptr;
    for (QTextFrame* frame = anchor.currentFrame(); frame && frame->parentFrame();
         frame = frame->parentFrame())
        if (cursor.position() < frame->firstPosition() || cursor.position() > frame->lastPosition())
            outside = frame;
    if (outside) {
        if (cursor.anchor() < cursor.position())
            *from = outside->lastPosition() + 1;
        else
            *to = outside->firstPosition() - 1;
    }
    // Nothing of a paragraph the selection ends at the very start of is
    // selected.
    if (*to > *from && doc->findBlock(*to).position() == *to &&
        doc->characterAt(*to - 1) == QChar::ParagraphSeparator)
        --*to;
    for (bool moved = true; moved && *from < *to;) {
        moved = false;
        if (QTextFrame* frame = frameWithEdgeAt(doc, *to - 1, false);
            frame && frame->firstPosition() > *from) {
            *to = frame->firstPosition() - 1;
            moved = true;
        }
        if (QTextFrame* frame = frameWithEdgeAt(doc, *from, true); frame && frame->lastPosition() < *to) {
            *from = frame->lastPosition() + 1;
            moved = true;
        }
    }
    return *from <= *to;
}

// The paragraphs of a table cell, those of tables inside it included.
QList<QTextBlock> cellBlocks(const QTextTableCell& cell)
{
    QList<QTextBlock> blocks;
    const int last = cell.lastCursorPosition().position();
    for (QTextBlock block = cell.firstCursorPosition().block(); block.isValid() && block.position() <= last;
         block = block.next())
        blocks.append(block);
    return blocks;
}

// A fragment that begins with a list item goes into a cell after the cell's
// own empty paragraph, which then stood above the framed paragraphs. The
// first item takes that paragraph's place, and every item keeps its list.
void keepFirstListItemInPlace(const QTextTableCell& cell, qsizetype paragraphs)
{
    QList<QTextBlock> blocks = cellBlocks(cell);
    if (blocks.size() != paragraphs + 1 || blocks.first().length() != 1 || !blocks.at(1).textList())
        return;
    QList<QPointer<QTextList>> lists;
    QList<std::optional<QTextListFormat>> listFormats;
    for (qsizetype i = 1; i < blocks.size(); ++i) {
        QTextList* list = blocks.at(i).textList();
        lists.append(list);
        listFormats.append(list ? std::optional(list->format()) : std::nullopt);
    }
    QTextCursor(blocks.first()).deleteChar();
    blocks = cellBlocks(cell);
    if (blocks.size() != lists.size())
        return;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks.at(i).textList() || !listFormats.at(i))
            continue;
        if (lists.at(i))
            lists.at(i)->add(blocks.at(i));
        else
            lists[i] = QTextCursor(blocks.at(i)).createList(*listFormats.at(i));
    }
}

// The frame takes the place of the paragraphs it holds: Qt leaves an empty
// paragraph above it (where the paragraphs were taken out) and below it.
// The one above goes unless the frame opens the note (a note starts with a
// paragraph), and the paragraph after the frame moves up into the one below,
// with its formats and list, as the note reader joins them.
void closeUpAround(QTextFrame* frame)
{
    QTextDocument* doc = frame->document();
    const QTextBlock below = doc->findBlock(frame->lastPosition() + 1);
    const QTextBlock next = below.next();
    if (below.length() == 1 && next.isValid() &&
        doc->characterAt(below.position()) == QChar::ParagraphSeparator) {
        QTextBlockFormat blockFormat = next.blockFormat();
        blockFormat.setObjectIndex(-1);
        const QTextCharFormat charFormat = next.charFormat();
        const QPointer<QTextList> list = next.textList();
        const std::optional<QTextListFormat> listFormat = list ? std::optional(list->format()) : std::nullopt;
        QTextCursor join(below);
        join.deleteChar();
        join.setBlockFormat(blockFormat);
        join.setBlockCharFormat(charFormat);
        if (list)
            list->add(join.block());
        else if (listFormat)
            join.createList(*listFormat);
    }
    const QTextBlock above = doc->findBlock(frame->firstPosition() - 1);
    if (above.length() != 1)
        return;
    if (above.position() > 0 && doc->characterAt(above.position() - 1) == QChar::ParagraphSeparator) {
        QTextCursor(above).deletePreviousChar();
    } else if (QTextList* list = above.textList()) {
        // The empty paragraph the note starts with is no list item.
        QTextBlockFormat format = above.blockFormat();
        list->remove(above);
        format.setObjectIndex(-1);
        QTextCursor(above).setBlockFormat(format);
    }
}

} // namespace

namespace {

// Qt's reader gives the text of a paragraph with a background that
// background as a text background too, and a framed paragraph's frame cell
// as its cell colour: a note reopened kept the old colour behind the text
// (and in the frame) when the paragraph background was removed or changed.
// Text and frame of the same colour as the paragraph's old background,
// which showed nothing of their own, lose it with the paragraph's.
void dropInheritedBackground(const QTextBlock& block, const QColor& color)
{
    const auto sameColour = [&color](const QTextFormat& format) {
        return format.hasProperty(QTextFormat::BackgroundBrush) && format.background().color() == color;
    };
    struct Part
    {
        int from;
        int length;
        QTextCharFormat format;
    };
    QList<Part> parts;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!sameColour(fragment.charFormat()))
            continue;
        QTextCharFormat format = fragment.charFormat();
        format.clearBackground();
        parts.append({fragment.position(), fragment.length(), format});
    }
    for (const Part& part : parts) {
        QTextCursor range(block);
        range.setPosition(part.from);
        range.setPosition(part.from + part.length, QTextCursor::KeepAnchor);
        range.setCharFormat(part.format);
    }
    const QTextCharFormat own = block.charFormat();
    if (sameColour(own) && !own.isTableCellFormat()) {
        QTextCharFormat format = own;
        format.clearBackground();
        QTextCursor(block).setBlockCharFormat(format);
    }
    if (QTextTable* frame = frameAtCaret(QTextCursor(block))) {
        QTextTableCell cell = frame->cellAt(0, 0);
        if (sameColour(cell.format())) {
            QTextTableCellFormat format = cell.format().toTableCellFormat();
            format.clearBackground();
            cell.setFormat(format);
        }
    }
}

} // namespace

ParagraphBorder CaretParagraphBorder(const QVRichEdit* editor)
{
    const QTextCursor cursor = editor->textCursor();
    ParagraphBorder border;
    const QBrush background = cursor.blockFormat().background();
    if (background.style() != Qt::NoBrush)
        border.background = qvcolor::FromQColor(background.color());
    if (QTextTable* frame = frameAtCaret(cursor)) {
        const QTextTableFormat format = frame->format();
        border.borderWidth = format.border();
        if (format.borderBrush().style() != Qt::NoBrush)
            border.borderColor = qvcolor::FromQColor(format.borderBrush().color());
        border.padding = format.cellPadding();
    }
    return border;
}

bool ApplyParagraphBorder(QVRichEdit* editor, const ParagraphBorder& border)
{
    if (!Editable(editor))
        return false;
    QTextCursor cursor = editor->textCursor();
    cursor.beginEditBlock();
    auto frameFormat = [&border](QTextTableFormat format) {
        format.setBorder(qMax(0.0, border.borderWidth));
        format.setBorderStyle(border.borderWidth > 0 ? QTextFrameFormat::BorderStyle_Solid
                                                     : QTextFrameFormat::BorderStyle_None);
        format.setBorderBrush(ToColor(border.borderColor));
        format.setCellPadding(qMax(0.0, border.padding));
        format.setCellSpacing(0);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        return format;
    };
    int from = 0;
    int to = 0;
    QTextCursor framed(cursor.document());
    const bool mayBeFramed = framedRange(cursor, &from, &to);
    if (mayBeFramed) {
        framed.setPosition(from);
        framed.setPosition(to, QTextCursor::KeepAnchor);
    }
    if (QTextTable* frame = frameAtCaret(cursor)) {
        frame->setFormat(frameFormat(frame->format()));
    } else if (border.borderWidth > 0 && mayBeFramed && !framed.currentTable() &&
               mayFrame(cursor.document(), from, to)) {
        // Whole paragraphs go into the frame, with their paragraph formats.
        QList<QTextBlockFormat> formats;
        for (const QTextBlock& block : SelectedBlocks(framed)) {
            QTextBlockFormat format = block.blockFormat();
            format.setObjectIndex(-1);
            formats.append(format);
        }
        QTextCursor range(cursor.document());
        range.setPosition(cursor.document()->findBlock(from).position());
        const QTextBlock last = cursor.document()->findBlock(to);
        range.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        const QTextDocumentFragment content = range.selection();
        range.removeSelectedText();
        QTextTable* frame = range.insertTable(1, 1, frameFormat(NewTableFormat()));
        const QTextTableCell cell = frame->cellAt(0, 0);
        QTextCursor inside = cell.firstCursorPosition();
        inside.insertFragment(content);
        keepFirstListItemInPlace(cell, formats.size());
        QTextBlock block = cell.firstCursorPosition().block();
        for (QTextBlockFormat format : formats) {
            if (!block.isValid() || block.position() > cell.lastCursorPosition().position())
                break;
            // A list paragraph stays in the list the fragment brought along.
            format.setObjectIndex(block.blockFormat().objectIndex());
            QTextCursor(block).setBlockFormat(format);
            block = block.next();
        }
        closeUpAround(frame);
        cursor = cell.firstCursorPosition();
        cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        editor->setTextCursor(cell.firstCursorPosition());
    }
    // Background of the paragraphs.
    for (const QTextBlock& block : SelectedParagraphs(cursor)) {
        QTextCursor blockCursor(block);
        QTextBlockFormat format = block.blockFormat();
        const QBrush before = format.background();
        if (border.background == clNone)
            format.clearBackground();
        else
            format.setBackground(ToColor(border.background));
        blockCursor.setBlockFormat(format);
        if (before.style() != Qt::NoBrush && before != format.background())
            dropInheritedBackground(block, before.color());
    }
    cursor.endEditBlock();
    return true;
}

// ---------------------------------------------------------------------------
// State at the caret
// ---------------------------------------------------------------------------

CaretTextState CaretText(const QVRichEdit* editor)
{
    const QTextCharFormat format = CaretCharFormat(editor);
    CaretTextState state;
    const QStringList families = format.fontFamilies().toStringList();
    state.fontFamily = families.isEmpty() ? editor->document()->defaultFont().family() : families.first();
    const double size =
        format.fontPointSize() > 0 ? format.fontPointSize() : editor->document()->defaultFont().pointSizeF();
    state.fontSize = qRound(size);
    state.bold = isBold(format);
    state.italic = format.fontItalic();
    state.underline = format.fontUnderline();
    state.strikeOut = format.fontStrikeOut();
    const QBrush foreground = format.foreground();
    state.color = foreground.style() == Qt::NoBrush ? clBlack : qvcolor::FromQColor(foreground.color());
    return state;
}

bool IsPictureSelected(const QVRichEdit* editor)
{
    return editor && editor->selectedImage().isValid();
}

bool IsCaretOnLink(const QVRichEdit* editor)
{
    return editor && !editor->linkAtCaret().isEmpty();
}

bool IsCaretInTable(const QVRichEdit* editor)
{
    return editor && editor->tableAtCaret() != nullptr;
}

} // namespace richedit
