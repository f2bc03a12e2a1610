/*
 * Places keyboard accelerators in menu captions, one menu level at a time. A pass walks the items
 * of a level in order and hands one set of taken characters from caption to caption, so earlier
 * items get the first choice. For a menu bar, the bar is one level and each direct submenu
 * another.
 */
#include "mysptbx.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidgetAction>

QString AssignAccelerator(const QString& text, QSet<QChar>& used)
{
    QString caption = text;
    QString shortcutText;
    const int tab = caption.indexOf(QLatin1Char('\t'));
    const bool hasShortcut = tab >= 0;
    if (hasShortcut) {
        shortcutText = caption.mid(tab + 1);
        caption.truncate(tab);
    }

    // Escaped ampersands survive the removal of the old accelerator.
    const QString escaped = QStringLiteral("{amp}");
    caption.replace(QStringLiteral("&&"), escaped, Qt::CaseInsensitive);
    caption.remove(QLatin1Char('&'));
    caption.replace(escaped, QStringLiteral("&&"), Qt::CaseInsensitive);

    const QString allowed = QString::fromLatin1(AcceleratorCharacters);
    for (int i = 0; i < caption.size(); ++i) {
        // Character by character, so that the positions stay those of the
        // caption whatever the lower case of a character is.
        const QChar lower = caption.at(i).toLower();
        // With "s" already taken, "&Save" has become "Save" by now: S is refused, a is free, and
        // the caption ends as "S&ave".
        if (!allowed.contains(lower) || used.contains(lower))
            continue;
        caption.insert(i, QLatin1Char('&'));
        used.insert(lower);
        break;
    }

    if (hasShortcut)
        caption += QLatin1Char('\t') + shortcutText;
    return caption;
}

void AssignItemAccelerators(const QList<QAction*>& items)
{
    // The set starts empty on each call, so a submenu may reuse letters taken in the bar or in a
    // sibling submenu.
    QSet<QChar> used;
    for (QAction* item : items) {
        if (!item || item->isSeparator() || qobject_cast<QWidgetAction*>(item))
            continue;
        item->setText(AssignAccelerator(item->text(), used));
    }
}

void AssignMenuAccelerators(QMenuBar* menuBar, bool enabled)
{
    if (!enabled || !menuBar)
        return;
    const QList<QAction*> items = menuBar->actions();
    AssignItemAccelerators(items);
    for (QAction* item : items)
        if (QMenu* submenu = item->menu())
            AssignItemAccelerators(submenu->actions());
}

void AssignSubmenuAccelerators(QMenu* menu, bool enabled)
{
    if (!enabled || !menu)
        return;
    AssignItemAccelerators(menu->actions());
}
