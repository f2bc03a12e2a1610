#pragma once
// TMySkinMgr: the colour scheme of a prepared form. PrepareForm creates one
// on every form (owned by it). At creation it colours the form's toolbars,
// their buttons and its splitters from the system colours and takes over the
// drawing of the form's menus (an icon bar, gradient selection, the system's
// menu font). Only widgets that exist at that moment are touched; nothing is
// re-applied later.
//
// InitMySkin() installs the controls layer's part of PrepareForm (the skin
// manager, the toolbar button style and the fonts of the own controls); the
// program calls it once after the services have started.
#include <QFontMetrics>
#include <QImage>
#include <QObject>
#include <QProxyStyle>
#include <QSize>
#include <QString>

#include "qvcolor.h"

class QMenu;
class QWidget;

// Installs the controls layer's step of PrepareForm. Once-only.
void InitMySkin();

// The colour functions of the scheme. System colours are first turned into
// their RGB value. Lighten and Darken convert to hue, saturation and
// lightness on a 0..255 scale, change the lightness by n (clamped to
// 0..255) and convert back; n = 0 only normalises the colour to RGB.
TColor LightenColor(TColor color, int n);
TColor DarkenColor(TColor color, int n);
// Per channel a × w/255 + b × (1 − w/255), rounded to the nearest integer.
TColor BlendColorsByWeight(TColor a, TColor b, int weight);

// A menu caption split at its first TAB: the caption before it, and the
// shortcut text (five blanks and the rest) after it; no TAB, no shortcut.
void SplitMenuCaption(const QString& text, QString& caption, QString& shortcutText);

// Where the text of a skinned menu item starts: past the icon bar (image
// width + ScaleToDpi(8), or ScaleToDpi(24) in a menu without images), plus
// ScaleToDpi(6).
int SkinMenuTextStart(bool menuHasImages, int imageWidth);

// The size of a skinned menu item. A separator is ScaleToDpi(7) high with
// the width the menu gives (givenWidth). Other items: image width + the text
// width of caption and shortcut + ScaleToDpi(20) wide, and never narrower
// than the text start + that text width + ScaleToDpi(12) (room for the
// shortcut's and the arrow's right margin); the height of "Yy" +
// ScaleToDpi(7) high, or image height + ScaleToDpi(7) when the menu has
// images and that is larger. Top-level items of a menu bar keep givenSize.
QSize MeasureSkinMenuItem(const QString& text, bool separator, bool topLevel, const QSize& givenSize,
                          bool menuHasImages, const QSize& imageSize, const QFontMetrics& menuFont);

// Greys a glyph onto its background: background holds the canvas area
// before the glyph was drawn, withGlyph the same area after. Where they
// differ, with p the glyph pixel, L := (R(p) × 29 + G(p) × 150 + B(p) × 76)
// shr 8 and f := L div 3 + 170, each colour byte c of the background pixel
// becomes (c × f) shr 8 and its fourth byte 0. The result is the shaded
// background (32-bit pixels).
QImage DrawDisabledGlyph(const QImage& background, const QImage& withGlyph);

// A view with a fixed background (the note tree) draws its branch arrows in
// its text colour, which stays legible on that background (the style draws
// them in the window text colour, which a dark desktop theme makes light).
// Its scroll bars keep the window colours.
void DrawBranchMarksInTextColor(QWidget* view);

enum class TRzGradientColorStyle { gcsSystem, gcsMSOffice, gcsCustom };

class TMySkinMgr : public QObject
{
    Q_OBJECT
public:
    // All work happens here; form owns the manager.
    explicit TMySkinMgr(QWidget* form);
    ~TMySkinMgr() override;

    TRzGradientColorStyle GradientColorStyle = TRzGradientColorStyle::gcsSystem;
    TColor SelectionColorStart = clBtnFace;
    TColor SelectionColorStop = clBtnShadow;
    TColor SelectionFrameColor = cl3DDkShadow;
    TColor IconBarColorStart = clWhite;
    TColor IconBarColorStop = clBtnFace;
    TColor MenuColor = clWindow;

    TColor MenuBarColor() const { return FMenuBarColor; }
    // The colours of the form's toolbars and splitters.
    TColor ToolbarGradientStart() const { return FToolbarStart; }
    TColor ToolbarGradientStop() const { return FToolbarStop; }
    TColor ToolButtonSelectionStart() const { return FButtonSelectionStart; }
    TColor ToolButtonSelectionStop() const { return FButtonSelectionStop; }
    TColor ToolButtonSelectionFrame() const { return FButtonSelectionFrame; }
    TColor SplitterColor() const { return FSplitterColor; }
    // The style the skinned menus draw with (null before any menu).
    QStyle* MenuStyle() const;

private:
    void ApplySkinScheme();
    void ApplySkinColors();

    QWidget* FForm;
    TColor FMenuBarColor = clMenu;
    TColor FToolbarStart = clBtnFace;
    TColor FToolbarStop = clBtnFace;
    TColor FButtonSelectionStart = clBtnFace;
    TColor FButtonSelectionStop = clBtnFace;
    TColor FButtonSelectionFrame = clHighlight;
    TColor FSplitterColor = clBtnFace;
    QProxyStyle* FMenuStyle = nullptr;
};

// The drawing of skinned menus and menu bars.
class TMySkinMenuStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit TMySkinMenuStyle(const TMySkinMgr* manager);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;

private:
    const TMySkinMgr* manager;
};
