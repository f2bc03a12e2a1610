#include "QVPageBook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTabBar>

#include "QVPanel.h"
#include "mytool_forms.h"

namespace {

void paintWith(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

TQVPageBook::TQVPageBook(QWidget* parent) : QTabWidget(parent)
{
    MarkAsTablessPages(this);
    // Ctrl+Tab is a key of the dialog, not of the control that has the
    // focus: a drop-down list took it as a letter to search for, so on its
    // page Ctrl+Tab did nothing. The focused control inside the book is
    // watched, and the key reaches the page control around the book first.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { WatchFocus(now); });
}

void TQVPageBook::WatchFocus(QWidget* focus)
{
    if (FWatched == focus)
        return;
    if (FWatched)
        FWatched->removeEventFilter(this);
    FWatched = focus && isAncestorOf(focus) ? focus : nullptr;
    if (FWatched)
        FWatched->installEventFilter(this);
}

bool TQVPageBook::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FWatched && event->type() == QEvent::KeyPress &&
        SwitchSurroundingPages(static_cast<QKeyEvent*>(event)))
        return true;
    return QTabWidget::eventFilter(watched, event);
}

bool TQVPageBook::SwitchSurroundingPages(QKeyEvent* event)
{
    QWidget* focus = QApplication::focusWidget();
    if (!IsCtrlTabKey(event) || !focus || !isAncestorOf(focus))
        return false;
    QTabWidget* pages = NearestTabbedPages(this);
    if (!pages)
        return false;
    StepTabs(pages, IsBackwardTabKey(event));
    event->accept();
    return true;
}

void TQVPageBook::Setaaa_Theme(TQVPageBookTheme theme)
{
    if (theme == FTheme)
        return;
    FTheme = theme;
    ApplyTheme();
}

TColor TQVPageBook::ThemeColor() const
{
    switch (FTheme) {
    case pcWinXP:
        return GetThemedFaceColor();
    case pcWhite:
        return clWhite;
    case pcBtnFace:
        break;
    }
    return clBtnFace;
}

void TQVPageBook::ApplyTheme()
{
    const QColor color = qvcolor::ToQColor(ThemeColor());
    paintWith(this, color);
    for (int i = 0; i < count(); ++i)
        paintWith(widget(i), color);
}

void TQVPageBook::ApplyUIFont()
{
    ApplyUIFontToPages(this);
}

void TQVPageBook::Loaded()
{
    ApplyTheme();
    ApplyUIFont();
    // Only the active page's contents show, without tabs or frame.
    setDocumentMode(true);
    tabBar()->hide();
    FTabsHidden = true;
    // Without its tabs the book itself is no stop of the Tab key (its focus
    // would go to the hidden tab bar and stay there): Tab goes straight to
    // the controls of the page shown.
    setFocusPolicy(Qt::NoFocus);
    tabBar()->setFocusPolicy(Qt::NoFocus);
    WatchFocus(QApplication::focusWidget());
}

void TQVPageBook::keyPressEvent(QKeyEvent* event)
{
    // The tabs of the page control around the page book switch.
    if (SwitchSurroundingPages(event))
        return;
    // Hidden tabs cannot be stepped through: there is nothing to do here.
    if (IsCtrlTabKey(event) && FTabsHidden) {
        event->ignore();
        return;
    }
    QTabWidget::keyPressEvent(event);
}
