/*
 * Works out colours, DPI-scaled sizes and shortened texts for painting. Colours are resolved to
 * RGB, changed channel by channel and turned back into a TColor; the gradient asks for one blend
 * per row. Sizes are scaled from a base of 96 DPI, and long cell texts are cut without splitting a
 * character.
 */
#include "myvtutils.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextBoundaryFinder>

#include <cmath>

#include "mytool_forms.h"

namespace {

QColor resolved(TColor color)
{
    return qvcolor::ToQColor(color);
}

// With c = 100, 50 percent gives 177.5 and so 178, while -50 percent gives 50. The clamp matters
// beyond 100 percent either way, which a qint8 can hold.
int adjustChannel(int c, int percent)
{
    if (percent > 0)
        return qBound(0, int(std::ceil(c + (255 - c) * percent / 100.0)), 255);
    return qBound(0, int(std::trunc(c + c * percent / 100.0)), 255);
}

} // namespace

TColor AdjustColorByPercent(TColor Color, qint8 Percent)
{
    if (Percent == 0)
        return Color;
    const QColor rgb = resolved(Color);
    return qvcolor::FromQColor(QColor(adjustChannel(rgb.red(), Percent), adjustChannel(rgb.green(), Percent),
                                      adjustChannel(rgb.blue(), Percent)));
}

int CurrentPixelsPerInch()
{
    if (MainFormWidget() || QGuiApplication::primaryScreen())
        return GetScreenDpi();
    return 96;
}

int ScaleByCurrentDpi(int Value)
{
    if (!QGuiApplication::primaryScreen())
        return Value;
    // Multiplying before the integer division keeps the precision: 5 at 120 DPI is 600 / 96 = 6.
    return Value * CurrentPixelsPerInch() / 96;
}

TColor BlendColors(TColor Color1, TColor Color2, double Fraction)
{
    const QColor a = resolved(Color1);
    const QColor b = resolved(Color2);
    auto channel = [Fraction](int c1, int c2) { return int(std::lround(c2 * Fraction + (1 - Fraction) * c1)); };
    return qvcolor::FromQColor(
        QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue())));
}

void FillVerticalGradient(QPainter& Canvas, const QRect& Rect, TColor Color1, TColor Color2)
{
    const int height = Rect.bottom() + 1 - Rect.top();
    if (height <= 0)
        return;
    Canvas.save();
    for (int y = Rect.top(); y <= Rect.bottom(); ++y) {
        // Dividing by height, not height - 1, lets the last row stop short of Color2: four rows
        // take 0, 0.25, 0.5 and 0.75.
        Canvas.setPen(qvcolor::ToQColor(BlendColors(Color1, Color2, double(y - Rect.top()) / height)));
        Canvas.drawLine(Rect.left(), y, Rect.right(), y);
    }
    Canvas.restore();
}

QString ShownCellText(const QString& Text)
{
    return TextStartOfWholeLetters(Text, MaxShownCellText);
}

QString TextStartOfWholeLetters(const QString& Text, qsizetype MaxChars)
{
    if (Text.size() <= MaxChars)
        return Text;
    // Whether the cut falls between two characters depends on the ones before
    // it and the one after it only, so one more is enough to decide it.
    const QString start = Text.left(MaxChars + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, start);
    finder.setPosition(MaxChars);
    qsizetype cut = MaxChars;
    if (!finder.isAtBoundary()) {
        const qsizetype previous = finder.toPreviousBoundary();
        // With a letter at 2, its accent at 3 and MaxChars 3, the boundary before is 2, so both
        // are dropped. A boundary at 0 would leave an empty text, hence the other branch.
        if (previous > 0)
            cut = previous;
        else if (start.at(cut - 1).isHighSurrogate())
            --cut; // one letter with thousands of marks: cut among the marks
    }
    return start.left(cut);
}
