#pragma once
// TQVBitBtn: a push button that takes its glyph from an image list, can
// show a drop-down arrow and open its popup menu on click, can mark itself
// checked with a coloured frame, size itself to its caption and line up a
// row of next controls to its right.
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "QVLabel.h"

class TQVImageList;

class TQVBitBtn : public QPushButton, public TNextControlHolder
{
    Q_OBJECT
public:
    explicit TQVBitBtn(QWidget* parent = nullptr);
    explicit TQVBitBtn(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);

    TQVImageList* Images() const { return FImages; }
    // Follows the new list; nullptr also sets ImageIndex to -1.
    void SetImages(TQVImageList* images);
    int ImageIndex() const { return FImageIndex; }
    // A new index empties the button's own icon at the next paint; the
    // glyph of the list is drawn instead.
    void SetImageIndex(int index);

    bool myShowDropDown() const { return FShowDropDown; }
    void SetmyShowDropDown(bool value);
    bool myPopupOnClick() const { return FPopupOnClick; }
    void SetmyPopupOnClick(bool value);
    bool myAutoSize() const { return FAutoSize; }
    void SetmyAutoSize(bool value);
    bool myChecked() const { return FChecked; }
    void SetmyChecked(bool value);
    bool myLeftAlign() const { return FLeftAlign; }
    void SetmyLeftAlign(bool value);
    bool myPopupOnRight() const { return FPopupOnRight; }
    void SetmyPopupOnRight(bool value);

    QMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu* menu);

    // A click from code: the click handlers, then the popup menu.
    void Click();
    // Where the popup menu opens, in the button's coordinates.
    QPoint PopupPoint() const;
    // Where the glyph goes (x, y) for the current caption and size.
    QPoint GlyphPosition() const;
    // The automatic width for the current caption, glyph and arrow.
    int AutoWidth() const;

signals:
    // The popup menu was opened at this global point.
    void PopupShown(const QPoint& globalPoint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void afterClick();
    void drawImageGlyph(QPainter& painter);
    void drawDropDownArrow(QPainter& painter);
    int imageWidth() const;
    int imageHeight() const;
    bool showsImage() const;

    QPointer<TQVImageList> FImages;
    int FImageIndex = -1;
    bool FClearNativeGlyph = false;
    bool FShowDropDown = false;
    bool FPopupOnClick = false;
    bool FAutoSize = false;
    bool FChecked = false;
    bool FLeftAlign = false;
    bool FPopupOnRight = false;
    QPointer<QMenu> FPopupMenu;
    bool FClicked = false;
};
