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

bool isCtrlTab(const QKeyEvent* event)
{
    return (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
           (event->modifiers() & Qt::ControlModifier);
}

bool isBackward(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
}

// The nearest tabbed page control around a widget; page books have no tabs
// to step.
QTabWidget* nearestTabbedPages(const QWidget* widget)
{
    for (QWidget* at = widget ? widget->parentWidget() : nullptr; at; at = at->parentWidget()) {
        auto* pages = qobject_cast<QTabWidget*>(at);
        if (pages && !qobject_cast<TQVPageBook*>(at))
            return pages;
    }
    return nullptr;
}

void stepTabs(QTabWidget* pages, bool backward)
{
    if (pages->count() > 0)
        pages->setCurrentIndex((pages->currentIndex() + (backward ? pages->count() - 1 : 1)) %
                               pages->count());
}

const char* const CtrlTabRouterName = "qvCtrlTabRouter";

// Sees the keys of the focused control inside a tabbed page control before
// that control does, so Ctrl+Tab steps the tabs whatever the control does
// with Tab (a drop-down list searched for it as a letter).
class TCtrlTabRouter : public QObject
{
public:
    explicit TCtrlTabRouter(QTabWidget* pages) : QObject(pages), FPages(pages)
    {
        setObjectName(QLatin1String(CtrlTabRouterName));
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { watch(now); });
        watch(QApplication::focusWidget());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FWatched && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (isCtrlTab(key) && nearestTabbedPages(FWatched) == FPages) {
                stepTabs(FPages, isBackward(key));
                key->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QWidget* focus)
    {
        if (FWatched == focus)
            return;
        if (FWatched)
            FWatched->removeEventFilter(this);
        FWatched = focus && FPages->isAncestorOf(focus) ? focus : nullptr;
        if (FWatched)
            FWatched->installEventFilter(this);
    }

    QTabWidget* FPages;
    QPointer<QWidget> FWatched;
};

} // namespace

void RouteCtrlTabToPages(QTabWidget* pages)
{
    if (!pages || qobject_cast<TQVPageBook*>(pages) ||
        pages->findChild<QObject*>(QLatin1String(CtrlTabRouterName), Qt::FindDirectChildrenOnly))
        return;
    new TCtrlTabRouter(pages);
}

TQVPageBook::TQVPageBook(QWidget* parent) : QTabWidget(parent)
{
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
    if (!isCtrlTab(event) || !focus || !isAncestorOf(focus))
        return false;
    QTabWidget* pages = nearestTabbedPages(this);
    if (!pages)
        return false;
    stepTabs(pages, isBackward(event));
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
    if (isCtrlTab(event) && FTabsHidden) {
        event->ignore();
        return;
    }
    QTabWidget::keyPressEvent(event);
}
