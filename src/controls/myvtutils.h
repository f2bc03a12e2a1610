#pragma once
// Colour and DPI arithmetic for the painting of tree headers.
#include <QRect>
#include <QString>

#include "qvcolor.h"

class QPainter;

// Percent 0 gives the colour unchanged (a system colour stays one);
// otherwise each channel c of the RGB colour becomes ceil(c + (255 - c) ×
// Percent / 100) for Percent > 0 (lighter) and trunc(c + c × Percent / 100)
// for Percent < 0 (darker).
TColor AdjustColorByPercent(TColor Color, qint8 Percent);
// The main form's DPI when there is one, else the screen's, else 96.
int CurrentPixelsPerInch();
// Value × CurrentPixelsPerInch div 96; Value unchanged without a screen.
int ScaleByCurrentDpi(int Value);
// Each channel Color2 × Fraction + (1 - Fraction) × Color1, rounded;
// system colours are resolved first.
TColor BlendColors(TColor Color1, TColor Color2, double Fraction);
// One horizontal line per row of Rect, blended from Color1 at the top
// towards Color2; nothing for a rectangle without height.
void FillVerticalGradient(QPainter& Canvas, const QRect& Rect, TColor Color1, TColor Color2);

// No screen shows more of one line than this many characters.
constexpr qsizetype MaxShownCellText = 4096;
// The part of a cell text a list draws: the whole of a text up to
// MaxShownCellText characters, else its start, cut back to the end of the
// last whole character (never inside a surrogate pair, never between a
// letter and its marks). Laying out a pasted document at every paint froze
// the lists; the cell itself keeps its whole text.
QString ShownCellText(const QString& Text);
// The same cut at another length: the whole text up to MaxChars characters,
// else its start, ending on the last whole character.
QString TextStartOfWholeLetters(const QString& Text, qsizetype MaxChars);
