#include "QVComboBox.h"

TQVComboBox::TQVComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, &TQVComboBox::select);
}

void TQVComboBox::showPopup()
{
    QComboBox::showPopup();
    if (isEditable())
        return;
    FDroppedDown = true;
    FRememberedIndex = -1;
}

void TQVComboBox::select(int index)
{
    if (isEditable())
        return;
    // Qt may report the pick after it closed the list; it is kept either way.
    FRememberedIndex = index;
    if (currentIndex() != index)
        setCurrentIndex(index);
}

void TQVComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (isEditable())
        return;
    FDroppedDown = false;
    if (FRememberedIndex != -1 && currentIndex() != FRememberedIndex)
        setCurrentIndex(FRememberedIndex);
}
