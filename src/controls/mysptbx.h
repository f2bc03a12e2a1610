#pragma once
// Menu accelerators: after the captions of a menu were replaced by language
// texts, every item of one menu level gets a keyboard accelerator of its own
// ("&" before a letter or digit), the first character of its caption that no
// earlier item of that level took.
//
// One pass covers one menu level. Separators and widget items are skipped;
// submenu items count like plain items. A shortcut text after a TAB is kept
// as it is, an escaped ampersand ("&&") stays escaped, and any other "&" of
// the caption is removed before the new one is placed. A caption without a
// free letter or digit ends up without an accelerator.
#include <QList>
#include <QSet>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;

// The characters that may carry an accelerator.
inline constexpr char AcceleratorCharacters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The caption with its accelerator; used holds the lower-case characters
// that earlier items of the level took, and receives the one taken here.
QString AssignAccelerator(const QString& caption, QSet<QChar>& used);

// One pass over the items of one level (in their order).
void AssignItemAccelerators(const QList<QAction*>& items);

// The menu bar's items, then the items of each of its submenus (one level
// deep). Nothing when enabled is false.
void AssignMenuAccelerators(QMenuBar* menuBar, bool enabled);
// The items of a popup menu. Nothing when enabled is false.
void AssignSubmenuAccelerators(QMenu* menu, bool enabled);
