#pragma once
// Form preparation, the user-interface font and the DPI arithmetic.
//
// Every form calls PrepareForm(form) first thing in its constructor, after
// its child widgets exist: the form and its controls get the UI font (fixed-
// pitch fonts stay), fixed-height labels are made tall enough for it, and
// the controls layer adds its skin (see SetFormPreparationExtension).
//
// DPI: Qt already scales by the device pixel ratio, so ScaleToDpi works on
// the logical DPI of the screen, which is 96 on a standard screen, where it
// is the identity. Lengths designed at 96 DPI go through ScaleToDpi where
// they are used; it is never applied on top of Qt's own scaling twice.
//
// The UI font is the system's general font, the fixed-pitch font its fixed
// font (QFontDatabase::systemFont).
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class QKeyEvent;
class QTabWidget;
class QToolBar;
class QWidget;

// ---------------------------------------------------------------------------
// UI font
// ---------------------------------------------------------------------------

// The family of the system's general font; computed once per process.
QString GetUIFontName();
// Its size in points; computed once per process (9 when the system gives a
// size in pixels that cannot be converted).
int GetUIFontSize();
// The height of a label showing "Wg" in the UI font, at least 13 pixels.
// Measured once and kept until the next PrepareForm.
int GetUIFontHeight();
// Drops the kept text height (PrepareForm and the unit start do this).
void ResetUIFontHeightCache();
// A UI font size in points for tests (a desktop with a large font); 0 goes
// back to the system's.
void SetUIFontSizeOverride(int points);
// The UI font: name and size above, normal style.
QFont UIFont();
// The system's fixed-pitch font at the UI font size.
QFont UIFixedFont();

// A font counts as fixed-pitch when its family, in lower case, contains
// "courier" or "mono", when it is the system's fixed font, or when it asks
// for fixed pitch or a monospace style hint. PrepareForm leaves such fonts
// alone.
bool IsFixedPitchFont(const QFont& font);

// The widget's own font gets the UI font name and size (style kept).
void ApplyUIFont(QWidget* control);
// The same for a tabbed page control and each of its pages.
void ApplyUIFontToPages(QTabWidget* pages);

// ---------------------------------------------------------------------------
// Form preparation
// ---------------------------------------------------------------------------

// Prepares a form: starts the service units when needed and checks them,
// resets the kept text height, makes the UI font the application default,
// gives the form the UI font and walks its child widgets in creation order:
//  - QLabel: UI font unless fixed-pitch; a label placed by hand (in no
//    layout) that is lower than GetUIFontHeight() is made that tall;
//  - toolbars and tool buttons: UI font;
//  - tab widgets: ApplyUIFontToPages and RouteCtrlTabToPages;
//  - frames, group boxes, buttons, check boxes, radio buttons, combo boxes,
//    list views: UI font unless fixed-pitch;
//  - text edits: UI font unless fixed-pitch; a fixed-pitch one gets the
//    system's fixed font at the UI size.
// Finally the extension of the controls layer runs (skin manager, toolbar
// button style).
void PrepareForm(QWidget* form);

// The part of the preparation that the controls layer adds (it knows its
// own widget classes). Installed once at start by the controls layer
// (InitMySkin); an empty function removes it.
using FormPreparationExtension = std::function<void(QWidget* form)>;
void SetFormPreparationExtension(FormPreparationExtension extension);

// ---------------------------------------------------------------------------
// Ctrl+Tab in tabbed page controls
// ---------------------------------------------------------------------------

// Ctrl+Tab or Ctrl+Shift+Tab (Shift, or the back-tab key, for backward).
bool IsCtrlTabKey(const QKeyEvent* event);
bool IsBackwardTabKey(const QKeyEvent* event);
// Marks a page control whose tabs never show (a stack of pages switched by
// code): Ctrl+Tab does not step it, it goes on to the page control around.
void MarkAsTablessPages(QTabWidget* pages);
// The nearest page control with tabs to step around a widget; null when
// there is none.
QTabWidget* NearestTabbedPages(const QWidget* widget);
// The next tab (the previous one with backward), round from the last to the
// first.
void StepTabs(QTabWidget* pages, bool backward);
// Ctrl+Tab (Shift for backward) steps the tabs of the page control from any
// control on its pages, before that control sees the key (a drop-down list
// would take it as a letter to search for). Once per page control; marked
// tabless page controls are left alone. PrepareForm does this for every page
// control of the form.
void RouteCtrlTabToPages(QTabWidget* pages);

// ---------------------------------------------------------------------------
// DPI
// ---------------------------------------------------------------------------

// The main window, whose DPI the program follows once it exists. The main
// window sets itself here when it is created.
void SetMainFormWidget(QWidget* mainForm);
QWidget* MainFormWidget();

// The logical DPI: the main window's when there is one; 96 without a
// screen; else the primary screen's. A DPI set with SetScreenDpiOverride
// replaces the screen's and the main window's (tests).
int GetScreenDpi();
// A DPI for tests; 0 goes back to the real one.
void SetScreenDpiOverride(int dpi);
// The DPI of the main window (or the override), 0 without a main window.
int MainFormDpi();

// x × GetScreenDpi() div 96 (integer division, truncated toward zero); x
// unchanged when there is no screen.
int ScaleToDpi(int x);
// The icon size for the current DPI: below 144 DPI 16, 24, 32 stay; from
// 144 to 191 they become 24, 32, 48; from 192 on 32, 48, 64. Other sizes
// stay.
int ScaledIconSize(int size);

// ---------------------------------------------------------------------------
// Form sizes, position and small utilities
// ---------------------------------------------------------------------------

// Reads "Width" and "Height" of Section in the ini file (plain pixels of the
// form's client area). A key that does not exist leaves the designed size;
// a value that is no number, or is not above 0, gives ScaleToDpi(630) for
// the width and ScaleToDpi(450) for the height. Values larger than the
// desktop are cut to it.
void LoadFormSize(QWidget* form, const QString& iniFileName, const QString& section);
// Writes the form's width and height under "Width" and "Height" in Section,
// only when the form is neither minimised, maximised nor full screen. The
// file is written only when its text changed. False when the write failed.
bool SaveFormSize(QWidget* form, const QString& iniFileName, const QString& section);

// The geometries of the screens (global coordinates). The default asks
// QGuiApplication; tests install their own layouts. An empty function goes
// back to the default.
using ScreenLayoutProvider = std::function<QList<QRect>()>;
void SetScreenLayoutProvider(ScreenLayoutProvider provider);
// The bounding rectangle of all screens; empty without a screen.
QRect VirtualDesktopRect();

// Whether a form whose top-left corner lies at position stays where it is
// on the given virtual desktop: left in [desktop left, desktop left + width
// - ScaleToDpi(50)] and top in [desktop top, desktop top + height -
// ScaleToDpi(50)].
bool IsFormPositionOnDesktop(const QPoint& position, const QRect& desktop);
// Moves a form that lies off the desktop to (ScaleToDpi(10), ScaleToDpi(10))
// (relative to the desktop's top-left corner when that point is not on the
// desktop); its size is kept. Returns true when it moved the form.
bool EnsureFormOnScreen(QWidget* form);

// The rectangle cut to the size of area and moved in, as little as
// possible, so that it lies in area whole.
QRect FitRectToArea(const QRect& rect, const QRect& area);
// The area of the screen that holds point (without the desktop's panels);
// the first screen's when no screen holds it; empty without a screen. The
// layouts of SetScreenLayoutProvider count as whole screens.
QRect ScreenAreaAt(const QPoint& point);
// A window saved at another screen size or scale factor (logical pixels
// shrink as the scale grows): its frame is cut to the screen it lies on and
// moved in so that the whole window, its edges and bars included, can be
// reached. A window that lies on the screens whole stays as it is (also one
// that spans two screens). Returns true when it changed the window.
bool FitFormToScreen(QWidget* form);

// Disables every child widget of container, at every depth.
void DisableControls(QWidget* container);

// The buttons of a dialog's toolbar become stops of the Tab key (a toolbar
// keeps its buttons out of the tab order), so their commands can be given
// with the keyboard: Tab to the button, Space to press it. Buttons added
// later are not changed. The window chooses the control it starts in
// itself: the buttons, standing at the top, come first in the tab order.
void MakeToolbarButtonsTabStops(QToolBar* toolbar);
// Puts a top-level window into the always-on-top band or takes it out,
// keeping its position and size and without activating it.
void SetFormTopMost(QWidget* form, bool topMost);
