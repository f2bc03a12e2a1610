#pragma once
// Drawing helpers of the calendar controls: colour mixing, gradients, the
// tinted cell backgrounds, the entry's show-as bar, scroll arrows, the
// marker for more entries, the glow of the hot entry, entry icons, the drop
// shadow and the edges of the bands. All draw with a QPainter into a
// rectangle whose Right and Bottom lie outside it (TSPRect).
//
// The small pictures ("SPGLOW", "SPOUTOFOFFICE", "SPMORELTR", "SPMORERTL"
// and the four "SPBAR..." scroll arrows) are PNG files of resources/planner,
// built into the program as Qt resources.
#include "SPPlannerLayout.h"

#include "qvcolor.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QTimer>

class QPainter;
class QWidget;
class TSPPlanIcons;

// The caption printed above the active calendar view; the main window sets
// it before printing or previewing.
extern QString PrintTitle;

// Repaints a view when the day changes while it is on the screen, so that
// its mark of today moves on to the new day: looked at just after each
// midnight and at least once a minute (a timer does not count the time
// the computer sleeps).
// How long to wait before looking at the day again: just after the next
// midnight, and at most a minute (a timer does not count a sleep).
int SPMsToNextDayLook();

class SPTodayWatch
{
public:
    explicit SPTodayWatch(QWidget* view);

private:
    QWidget* FView;
    QTimer FTimer;
    TDateTime FToday = 0;
    void Check();
    void Arm();
};

// The images drawn beside entries and column headers (the source's Images).
// Its owner emits Changed when the images change and tells the source
// (TSPCustomSource::ImagesChange).
class TSPImageList : public QObject
{
    Q_OBJECT
public:
    explicit TSPImageList(QSize imageSize, QObject* parent = nullptr);

    int Count() const { return static_cast<int>(FImages.size()); }
    int Width() const { return FSize.width(); }
    int Height() const { return FSize.height(); }
    QSize ImageSize() const { return FSize; }
    // Appends an image (scaled to the image size when it differs).
    int Add(const QPixmap& image);
    void Clear();
    const QPixmap& Image(int index) const { return FImages.at(index); }
    // Draws image index with its top-left corner at (x, y), cut to clip
    // when clip is not empty.
    void Draw(QPainter& canvas, int x, int y, int index, const TSPRect& clip = TSPRect()) const;

signals:
    void Changed();

private:
    QSize FSize;
    QList<QPixmap> FImages;
};

// The image list of a source's Images, or nullptr when it has none.
const TSPImageList* SPImageListOf(const QObject* images);

// ---- Colours ----------------------------------------------------------------

// The RGB value ($00BBGGRR) of a colour; system colours resolved through
// the palette, clNone as white.
TColor SPColorToRGB(TColor color);
QColor SPQColor(TColor color);

// Per channel the average of two colours, each halved first (so white and
// silver give $DFDFDF, black and white $7F7F7F).
TColor BlendColors(TColor c1, TColor c2);

// The start of a one-line text that a line width pixels wide can show. Qt
// lays a text out whole before it clips it, so a subject of thousands of
// characters would cost that at every paint for the few that are seen. No
// character is narrower than half a pixel (marks and joiners that take no
// room of their own come with the letters they belong to); the cut falls
// between two characters as seen.
QString SPTextForWidth(const QString& text, int width);
// The same for a box of lines lineHeight pixels high that wraps its text
// (no line shows more than a one-line text of its width, and every line
// break starts a line): the start that the box can show.
QString SPTextForBox(const QString& text, int width, int height, int lineHeight);

// ---- Fills ------------------------------------------------------------------

// A two-colour gradient: fromColor at the left (or top), toColor at the
// right (or bottom).
void GradientFill(QPainter& canvas, const TSPRect& rect, TColor fromColor, TColor toColor, bool horizontal);

// The colour mixed with white, three parts white to one (seven to one when
// lighter). The painter's brush and font are kept.
void DrawLightCell(QPainter& canvas, const TSPRect& rect, TColor color, bool lighter);
// The colour DrawLightCell fills with.
QColor LightCellColor(TColor color, bool lighter);
// The desktop's window text colour where it stands out against a
// background, else black or white: the light text of a dark desktop theme
// is unreadable on the light day cells and entry bars.
QColor SPTextColorOn(const QColor& background);
// The colour mixed three to one with white, when darker once more with the
// colour, then with silver. The painter's brush and font are kept.
void DrawGreyCell(QPainter& canvas, const TSPRect& rect, TColor color, bool darker);

// The show-as bar: white for kind 0, the out-of-office pattern for kind 1,
// purple for kind 3, blue for every other kind.
void DrawKindBar(QPainter& canvas, const TSPRect& rect, int kind);

// ---- Pictures ---------------------------------------------------------------

// A built-in picture by its resource name ("SPGLOW", ...); a null image for
// an unknown name.
QImage SPBitmap(const QString& name);

// Scroll arrows in a 20-pixel strip at the left (leftSide) or right side of
// rect: up at the strip's top, down with its top 8 pixels above the bottom.
void DrawScrollArrows(QPainter& canvas, const TSPRect& rect, bool up, bool down, bool leftSide);
// The glow stretched over the bottom of rect, when rect is at least as high
// as the picture.
void DrawGlow(QPainter& canvas, const TSPRect& rect);
// The marker for more entries than fit, pointing the reading direction of
// target.
QImage GetMoreBitmap(const QWidget* target);

// Icons of an entry in columns down from rect's top at its left edge (right
// edge when rightAligned); rect then starts after the drawn icons (ends
// before them when rightAligned).
void DrawItemIcons(QPainter& canvas, TSPRect& rect, const TSPImageList* images, const TSPPlanIcons* icons,
                   bool rightAligned);

// A soft 4-pixel shadow right of and below rect.
void DrawShadow(QPainter& canvas, const TSPRect& rect);

// ---- Edges ------------------------------------------------------------------

enum TSPEdge { edRaisedInner, edSunkenOuter, edEtched };
enum TSPEdgeSide { esLeft = 0x1, esTop = 0x2, esRight = 0x4, esBottom = 0x8 };

// A 3D edge along the given sides of rect, in the button colours.
void SPDrawEdge(QPainter& canvas, const TSPRect& rect, TSPEdge edge, int sides);

// A rectangle filled with the painter's brush and outlined with its pen,
// the outline inside rect.
void SPCanvasRectangle(QPainter& canvas, const TSPRect& rect);
