#include "QVPageBook.h"

#include <QApplication>
#include <QKeyEvent>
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

TQVPageBook::TQVPageBook(QWidget* parent) : QTabWidget(parent) {}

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
}

void TQVPageBook::keyPressEvent(QKeyEvent* event)
{
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    QWidget* focus = QApplication::focusWidget();
    if (tab && (event->modifiers() & Qt::ControlModifier) && focus && isAncestorOf(focus)) {
        // The tabs of the page control around the page book switch.
        for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget()) {
            auto* pages = qobject_cast<QTabWidget*>(parent);
            if (!pages || qobject_cast<TQVPageBook*>(parent))
                continue;
            const bool backward = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
            if (pages->count() > 0)
                pages->setCurrentIndex((pages->currentIndex() + (backward ? pages->count() - 1 : 1)) % pages->count());
            event->accept();
            return;
        }
        // Hidden tabs cannot be stepped through: there is nothing to do here.
        if (FTabsHidden) {
            event->ignore();
            return;
        }
    }
    QTabWidget::keyPressEvent(event);
}
