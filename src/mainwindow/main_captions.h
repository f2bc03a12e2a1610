#pragma once
// Helpers of the main window's captions (main_captions.cpp) and of its menu
// structure (main_captions_items.cpp).
#include <QString>
#include <QStringList>

class QObject;

// Sets the caption of a component by its kind: a menu's title, an item's or
// button's text, a toolbar's title, a group's or panel's caption, a label's
// text, the tab text of a page. Entry lines and the month calendar are left
// alone (their views own what they show).
void SetComponentCaption(QObject* component, const QString& text);
// The caption as SetComponentCaption sets it.
QString ComponentCaption(const QObject* component);
// The hint (tool tip) of an item or a control.
void SetComponentHint(QObject* component, const QString& hint);

// The caption of the user-text item k (1 to 5): "&k: ", the text (up to 30
// characters, a longer one cut to 30 and "..."), TAB, "Ctrl+k".
QString UserTextMenuCaption(int number, const QString& text);

// The names of the menus, items and toolbar buttons of the menu structure,
// in menu order.
QStringList MenuStructureNames();
