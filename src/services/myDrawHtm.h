#pragma once
// DrawHtml: lays out, measures, draws and hit-tests a caption written in the
// small HTML subset of the program's own controls:
//   <a href="...">  link (blue, underlined)      <b> <i> <u>  styles
//   <br>            line break (also </br>, <br/>, <br />)
//   <font color="RRGGBB" size="points" face="name">
//   <background color="RRGGBB">   text drawn on that colour
// Unknown tags and attributes are ignored; tags are expected to nest
// properly (a closing tag always restores the state saved by the newest
// opening tag). Character references are decoded in each word. Carriage
// returns and line feeds in the text are removed; a text that does not start
// with "<" is shown in the UI font.
//
// Text that comes from outside (note names, file names, user input) must go
// through EscapeMarkup where it is inserted into a caption, so it is never
// taken as markup. Each word is decoded twice, so a named or numeric
// reference written in such text itself (such as "&copy;") still shows as
// its character; "<", ">" and "&amp;" show as written.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

struct TMyDrawHtmlInfo
{
    // The target of the link under the mouse point (measure mode only).
    QString Href;
    // The greatest x reached by the end of a word, in canvas coordinates (it
    // includes the rectangle's left edge and the margin).
    int Width = 0;
    // The height of the laid-out text from the rectangle's top: the top
    // margin, every finished line, one line of the final font and a bottom
    // margin of at least 4 pixels.
    int Height = 0;
};

// Canvas is the painter's current state: its font, its pen colour (the text
// colour) and its brush colour (the "background" colour) are where the text
// starts from, and they are changed by the text as it goes (unbalanced
// opening tags leave their font on the painter; the brush ends solid).
//
// Rect: Left, Top and Right are used; text that is taller runs on below
// Bottom (nothing is clipped). WordWrap breaks before a word that would
// cross Right - Margin; without it only <br> breaks. MousePoint is relative
// to the rectangle's top-left corner. Margin is the inner distance on the
// left and at the top, kept free on the right when wrapping. Draw false only
// measures and finds the link under MousePoint.
void DrawHtml(QPainter& Canvas, const QRect& Rect, const QString& Text, bool WordWrap, const QPoint& MousePoint,
              int Margin, bool Draw, TMyDrawHtmlInfo& Info);

// Measure mode on a scratch canvas of the screen's resolution, starting from
// font. For sizing controls and for hit tests outside a paint event.
TMyDrawHtmlInfo MeasureHtml(const QFont& font, const QRect& rect, const QString& text, bool wordWrap,
                            const QPoint& mousePoint = QPoint(0, 0), int margin = 0);

// The text with "&", "<" and ">" written as character references, and the
// control characters that the task dialog uses as style switches (codes 1,
// 2, 3 and 21) removed, so that it shows as it stands in a task-dialog text
// and is never taken as markup in a DrawHtml caption (see above for the
// references a caption still decodes).
QString EscapeMarkup(const QString& text);

// Text from outside (a note's name, a path, a to-do's subject) for a tool
// tip, which Qt takes as HTML when its first line looks like markup: such
// text comes back escaped inside a paragraph that keeps its blanks and line
// breaks, so it shows as it stands and nothing it names (a picture, a file)
// is read; other text comes back unchanged.
QString PlainToolTip(const QString& text);

// The tag and attribute codes of the subset (names compared ignoring case):
// a 1, b 2, br 3, font 4, i 5, u 6, background 7, other 0; color 1, name 2,
// href 3, size 4, face 5, other 0.
int HtmlTagCode(const QString& name);
int HtmlAttributeCode(const QString& name);
