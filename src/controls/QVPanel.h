#pragma once
// TQVPanel: a plain panel without bevels whose painting can add an upper
// line, a fading separator line, a header band with a caption, and one of
// nineteen colour themes with frame lines. Button bars of dialogs use it
// with the upper line.
#include <QFrame>
#include <QString>

#include "qvcolor.h"

class QPainter;

// F8F8F8 (RRGGBB), the face colour of themed surfaces.
TColor GetThemedFaceColor();

// Per channel b × t + a × (1 − t), rounded to the nearest integer (ties to
// even); system colours are resolved first.
TColor MixColors(TColor a, TColor b, double t);
// A vertical line per x from Left to Right - 1 in MixColors(start, end, t),
// t = (x − Left) / (Right − Left), or its cube when not linear.
void DrawHorizontalGradient(QPainter& painter, const QRect& rect, TColor start, TColor end, bool linear);
// A horizontal line per y from Top to Bottom - 1, top colour to bottom.
void DrawVerticalGradient(QPainter& painter, const QRect& rect, TColor top, TColor bottom);

enum TQVPanelTheme {
    ptNone,
    ptWizard,
    ptWizard2,
    ptWizardHeader,
    ptWizardHeader2,
    ptHeader,
    ptHeaderXP,
    ptGroupBox,
    ptGroupBoxXP,
    ptBlue,
    ptBlue2010,
    ptSilver,
    ptSpTbx,
    ptPixiBack,
    ptPixi,
    ptXPTabsheet,
    ptRaizeGroupbox,
    ptInfo,
    ptWindows
};

// The colours of a theme (RRGGBB values resolved to TColor).
struct TQVPanelThemeColors
{
    TColor bandTop;
    TColor bandBottom;
    bool bandCubicLeftToRight; // ptRaizeGroupbox: a horizontal cubic gradient
    bool hasHeaderLine;
    bool headerFrame; // the group-box frame with a gap for the caption
    TColor headerLine;
    TColor caption;
    bool captionBold;
    bool changesColor; // ptNone keeps the panel's colour
    TColor panelColor;
    TColor lineColor;
};
TQVPanelThemeColors QVPanelThemeColors(TQVPanelTheme theme);

class TQVPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TQVPanel(QWidget* parent = nullptr);

    bool MyLineUpper() const { return FLineUpper; }
    void SetMyLineUpper(bool value);
    bool MyLineSeparator() const { return FLineSeparator; }
    void SetMyLineSeparator(bool value);
    TColor MyColorSeparator() const { return FColorSeparator; }
    void SetMyColorSeparator(TColor value);
    TQVPanelTheme MyTheme() const { return FTheme; }
    void SetMyTheme(TQVPanelTheme value);
    bool MyThemeLineUpper() const { return FThemeLineUpper; }
    void SetMyThemeLineUpper(bool value);
    bool MyThemeLineLeft() const { return FThemeLineLeft; }
    void SetMyThemeLineLeft(bool value);
    bool MyThemeLineRight() const { return FThemeLineRight; }
    void SetMyThemeLineRight(bool value);
    bool MyThemeLineBottom() const { return FThemeLineBottom; }
    void SetMyThemeLineBottom(bool value);
    QString MyHeaderCaption() const { return FHeaderCaption; }
    void SetMyHeaderCaption(const QString& value);
    int MyHeaderIncFontSize() const { return FHeaderIncFontSize; }
    void SetMyHeaderIncFontSize(int value);
    // Left offset of the header text at 96 DPI.
    int MyHeaderCaptionLeft() const { return FHeaderCaptionLeft; }
    void SetMyHeaderCaptionLeft(int value);
    // Height of the header band at 96 DPI; a stored 0 reads as 28, values
    // below 16 or above 200 are stored as 28.
    int MyHeaderHeight();
    void SetMyHeaderHeight(int value);
    int MyHeaderFontSize() const { return FHeaderFontSize; }
    void SetMyHeaderFontSize(int value);

    // The header band's height in pixels as the last paint used it.
    int HeaderBandHeight() const { return FPaintedHeaderHeight; }
    // The height a band needs for one line of the header text in the header
    // font, as the themes that measure their band give it (a panel that
    // holds only the header band is made at least this high).
    int HeaderTextBandHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont headerFont(const TQVPanelThemeColors& colors) const;
    void applyThemeColor();

    bool FLineUpper = false;
    bool FLineSeparator = false;
    TColor FColorSeparator = 0xAA6644; // RRGGBB 4466AA
    TQVPanelTheme FTheme = ptNone;
    bool FThemeLineUpper = false;
    bool FThemeLineLeft = false;
    bool FThemeLineRight = false;
    bool FThemeLineBottom = false;
    QString FHeaderCaption;
    int FHeaderIncFontSize = 0;
    int FHeaderCaptionLeft = 8;
    int FHeaderHeight = 28;
    int FHeaderFontSize = 0;
    int FPaintedHeaderHeight = 0;
};
