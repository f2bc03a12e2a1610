#pragma once
// TqvFormStyler: gives a form the system's look. Placed once on a form (it
// is a child object of the form); Loaded() restyles the form's page
// controls, tab bars, group boxes, dialog button bars, flat buttons and
// plain-text memos with fixed colours and options.
//
// The widgets' look is reached through style sheets and palettes; the
// rules themselves are plain functions over a small description of the
// control, so they can be checked without a display.
//
// Dynamic properties the forms may set on a control before Loaded():
//  - QTabWidget / QTabBar: "TabHeight" (int, 96-DPI pixels), "TabStyle"
//    ("SquareCorners" or "CutCorner", the default), "HotTrackStyle" ("Tab",
//    the default, or "TabBar");
//  - QPushButton: "ThemeAware" (bool, default true): a button that is not
//    theme-aware gets the flat look.
#include <QObject>
#include <QPair>
#include <QString>

#include "qvcolor.h"

class QDialogButtonBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class TRzGroupBar;
class QWidget;

// The description of a page or tab control the rules look at.
struct TTabLook
{
    int TabHeight = 0;        // 96-DPI pixels; 0 keeps the style's height
    bool Bottom = false;      // tabs along the bottom edge
    bool Square = false;      // square corners (else cut corners)
    bool Colored = false;     // the control has a colour of its own
    bool HotTrackTab = true;  // hot tracking paints the whole tab
    TColor Color = clBtnFace; // the control's colour
};

// What the rules set; clNone (or 0 for the height) leaves a value alone.
struct TTabStyling
{
    int TabHeight = 0;
    bool Square = false;
    bool HotTrackTab = true;
    // Hot tracking uses HotTrackColor (else the tab's own colour).
    bool HotTrackFromColorProperty = false;
    TColor Color = clNone;
    TColor FlatColor = clNone;
    TColor Shadow = clNone;
    TColor Unselected = clNone;
    TColor HotTrackColor = clNone;
    TColor HighlightBar = clNone;
};

// The rules for a page control (pageControl true: the page colour follows
// the control, tab heights are scaled) or a plain tab bar, with or without
// visual themes.
TTabStyling TabStyleFor(const TTabLook& look, bool themes, bool pageControl);

// The group box's frame colour: with themes C0C0C0 (RRGGBB) when the box
// has a colour of its own, else B8B8B8; without themes the button shadow.
TColor GroupBoxFrameColor(bool themes, bool colored);
// The caption colour of group boxes (3E5C9B as RRGGBB).
inline constexpr TColor GroupBoxCaptionColor = TColor(0x9B5C3E);
// The word separators the styler gives plain-text memos (27 characters):
// TAB, LF, CR, blank, the double quote and $%&'()*+,-./:;<=>[\]{}.
QString MemoWordSeparators();

// Words of a memo: runs of characters that are no separators. The word at
// position (the one it lies in, else the one that ends there) as
// [start, end); start == end when there is none.
QPair<int, int> MemoWordAt(const QString& text, int position, const QString& separators);
// Where Ctrl+Right and Ctrl+Left go: the start of the next word, the start
// of the word before (the text's end and start when there is none).
int MemoNextWordStart(const QString& text, int position, const QString& separators);
int MemoPreviousWordStart(const QString& text, int position, const QString& separators);

class TqvFormStyler : public QObject
{
    Q_OBJECT
public:
    explicit TqvFormStyler(QWidget* form);

    // Restyles the owner form (run by the form once its controls exist).
    void Loaded();

    // Restyles the controls of a form, each by the first rule that fits:
    // page controls (not page books), tab bars outside page controls,
    // group boxes, dialog button bars, buttons that are not theme-aware,
    // plain-text memos. Group bars keep their own look.
    static void ApplyStyles(QWidget* form);

    static void StylePageControl(QTabWidget* pages);
    static void StyleTabControl(QTabBar* tabs);
    static void StyleGroupBox(QGroupBox* box);
    static void StyleDialogButtons(QDialogButtonBox* buttons);
    // The group controller of a group bar: the caption, colour and divider
    // look its groups share (TRzGroupLook).
    static void StyleGroupController(TRzGroupBar* groupBar);
    static void StyleButton(QPushButton* button);
    // The memo's word commands (double click, Ctrl+Left and Ctrl+Right, with
    // Shift to select) then break words at MemoWordSeparators.
    static void StyleMemo(QPlainTextEdit* memo);
};
