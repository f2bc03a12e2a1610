/*
 * Restyles the controls of a form through style sheets, palettes and properties. Loaded passes the
 * form to ApplyStyles, which walks its child widgets and hands each to the function for its kind.
 * For tabs, lookOf reads the widget into a TTabLook, TabStyleFor turns that into a TTabStyling,
 * and tabSheet writes the result as a style sheet. Memos get an event filter instead, which moves
 * and selects by words using the separators stored in the memo's "WordSeparators" property.
 */
#include "qvFormStyler.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>

#include <algorithm>

#include "QVButton.h"
#include "QVIconImage.h"
#include "QVPageBook.h"
#include "QVPanel.h"
#include "mytool_forms.h"
#include "myRaize.h"

namespace {

// Qt draws through the platform's style: visual themes count as on.
constexpr bool ThemesOn = true;

// Without themes the plain button face stands in for the themed one.
TColor themedFace(bool themes)
{
    return themes ? GetThemedFaceColor() : clBtnFace;
}

QString cssColor(TColor color)
{
    return qvcolor::ToQColor(color).name();
}

TTabLook lookOf(QWidget* control, QTabBar* tabs, bool pageControl)
{
    TTabLook look;
    // A property that was never set reads as 0 or an empty string, so an untouched control has no
    // height of its own, cut corners and whole-tab hot tracking.
    look.TabHeight = control->property("TabHeight").toInt();
    look.Bottom = tabs->shape() == QTabBar::RoundedSouth || tabs->shape() == QTabBar::TriangularSouth;
    look.Square = control->property("TabStyle").toString() == QLatin1String("SquareCorners");
    look.HotTrackTab = control->property("HotTrackStyle").toString() != QLatin1String("TabBar");
    // A colour of its own: a palette set on the control whose window colour
    // is not the button face.
    QWidget* coloured = pageControl ? control : tabs;
    // Both tests are needed: the attribute tells that a palette was set on this very widget, and
    // the comparison rules out a palette that leaves the window colour equal to the button face.
    look.Colored = coloured->testAttribute(Qt::WA_SetPalette) &&
                   coloured->palette().color(QPalette::Window) != coloured->palette().color(QPalette::Button);
    look.Color = look.Colored ? qvcolor::FromQColor(coloured->palette().color(QPalette::Window)) : clBtnFace;
    return look;
}

// The style sheet of a tab bar for the colours a rule set; empty when it
// set none (the platform's look stays).
QString tabSheet(const TTabStyling& style, bool bottom)
{
    // Color and FlatColor alone do not count. Plain top tabs without a colour, square corners or a
    // height therefore give an empty sheet.
    const bool anyColour = style.Unselected != clNone || style.Shadow != clNone || style.HighlightBar != clNone ||
                           (style.HotTrackFromColorProperty && style.HotTrackColor != clNone);
    if (!anyColour && style.TabHeight <= 0)
        return QString();
    // The edge is the outer side of the tab, where the highlight bar goes. The opposite side
    // touches the page and gets no border, so tab and page join.
    const QString edge = bottom ? QStringLiteral("bottom") : QStringLiteral("top");
    const QString awayEdge = bottom ? QStringLiteral("top") : QStringLiteral("bottom");
    // The frame takes the first colour that is set: Shadow, then FlatColor, then the button
    // shadow.
    const TColor frame = style.Shadow != clNone ? style.Shadow : style.FlatColor != clNone ? style.FlatColor : clBtnShadow;
    QString sheet = QStringLiteral("QTabBar::tab { padding: 3px 10px; margin-right: 1px; border: 1px solid %1; "
                                   "border-%2: none; ")
                        .arg(cssColor(frame), awayEdge);
    if (style.Unselected != clNone)
        sheet += QStringLiteral("background: %1; ").arg(cssColor(style.Unselected));
    if (style.TabHeight > 0)
        sheet += QStringLiteral("min-height: %1px; ").arg(style.TabHeight);
    // Closes the rule for all tabs and opens the one for the selected tab, so a highlight bar
    // added next applies to the selected tab only.
    sheet += QStringLiteral("} QTabBar::tab:selected { background: %1; ")
                 .arg(cssColor(style.Color != clNone ? style.Color : clWindow));
    if (style.HighlightBar != clNone)
        sheet += QStringLiteral("border-%1: 2px solid %2; ").arg(edge, cssColor(style.HighlightBar));
    sheet += QStringLiteral("}");
    // Leaving out the selected tab keeps its background steady under the mouse.
    if (style.HotTrackFromColorProperty && style.HotTrackColor != clNone)
        sheet += QStringLiteral(" QTabBar::tab:hover:!selected { background: %1; }").arg(cssColor(style.HotTrackColor));
    return sheet;
}

void applyTabStyle(QTabBar* tabs, const TTabStyling& style, bool bottom)
{
    // Tabs are reached with Ctrl+Tab, not with the Tab key, and show no
    // focus frame.
    tabs->setFocusPolicy(Qt::NoFocus);
    const QString sheet = tabSheet(style, bottom);
    // An empty sheet is not set, so a style sheet the tab bar already has stays in place.
    if (!sheet.isEmpty())
        tabs->setStyleSheet(sheet);
}

} // namespace

// Starts from values that change nothing and fills in only what a rule asks for. Themes and the
// tabs' side choose the branch; for top tabs the square and the coloured rules are independent and
// can both apply. Square top tabs with a colour and themes, for example, get the highlight bar as
// well as Shadow 0xCCCCCC and Unselected 0xF8F8F8.
TTabStyling TabStyleFor(const TTabLook& look, bool themes, bool pageControl)
{
    TTabStyling style;
    style.Square = look.Square;
    style.HotTrackTab = look.HotTrackTab;
    // A plain tab bar keeps height 0 here, whatever its "TabHeight" property says.
    if (pageControl && look.TabHeight > 0)
        style.TabHeight = ScaleToDpi(look.TabHeight);
    // Follows the colour the pages should have. The rules for coloured controls replace it along
    // with style.Color, except for bottom tabs whose hot tracking is "TabBar": no rule fits them,
    // so at the end their pages get the control's own colour.
    TColor color = look.Color;

    if (themes) {
        if (look.Bottom) {
            if (look.Colored && look.HotTrackTab) {
                // TColor literals are written blue, green, red: 0xDDD4D0 appears as #D0D4DD.
                style.Shadow = style.Unselected = TColor(0xDDD4D0);
                style.HotTrackFromColorProperty = false;
                color = style.Color = themedFace(themes);
                style.FlatColor = TColor(0x9C9B91);
            }
        } else {
            // This rule does not depend on a colour of the control, so uncoloured square tabs also
            // get a style sheet, for their highlight bar and hover colour.
            if (look.Square) {
                style.Square = true;
                style.HotTrackColor = TColor(0xF0D0A0);
                style.HotTrackFromColorProperty = true;
                style.HotTrackTab = true;
                style.HighlightBar = TColor(0x966464);
            }
            if (look.Colored) {
                color = style.Color = themedFace(themes);
                style.FlatColor = TColor(0x9C9B91);
                style.Shadow = look.Square ? TColor(0xCCCCCC) : TColor(0xE8E8E8);
                style.Unselected = look.Square ? TColor(0xF8F8F8) : clWindow;
            }
        }
    } else {
        // The styler passes ThemesOn, which is true, so its own calls take the branch above; this
        // one answers callers that ask for the look without themes.
        if (look.Bottom) {
            if (look.Colored && look.HotTrackTab) {
                style.Shadow = style.Unselected = clBtnFace;
                style.HotTrackFromColorProperty = false;
                color = style.Color = clBtnFace;
                style.FlatColor = clBtnShadow;
            }
        } else {
            if (look.Square) {
                style.Square = false;
                style.HotTrackColor = TColor(0xC08080);
                style.HotTrackFromColorProperty = true;
                style.HotTrackTab = false;
                style.HighlightBar = TColor(0xC08080);
            }
            if (look.Colored) {
                color = style.Color = themedFace(themes);
                style.FlatColor = clBtnShadow;
                style.Shadow = style.Unselected = clBtnFace;
            }
        }
    }
    // The pages take the control's colour.
    if (pageControl && style.Color == clNone && look.Colored)
        style.Color = color;
    return style;
}

TColor GroupBoxFrameColor(bool themes, bool colored)
{
    if (!themes)
        return clBtnShadow;
    return colored ? TColor(0xC0C0C0) : TColor(0xB8B8B8);
}

QString MemoWordSeparators()
{
    // Whatever is not listed belongs to a word, including digits, the underscore, ! and ?. So
    // "foo_bar" is one word and "foo-bar" is two.
    return QStringLiteral("\t\n\r \"$%&'()*+,-./:;<=>[\\]{}");
}

namespace {

// A position outside the text is no word character. The loops that run while this is true
// therefore stop at both ends of the text without a check of their own.
bool isWordChar(const QString& text, int at, const QString& separators)
{
    return at >= 0 && at < text.size() && !separators.contains(text.at(at));
}

} // namespace

// In "ab cd", position 3 gives [3, 5). Position 2 is the blank, so the search steps back to the b
// and gives [0, 2). In an empty text, or between two separators, the result is the clamped
// position twice.
QPair<int, int> MemoWordAt(const QString& text, int position, const QString& separators)
{
    position = std::clamp(position, 0, int(text.size()));
    int start = position;
    if (!isWordChar(text, start, separators))
        --start; // the word that ends here
    if (!isWordChar(text, start, separators))
        return {position, position};
    while (isWordChar(text, start - 1, separators))
        --start;
    int end = start;
    while (isWordChar(text, end, separators))
        ++end;
    return {start, end};
}

// In "ab, cd", position 0 first passes the word to 2 and then the separators to 4. From 4 it runs
// to the end, 6.
int MemoNextWordStart(const QString& text, int position, const QString& separators)
{
    int at = std::clamp(position, 0, int(text.size()));
    while (isWordChar(text, at, separators))
        ++at;
    // The size check is needed here because isWordChar is false past the end too, and its negation
    // alone would never stop.
    while (at < text.size() && !isWordChar(text, at, separators))
        ++at;
    return at;
}

// Works in the opposite order, separators first. In "ab, cd", position 5 goes to 4, the start of
// its own word, and position 4 goes to 0.
int MemoPreviousWordStart(const QString& text, int position, const QString& separators)
{
    int at = std::clamp(position, 0, int(text.size()));
    while (at > 0 && !isWordChar(text, at - 1, separators))
        --at;
    while (isWordChar(text, at - 1, separators))
        --at;
    return at;
}

namespace {

// The word commands of a styled memo, on the memo (keys) and on its
// viewport (double click).
class MemoWordCommands : public QObject
{
public:
    // StyleMemo looks for this name to see whether a memo already has its filter.
    static constexpr const char* Name = "qvMemoWordCommands";

    // As a child of the memo the filter lives exactly as long as the memo needs it. Two
    // installations are necessary because a scroll area receives mouse events on its viewport and
    // key events on itself.
    explicit MemoWordCommands(QPlainTextEdit* memo) : QObject(memo), memo(memo)
    {
        setObjectName(QLatin1String(Name));
        memo->installEventFilter(this);
        memo->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Read anew for each event, so a changed property works at once and an empty one gives the
        // memo back its built-in word handling.
        const QString separators = memo->property("WordSeparators").toString();
        if (separators.isEmpty())
            return false;
        if (watched == memo->viewport() && event->type() == QEvent::MouseButtonDblClick) {
            auto* click = static_cast<QMouseEvent*>(event);
            if (click->button() != Qt::LeftButton)
                return false;
            // The click position is relative to the viewport, which is what cursorForPosition
            // expects.
            QTextCursor cursor = memo->cursorForPosition(click->position().toPoint());
            // Each line break is one character in the plain text, so cursor positions serve
            // directly as indexes into it.
            const auto [start, end] = MemoWordAt(memo->toPlainText(), cursor.position(), separators);
            if (start == end)
                return false;
            cursor.setPosition(start);
            // The anchor stays at the start and the cursor ends up behind the word, so a later
            // Shift+Right extends the selection at its end.
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            memo->setTextCursor(cursor);
            // Consuming the event keeps the memo from making its own word selection over this one.
            return true;
        }
        if (watched == memo && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Some platforms set the keypad flag for the arrow keys, which would make the exact
            // comparison below fail.
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            // Only Ctrl, or Ctrl with Shift, is handled. Any further modifier, such as Alt, leaves
            // the key to the memo.
            if ((key->key() != Qt::Key_Left && key->key() != Qt::Key_Right) ||
                (modifiers != Qt::ControlModifier && modifiers != (Qt::ControlModifier | Qt::ShiftModifier)))
                return false;
            QTextCursor cursor = memo->textCursor();
            const QString text = memo->toPlainText();
            const int target = key->key() == Qt::Key_Right
                                   ? MemoNextWordStart(text, cursor.position(), separators)
                                   : MemoPreviousWordStart(text, cursor.position(), separators);
            // With Shift the anchor stays put, so repeated presses grow or shrink the same
            // selection; without it the selection is dropped.
            cursor.setPosition(target, (modifiers & Qt::ShiftModifier) ? QTextCursor::KeepAnchor
                                                                        : QTextCursor::MoveAnchor);
            memo->setTextCursor(cursor);
            return true;
        }
        return false;
    }

private:
    QPlainTextEdit* memo;
};

} // namespace

// ---------------------------------------------------------------------------
// TqvFormStyler
// ---------------------------------------------------------------------------

TqvFormStyler::TqvFormStyler(QWidget* form) : QObject(form)
{
    setObjectName(QStringLiteral("qvFormStyler1"));
}

void TqvFormStyler::Loaded()
{
    // A form embedded in another widget is not a window and is skipped here; ApplyStyles on the
    // enclosing window reaches its controls, since it searches all levels.
    if (auto* form = qobject_cast<QWidget*>(parent()); form && form->isWindow())
        ApplyStyles(form);
}

void TqvFormStyler::ApplyStyles(QWidget* form)
{
    if (!form)
        return;
    // The order of the tests decides: the first matching type takes the control, even if its
    // branch then does nothing. A page book thus ends in the first branch. The buttons of a dialog
    // button box are visited on their own as well and can also pass through StyleButton.
    for (QWidget* control : form->findChildren<QWidget*>()) {
        if (auto* pages = qobject_cast<QTabWidget*>(control)) {
            if (!qobject_cast<TQVPageBook*>(pages))
                StylePageControl(pages);
        } else if (auto* tabs = qobject_cast<QTabBar*>(control)) {
            // A tab bar directly inside a tab widget belongs to that widget: StylePageControl
            // handles it, or it is left alone with its page book.
            if (!qobject_cast<QTabWidget*>(tabs->parentWidget()))
                StyleTabControl(tabs);
        } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
            StyleGroupBox(box);
        } else if (auto* buttons = qobject_cast<QDialogButtonBox*>(control)) {
            StyleDialogButtons(buttons);
        } else if (auto* groupBar = qobject_cast<TRzGroupBar*>(control)) {
            // The bar itself keeps its look; what the group controller
            // (the Qt counterpart is the bar's TRzGroupLook) gives its
            // groups is restyled.
            StyleGroupController(groupBar);
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            // The own bitmap button is no button of the Raize pack.
            if (!qobject_cast<TQVBitBtn*>(button))
                StyleButton(button);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
            StyleMemo(memo);
        }
    }
}

void TqvFormStyler::StylePageControl(QTabWidget* pages)
{
    QTabBar* tabs = pages->tabBar();
    const TTabLook look = lookOf(pages, tabs, true);
    const TTabStyling style = TabStyleFor(look, ThemesOn, true);
    applyTabStyle(tabs, style, look.Bottom);
    RouteCtrlTabToPages(pages);
    if (style.Color != clNone) {
        // Covers the pages present now; a page added later keeps its own palette.
        for (int i = 0; i < pages->count(); ++i) {
            QWidget* page = pages->widget(i);
            QPalette palette = page->palette();
            // Changing a copy of the page's palette leaves its other colours as they were.
            palette.setColor(QPalette::Window, qvcolor::ToQColor(style.Color));
            page->setPalette(palette);
            // A plain widget does not paint its palette's window colour by itself, so without this
            // the new colour would not show.
            page->setAutoFillBackground(true);
        }
    }
}

void TqvFormStyler::StyleTabControl(QTabBar* tabs)
{
    const TTabLook look = lookOf(tabs, tabs, false);
    applyTabStyle(tabs, TabStyleFor(look, ThemesOn, false), look.Bottom);
}

void TqvFormStyler::StyleGroupBox(QGroupBox* box)
{
    // The same test for a colour of its own as in lookOf; here it only chooses the shade of the
    // frame line.
    const bool colored = box->testAttribute(Qt::WA_SetPalette) &&
                         box->palette().color(QPalette::Window) != box->palette().color(QPalette::Button);
    box->setFlat(true);
    box->setAutoFillBackground(false);
    // Only the top border is drawn, as a line beside the caption. The title sits in the margin
    // above the contents, and sizes in em let that space grow with the font.
    box->setStyleSheet(
        QStringLiteral("QGroupBox { border: none; border-top: 1px solid %1; margin-top: 1.1em; "
                       "padding-top: 0.3em; } "
                       "QGroupBox::title { subcontrol-origin: margin; left: 2px; padding: 0 3px; "
                       "color: %2; }")
            .arg(cssColor(GroupBoxFrameColor(ThemesOn, colored)),
                 // The fixed caption colour, unless a dark theme would hide it.
                 qvcolor::LegibleOn(qvcolor::ToQColor(GroupBoxCaptionColor),
                                    box->palette().color(QPalette::Window))
                     .name()));
}

void TqvFormStyler::StyleDialogButtons(QDialogButtonBox* buttons)
{
    // The extra width is meant for styles that show icons on dialog buttons; with other styles the
    // buttons keep their size.
    if (!buttons->style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, buttons))
        return;
    for (auto standard : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel, QDialogButtonBox::Help}) {
        // A standard button the box does not contain comes back as null and is passed over.
        if (QPushButton* button = buttons->button(standard))
            button->setMinimumWidth(button->sizeHint().width() + ScaleToDpi(30));
    }
}

void TqvFormStyler::StyleGroupController(TRzGroupBar* groupBar)
{
    if (!groupBar)
        return;
    TRzGroupLook look;
    look.CaptionColorStart = TColor(0xFDF2EA);
    look.CaptionColorStop = clWhite;
    look.CaptionFontColor = TColor(0x643C28);
    look.CaptionHotColor = TColor(0xAA6644);
    look.Color = clWhite;
    look.DividerColor = TColor(0xAA6644);
    look.DividerVisible = true;
    // All groups present now receive the same look; a group added later does not.
    for (TRzGroup* group : groupBar->Groups()) {
        group->SetLook(look);
        // The caption font follows the bar's (keeping its weight).
        QFont font = groupBar->font();
        // The bar's font replaces family and size, while bold is carried over from each group's
        // own caption.
        font.setBold(group->CaptionFont().bold());
        group->SetCaptionFont(font);
    }
}

void TqvFormStyler::StyleButton(QPushButton* button)
{
    const QVariant themeAware = button->property("ThemeAware");
    // Only a property explicitly set to false leads to the flat look. An unset one is invalid and
    // counts as theme-aware.
    if (!themeAware.isValid() || themeAware.toBool())
        return;
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; padding: 3px 12px; } "
                                         "QPushButton:hover { border-color: %3; }")
                              .arg(cssColor(TColor(0xF8F8F8)), cssColor(TColor(0xB9A59B)),
                                   cssColor(TColor(0x149BF0))));
}

void TqvFormStyler::StyleMemo(QPlainTextEdit* memo)
{
    // Painting updates at once; the separators are the memo's word breaks
    // for the code that moves or selects by words.
    memo->setProperty("WordSeparators", MemoWordSeparators());
    // The check lets a form be styled repeatedly without stacking filters on the memo. Direct
    // children suffice because the filter is created with the memo as its parent.
    if (!memo->findChild<QObject*>(QLatin1String(MemoWordCommands::Name), Qt::FindDirectChildrenOnly))
        new MemoWordCommands(memo);
}
