#pragma once
// TQVPageBook: a stack of pages whose tabs never show at run time; code
// switches the pages. It colours its pages from one theme, gives them the
// UI font and passes Ctrl+Tab on to a tabbed page control around it.
#include <QPointer>
#include <QTabWidget>

#include "qvcolor.h"

enum TQVPageBookTheme { pcWinXP, pcBtnFace, pcWhite };

class TQVPageBook : public QTabWidget
{
    Q_OBJECT
public:
    explicit TQVPageBook(QWidget* parent = nullptr);

    TQVPageBookTheme aaa_Theme() const { return FTheme; }
    void Setaaa_Theme(TQVPageBookTheme theme);

    // The page book and every page get the theme's colour: the themed face
    // (pcWinXP), the button face (pcBtnFace) or white (pcWhite). Pages added
    // later keep their colour until the theme is applied again.
    void ApplyTheme();
    void ApplyUIFont();
    // Called by the form once its pages exist: applies the theme, the UI
    // font, and hides the tabs and the frame. A page book that is never
    // loaded keeps its tabs.
    void Loaded();
    bool TabsHidden() const { return FTabsHidden; }
    // The colour of the theme.
    TColor ThemeColor() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ctrl+Tab (Shift for backward) with the focus inside the book steps the
    // first tabbed page control around it; false when there is none or the
    // key is another.
    bool SwitchSurroundingPages(QKeyEvent* event);
    void WatchFocus(QWidget* focus);

    TQVPageBookTheme FTheme = pcBtnFace;
    bool FTabsHidden = false;
    // The focused control inside the book, whose keys are seen first.
    QPointer<QWidget> FWatched;
};
