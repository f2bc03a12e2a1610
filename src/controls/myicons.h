#pragma once
// The glyphs of the commands. Icons come from the desktop's freedesktop icon
// theme by their standard names; where the desktop's theme lacks one, from
// the fallback theme that the program installs with it; icons that no theme
// has are the program's own SVG files below "icons" in the program folder.
//
// One table, "icons/commands.txt" in the program folder, names the icon of
// each command by the object name of its toolbar button or menu item.
#include <QIcon>
#include <QPalette>
#include <QString>

class QObject;
class QTabWidget;
class QToolBar;

// The icon theme that stands in for the desktop's where that lacks an icon
// (and is the theme itself where the desktop names none).
extern const char* const FallbackIconTheme;
// The same icons drawn light, for a dark window colour.
extern const char* const FallbackDarkIconTheme;

// The fallback theme whose glyphs stand out on the palette's window colour:
// the light one on a dark window, else the dark one.
QString FallbackIconThemeFor(const QPalette& palette);

// Sets the fallback theme for the application's palette; keeps the desktop's
// own theme where it has one, except that the fallback theme's two forms are
// swapped to match the palette (dark glyphs vanish on a dark window). Follows
// later changes of the application's palette. Call once after the
// application object exists.
void InitIconTheme();

// An icon by its entry in the table: a theme name, or the path of an SVG
// file relative to the icons folder (an entry ending in ".svg"). Empty for
// an empty name, a theme name no theme knows, or a missing file.
QIcon IconByName(const QString& name);

// The table entry for a command's object name; empty when it has none.
QString CommandIconName(const QString& objectName);

// Gives every action and button below root (an action root included) that
// has a table entry its icon; the others keep theirs. Returns how many got
// one.
int ApplyCommandIcons(QObject* root);

// The tabs of a tab widget whose pages have a table entry (by the page's
// object name) get that icon.
void ApplyPageIcons(QTabWidget* tabs);

// Tabs that show an icon show no caption: the caption (the tab's text, or
// the name given before) becomes the tab's tooltip and accessible name. Call
// after every change of the captions and of the icons.
void ShowTabIcons(QTabWidget* tabs);

// A toolbar that shows its buttons as icons of the given size; a button
// whose command has no icon keeps its caption. The caption stays the
// button's tooltip and accessible name.
void ShowToolbarIcons(QToolBar* toolbar, int iconSize);
