#pragma once
// A font as the settings and the style commands keep it: name, size and
// style of a QFont, plus the text colour that belongs to it. QFont itself
// carries no colour, so settings that store a font with its colour use this
// type; everywhere a QFont is wanted it can be passed as one.
#include <QFont>

#include "qvcolor.h"

class TFont : public QFont
{
public:
    TFont() = default;
    // A QFont takes the given colour (black unless told otherwise), so that
    // assigning a plain QFont resets the colour as well.
    TFont(const QFont& font, TColor color = clBlack) : QFont(font), Color(color) {}

    TColor Color = clBlack;

    bool operator==(const TFont& other) const
    {
        return QFont::operator==(other) && Color == other.Color;
    }
    bool operator!=(const TFont& other) const { return !(*this == other); }
};
