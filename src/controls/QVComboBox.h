#pragma once
// TQVComboBox: a combo box that, as a drop-down list (not editable), keeps
// the item picked while the list was open, whatever the closing of the list
// does to the selection.
#include <QComboBox>

class TQVComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TQVComboBox(QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;

    // The item picked in the open list; -1 when none was.
    int RememberedIndex() const { return FRememberedIndex; }

private:
    void select(int index);

    int FRememberedIndex = 0;
    bool FDroppedDown = false;
};
