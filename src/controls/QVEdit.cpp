/*
 * Sizes the controls beside a line edit and lines them up to its right. Each paint of the edit
 * runs LayoutEditRow, which fits the first three controls through FitEditButton and then places
 * the whole row, since centring needs the final heights.
 */
#include "QVEdit.h"

#include <QToolButton>

#include "QVButton.h"
#include "QVIconImage.h"
#include "mytool_forms.h"

namespace {

bool isSquareCaption(const QString& caption)
{
    // Only the exact "..." counts, but a caption of nothing but spaces does too, as on a button
    // with just an icon.
    return caption == QLatin1String("...") || caption.trimmed().isEmpty();
}

} // namespace

void FitEditButton(QWidget* control, int editHeight)
{
    if (auto* bitButton = qobject_cast<TQVBitBtn*>(control)) {
        // With ScaleToDpi(5) at 5, an edit 24 high and images 32 high give a height of 37, and a
        // square button becomes 37 by 37.
        int height = editHeight;
        if (bitButton->Images())
            height = qMax(height, ScaleToDpi(5) + bitButton->Images()->Height());
        const int width = isSquareCaption(bitButton->text()) ? height : bitButton->width();
        bitButton->resize(width, height);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        const int width = isSquareCaption(button->text()) ? editHeight : button->width();
        button->resize(width, editHeight);
    } else if (auto* menuButton = qobject_cast<QToolButton*>(control)) {
        int height = editHeight;
        if (!menuButton->icon().isNull())
            height = qMax(height, ScaleToDpi(5) + menuButton->iconSize().height());
        // Unlike the bitmap button, the width ignores the icon: the same numbers give 24 by 37.
        const int width = isSquareCaption(menuButton->text()) ? editHeight : menuButton->width();
        menuButton->resize(width, height);
    }
}

void LayoutEditRow(const QWidget* edit, const TNextControls& controls)
{
    for (size_t i = 0; i < 3; ++i) {
        if (controls[i])
            FitEditButton(controls[i].data(), edit->height());
    }
    int previousLeft = edit->x();
    int previousTop = edit->y();
    int previousWidth = edit->width();
    int previousHeight = edit->height();
    for (const QPointer<QWidget>& pointer : controls) {
        QWidget* control = pointer.data();
        // An empty slot or a destroyed control is skipped and the previous box stays, so the row
        // closes up without a gap.
        if (!control)
            continue;
        // Positions are relative to the parent, so the edit and its row must share one. An edit at
        // 10, 20 sized 100 by 24 puts a button 37 high at left 113 (gap 3) and top 20 + 12 - 18 =
        // 14.
        const int left = previousLeft + previousWidth + ScaleToDpi(3);
        const int top = previousTop + previousHeight / 2 - control->height() / 2;
        if (left != control->x() || top != control->y())
            control->move(left, top);
        previousLeft = control->x();
        previousTop = control->y();
        previousWidth = control->width();
        previousHeight = control->height();
    }
}

TQVEdit::TQVEdit(QWidget* parent) : QLineEdit(parent) {}

void TQVEdit::SetMyNextControl(int n, QWidget* control)
{
    // The qualified name is needed: this method hides the base's, and a plain call would call
    // itself without end.
    TNextControlHolder::SetMyNextControl(n, control);
    if (n == 1)
        update();
}

void TQVEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    LayoutEditRow(this, FNextControls);
}
