#pragma once
// The navigation bar on the left of the main window (NxOutlookBar1): one
// button per module (notes, to-do, calendar, contacts) at its foot and, above
// them, the room in which the left page book is shown while the bar is in
// use. The first DisplayCount items are full-width buttons; the others are
// small buttons in one row below them.
//
// ItemIndex is the selected item (-1 for none). Setting it from code selects
// the button without raising Select; a click by the user selects it and
// raises Select.
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

class TNavigationBar : public QWidget
{
    Q_OBJECT
public:
    explicit TNavigationBar(QWidget* parent = nullptr);

    // Adds an item with its caption; returns its index.
    int AddItem(const QString& caption);
    int ItemCount() const;
    QString ItemCaption(int index) const;
    void SetItemCaption(int index, const QString& caption);
    // The button of an item (tests and accessibility).
    QToolButton* ItemButton(int index) const;

    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int index);

    // How many items are shown as full-width buttons (default 9).
    int DisplayCount() const { return FDisplayCount; }
    void SetDisplayCount(int count);

    // Full-width buttons show their picture beside the caption, small ones
    // the picture alone; buttons without a picture their caption. Call after
    // the buttons got their pictures.
    void UpdateButtonStyles();

    // The widget shown above the buttons (the left page book), or none. The
    // bar takes it as its child; TakeContent gives it back unparented.
    void SetContent(QWidget* content);
    QWidget* Content() const { return FContent; }
    QWidget* TakeContent();

signals:
    // The user chose an item.
    void Select(int index);

private:
    void layoutButtons();

    QVBoxLayout* FLayout = nullptr;
    QWidget* FLargeButtons = nullptr;
    QVBoxLayout* FLargeLayout = nullptr;
    QWidget* FSmallButtons = nullptr;
    QHBoxLayout* FSmallLayout = nullptr;
    QButtonGroup* FGroup = nullptr;
    QList<QToolButton*> FButtons;
    QStringList FCaptions;
    QWidget* FContent = nullptr;
    int FItemIndex = -1;
    int FDisplayCount = 9;
};
