#pragma once
// TQVEdit: a one-line edit that keeps the buttons beside it (a "..." browse
// button, typically) at its own height and in a row to its right, 3 pixels
// apart, re-computed at every paint.
#include <QLineEdit>

#include "QVLabel.h"

// Fits one next control of an edit to the edit's height: a push button gets
// the edit's height and, when its caption is "..." or blank, as much width;
// a TQVBitBtn at least ScaleToDpi(5) + the height of its images, and a
// square one its own new height as width; a tool button (menu button) as
// the bitmap button, a square one the edit's height as width. Others are
// left alone.
void FitEditButton(QWidget* control, int editHeight);
// FitEditButton for next controls 1 to 3, then the row of all nine from the
// edit's box: Left := previous right + ScaleToDpi(3), each centred on the one
// before.
void LayoutEditRow(const QWidget* edit, const TNextControls& controls);

class TQVEdit : public QLineEdit, public TNextControlHolder
{
    Q_OBJECT
public:
    explicit TQVEdit(QWidget* parent = nullptr);

    // The first next control also repaints the edit (its row moves).
    void SetMyNextControl(int n, QWidget* control);

protected:
    void paintEvent(QPaintEvent* event) override;
};
