#pragma once
// A colour palette for drop-down menus: a grid of standard colours, a row of
// the colours picked last, and a button that opens the colour dialog for any
// other colour. It reports a colour only when the user picks one; showing a
// colour (SetColor) reports nothing.
//
// TQVColorPalette::AddToMenu puts a palette into a menu (as a widget
// action), so a toolbar button with that menu becomes a colour drop-down.
#include <QList>
#include <QWidget>

#include "qvcolor.h"

class QGridLayout;
class QMenu;
class QPushButton;
class QToolButton;
class QWidgetAction;

class TQVColorPalette : public QWidget
{
    Q_OBJECT
public:
    explicit TQVColorPalette(QWidget* parent = nullptr);

    // The colour shown as chosen (clNone when none is).
    TColor Color() const { return color_; }
    void SetColor(TColor color);

    // The colours picked last, the newest first, at most MaxRecentColors.
    const QList<TColor>& RecentColors() const { return recent_; }
    static constexpr int MaxRecentColors = 8;
    static const QList<TColor>& StandardColors();

    // The caption of the button that opens the colour dialog.
    void SetMoreColorsText(const QString& text);

    // What a click on a swatch does: the colour becomes the chosen one and
    // the newest recent colour, and colorChanged is sent.
    void PickColor(TColor color);

    // Adds the palette to the menu; picking a colour closes the menu.
    static QWidgetAction* AddToMenu(QMenu* menu, TQVColorPalette* palette);

    // A square swatch picture of the colour (a white box crossed out for
    // clNone), for buttons and menu items.
    static QIcon SwatchIcon(TColor color, int size = 16);
    // The picture of a colour drop-down: the command's picture with a bar
    // of the colour below it (the swatch alone when there is no picture).
    static QIcon ColorBarIcon(const QIcon& picture, TColor color, int size = 16);

signals:
    void colorChanged(TColor color);
    // Sent after a pick, for the menu that holds the palette to close.
    void picked();

private:
    QToolButton* swatch(TColor color);
    void rebuildRecent();
    void chooseOther();
    void markChosen();

    TColor color_ = clNone;
    QList<TColor> recent_;
    QGridLayout* standardGrid_ = nullptr;
    QGridLayout* recentGrid_ = nullptr;
    QList<QToolButton*> recentButtons_;
    QPushButton* more_ = nullptr;
};
