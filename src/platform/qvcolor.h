#pragma once
// Colour values as the stored files and settings keep them: a 32-bit value
// in $00BBGGRR order, or a system colour as $FF0000nn (nn the index of a
// desktop colour). QColor is used only at the painting edge.
#include <QColor>
#include <QString>

class QPalette;

using TColor = qint32;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours.
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;

namespace qvcolor {

inline bool IsSystemColor(TColor c) { return (static_cast<quint32>(c) & 0xFF000000u) == 0xFF000000u; }

// The RGB colour of a value; system colours come from the application
// palette, clNone and clDefault give an invalid QColor.
QColor ToQColor(TColor c);
// The $00BBGGRR value of an RGB colour (alpha is dropped).
TColor FromQColor(const QColor& c);
// A system colour resolved to its fixed RGB value as data code sees it
// (clWindowText is black, clWindow white), so stored files never depend on
// the desktop theme. Other colours are returned unchanged.
TColor ResolveForData(TColor c);

// "RRGGBB" text of a colour and back (the settings form); an unreadable text
// gives the default.
QString ToHexRGB(TColor c);
TColor FromHexRGB(const QString& text, TColor defaultColor);

// Gives a text view a fixed background colour (the Base role). When the
// palette's text colour would not stand out against it, as the light text
// of a dark desktop theme on a light note background, the text colour
// becomes black or white, whichever does.
void SetBaseKeepingTextLegible(QPalette& palette, const QColor& base);
// A fixed text colour where it stands out against the background; else
// black or white, whichever does (a dark blue caption on the dark window
// of a dark desktop theme becomes white).
QColor LegibleOn(const QColor& text, const QColor& background);

} // namespace qvcolor
