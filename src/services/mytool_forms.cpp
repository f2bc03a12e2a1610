// Form preparation, the UI font, the DPI arithmetic, saved form sizes and
// the small form utilities.
#include "mytool_forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <optional>

#include "mytool_start.h"
#include "qvAnsiIniFiles.h"

namespace {

// Kept for the life of the process once computed.
std::optional<QString> uiFontName;
std::optional<int> uiFontSize;
// Kept until the next PrepareForm.
int uiFontHeight = 0;

FormPreparationExtension formExtension;
QPointer<QWidget> mainForm;
int dpiOverride = 0;
ScreenLayoutProvider screenLayout;

bool haveGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

bool haveScreen()
{
    return haveGuiApplication() && QGuiApplication::primaryScreen() != nullptr;
}

int pointSizeOf(const QFont& font)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    if (font.pixelSize() > 0)
        return qMax(1, qRound(font.pixelSize() * 72.0 / 96.0));
    return 9;
}

// The font with the UI font's family and size, its style kept.
QFont withUIFont(QFont font)
{
    font.setFamily(GetUIFontName());
    font.setPointSize(GetUIFontSize());
    return font;
}

// Only widgets with a font of their own need it: the others inherit the
// form's UI font.
void applyUnlessInherited(QWidget* widget, bool checkFixedPitch)
{
    if (!widget->testAttribute(Qt::WA_SetFont))
        return;
    if (checkFixedPitch && IsFixedPitchFont(widget->font()))
        return;
    widget->setFont(withUIFont(widget->font()));
}

bool layoutHolds(const QLayout* layout, const QWidget* widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget)
            return true;
        if (item->layout() && layoutHolds(item->layout(), widget))
            return true;
    }
    return false;
}

// A widget sized by a layout sizes itself; one placed by hand keeps the
// height it was given.
bool isPlacedByLayout(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return parent && parent->layout() && layoutHolds(parent->layout(), widget);
}

void prepareChild(QWidget* child)
{
    if (auto* label = qobject_cast<QLabel*>(child)) {
        if (IsFixedPitchFont(label->font()))
            return; // a fixed-pitch label is left entirely alone
        applyUnlessInherited(label, false);
        if (!isPlacedByLayout(label) && label->height() < GetUIFontHeight())
            label->resize(label->width(), GetUIFontHeight());
        return;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(child)) {
        ApplyUIFontToPages(tabs);
        RouteCtrlTabToPages(tabs);
        return;
    }
    if (qobject_cast<QTabBar*>(child)) {
        applyUnlessInherited(child, false);
        return;
    }
    if (qobject_cast<QToolBar*>(child) || qobject_cast<QToolButton*>(child)) {
        applyUnlessInherited(child, false);
        return;
    }
    if (qobject_cast<QTextEdit*>(child) || qobject_cast<QPlainTextEdit*>(child)) {
        if (!IsFixedPitchFont(child->font())) {
            applyUnlessInherited(child, false);
        } else {
            QFont fixed = UIFixedFont();
            fixed.setBold(child->font().bold());
            fixed.setItalic(child->font().italic());
            child->setFont(fixed);
        }
        return;
    }
    if (qobject_cast<QGroupBox*>(child) || qobject_cast<QAbstractButton*>(child) ||
        qobject_cast<QComboBox*>(child) || qobject_cast<QListView*>(child)) {
        applyUnlessInherited(child, true);
        return;
    }
    // A plain panel; frames that are scroll areas (trees, grids) keep the
    // fonts their own settings give them.
    if (child->metaObject() == &QFrame::staticMetaObject)
        applyUnlessInherited(child, true);
}

} // namespace

// ---------------------------------------------------------------------------
// UI font
// ---------------------------------------------------------------------------

QString GetUIFontName()
{
    if (!uiFontName) {
        QString name;
        if (haveGuiApplication())
            name = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        if (name.isEmpty())
            name = QStringLiteral("Sans Serif");
        uiFontName = name;
    }
    return *uiFontName;
}

int GetUIFontSize()
{
    if (!uiFontSize)
        uiFontSize = haveGuiApplication() ? pointSizeOf(QFontDatabase::systemFont(QFontDatabase::GeneralFont)) : 9;
    return *uiFontSize;
}

int GetUIFontHeight()
{
    if (uiFontHeight <= 0) {
        // A label showing "Wg" is one line of the font high.
        const int lineHeight = haveGuiApplication() ? QFontMetrics(UIFont()).height() : 0;
        uiFontHeight = qMax(13, lineHeight);
    }
    return uiFontHeight;
}

void ResetUIFontHeightCache()
{
    uiFontHeight = 0;
}

void SetUIFontSizeOverride(int points)
{
    if (points > 0)
        uiFontSize = points;
    else
        uiFontSize.reset();
    uiFontHeight = 0;
}

QFont UIFont()
{
    QFont font(GetUIFontName());
    font.setPointSize(GetUIFontSize());
    return font;
}

QFont UIFixedFont()
{
    QFont font = haveGuiApplication() ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(GetUIFontSize());
    return font;
}

bool IsFixedPitchFont(const QFont& font)
{
    const QString family = font.family().toLower();
    if (family.contains(QLatin1String("courier")) || family.contains(QLatin1String("mono")))
        return true;
    if (font.fixedPitch() || font.styleHint() == QFont::Monospace || font.styleHint() == QFont::TypeWriter)
        return true;
    return haveGuiApplication() &&
           family == QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toLower();
}

void ApplyUIFont(QWidget* control)
{
    if (control)
        control->setFont(withUIFont(control->font()));
}

void ApplyUIFontToPages(QTabWidget* pages)
{
    if (!pages)
        return;
    ApplyUIFont(pages);
    for (int i = 0; i < pages->count(); ++i)
        ApplyUIFont(pages->widget(i));
}

// ---------------------------------------------------------------------------
// Ctrl+Tab in tabbed page controls
// ---------------------------------------------------------------------------

namespace {

const char* const CtrlTabRouterName = "qvCtrlTabRouter";
const char* const NoTabsToStepProperty = "qvNoTabsToStep";

bool hasNoTabsToStep(const QObject* pages)
{
    return pages->property(NoTabsToStepProperty).toBool();
}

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
            if (IsCtrlTabKey(key) && NearestTabbedPages(FWatched) == FPages) {
                StepTabs(FPages, IsBackwardTabKey(key));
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

bool IsCtrlTabKey(const QKeyEvent* event)
{
    return (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
           (event->modifiers() & Qt::ControlModifier);
}

bool IsBackwardTabKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
}

void MarkAsTablessPages(QTabWidget* pages)
{
    if (pages)
        pages->setProperty(NoTabsToStepProperty, true);
}

QTabWidget* NearestTabbedPages(const QWidget* widget)
{
    for (QWidget* at = widget ? widget->parentWidget() : nullptr; at; at = at->parentWidget()) {
        auto* pages = qobject_cast<QTabWidget*>(at);
        if (pages && !hasNoTabsToStep(pages))
            return pages;
    }
    return nullptr;
}

void StepTabs(QTabWidget* pages, bool backward)
{
    if (pages && pages->count() > 0)
        pages->setCurrentIndex((pages->currentIndex() + (backward ? pages->count() - 1 : 1)) %
                               pages->count());
}

void RouteCtrlTabToPages(QTabWidget* pages)
{
    if (!pages || hasNoTabsToStep(pages) ||
        pages->findChild<QObject*>(QLatin1String(CtrlTabRouterName), Qt::FindDirectChildrenOnly))
        return;
    new TCtrlTabRouter(pages);
}

// ---------------------------------------------------------------------------
// Form preparation
// ---------------------------------------------------------------------------

void PrepareForm(QWidget* form)
{
    InitMyTool();
    CheckUnitsInitialized();
    ResetUIFontHeightCache();
    if (!form)
        return;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
        QApplication::font().family() != GetUIFontName()) {
        QFont font = QApplication::font();
        font.setFamily(GetUIFontName());
        QApplication::setFont(font);
    }
    form->setFont(withUIFont(form->font()));
    // findChildren lists the widgets depth first in creation order.
    const QList<QWidget*> children = form->findChildren<QWidget*>();
    for (QWidget* child : children)
        prepareChild(child);
    if (formExtension)
        formExtension(form);
}

void SetFormPreparationExtension(FormPreparationExtension extension)
{
    formExtension = std::move(extension);
}

// ---------------------------------------------------------------------------
// DPI
// ---------------------------------------------------------------------------

void SetMainFormWidget(QWidget* form)
{
    mainForm = form;
}

QWidget* MainFormWidget()
{
    return mainForm.data();
}

void SetScreenDpiOverride(int dpi)
{
    dpiOverride = dpi > 0 ? dpi : 0;
}

int MainFormDpi()
{
    if (!mainForm)
        return 0;
    return dpiOverride > 0 ? dpiOverride : mainForm->logicalDpiY();
}

int GetScreenDpi()
{
    if (mainForm)
        return MainFormDpi();
    if (!haveScreen())
        return 96;
    if (dpiOverride > 0)
        return dpiOverride;
    return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
}

int ScaleToDpi(int x)
{
    if (!haveScreen())
        return x;
    // C++ division truncates toward zero, as the integer division of the
    // 96-DPI rule does.
    return int(qint64(x) * GetScreenDpi() / 96);
}

int ScaledIconSize(int size)
{
    if (size != 16 && size != 24 && size != 32)
        return size;
    const int dpi = GetScreenDpi();
    if (dpi >= 192)
        return size * 2;
    if (dpi >= 144)
        return size == 16 ? 24 : size == 24 ? 32 : 48;
    return size;
}

// ---------------------------------------------------------------------------
// Form sizes and position
// ---------------------------------------------------------------------------

namespace {

// The stored value, the default when it is no number or not above 0, and
// never more than the desktop holds.
int storedLength(const TAnsiIniFile& ini, const QString& section, const char* key, int defaultLength, int limit)
{
    bool ok = false;
    const int value = QString::fromLatin1(ini.ReadRaw(section, key)).trimmed().toInt(&ok);
    int length = ok && value > 0 ? value : defaultLength;
    if (limit > 0)
        length = qMin(length, limit);
    return length;
}

} // namespace

void LoadFormSize(QWidget* form, const QString& iniFileName, const QString& section)
{
    if (!form)
        return;
    TAnsiIniFile ini(iniFileName);
    const QRect desktop = VirtualDesktopRect();
    int width = form->width();
    int height = form->height();
    if (ini.ValueExists(section, "Width"))
        width = storedLength(ini, section, "Width", ScaleToDpi(630), desktop.width());
    if (ini.ValueExists(section, "Height"))
        height = storedLength(ini, section, "Height", ScaleToDpi(450), desktop.height());
    if (width != form->width() || height != form->height())
        form->resize(width, height);
}

bool SaveFormSize(QWidget* form, const QString& iniFileName, const QString& section)
{
    if (!form)
        return false;
    if (form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return true;
    TAnsiIniFile ini(iniFileName);
    ini.SuppressMissingFileNameMessage = true;
    ini.WriteInteger(section, "Width", form->width());
    ini.WriteInteger(section, "Height", form->height());
    if (!ini.Modified())
        return true;
    return ini.UpdateFile();
}

void SetScreenLayoutProvider(ScreenLayoutProvider provider)
{
    screenLayout = std::move(provider);
}

QRect VirtualDesktopRect()
{
    QList<QRect> screens;
    if (screenLayout) {
        screens = screenLayout();
    } else if (haveScreen()) {
        for (const QScreen* screen : QGuiApplication::screens())
            screens.append(screen->geometry());
    }
    QRect desktop;
    for (const QRect& screen : screens)
        desktop = desktop.united(screen);
    return desktop;
}

bool IsFormPositionOnDesktop(const QPoint& position, const QRect& desktop)
{
    // The bounds are the desktop's left + width and top + height, so screens
    // left of or above the primary one count as well.
    const int margin = ScaleToDpi(50);
    return position.x() >= desktop.left() && position.x() <= desktop.left() + desktop.width() - margin &&
           position.y() >= desktop.top() && position.y() <= desktop.top() + desktop.height() - margin;
}

bool EnsureFormOnScreen(QWidget* form)
{
    if (!form)
        return false;
    const QRect desktop = VirtualDesktopRect();
    if (desktop.isEmpty() || IsFormPositionOnDesktop(form->pos(), desktop))
        return false;
    QPoint target(ScaleToDpi(10), ScaleToDpi(10));
    if (!desktop.contains(target))
        target += desktop.topLeft();
    form->move(target);
    return true;
}

QRect FitRectToArea(const QRect& rect, const QRect& area)
{
    if (area.isEmpty())
        return rect;
    const int width = qMin(rect.width(), area.width());
    const int height = qMin(rect.height(), area.height());
    const int left = qBound(area.left(), rect.left(), area.left() + area.width() - width);
    const int top = qBound(area.top(), rect.top(), area.top() + area.height() - height);
    return QRect(left, top, width, height);
}

namespace {

// The areas of the screens (without the desktop's panels), the primary
// screen first; the layouts of SetScreenLayoutProvider as they stand.
QList<QRect> screenAreas()
{
    if (screenLayout)
        return screenLayout();
    QList<QRect> areas;
    if (haveScreen()) {
        for (const QScreen* screen : QGuiApplication::screens())
            areas.append(screen->availableGeometry());
    }
    return areas;
}

} // namespace

QRect ScreenAreaAt(const QPoint& point)
{
    const QList<QRect> areas = screenAreas();
    for (const QRect& area : areas)
        if (area.contains(point))
            return area;
    return areas.isEmpty() ? QRect() : areas.first();
}

bool FitFormToScreen(QWidget* form)
{
    if (!form)
        return false;
    const QRect frame = form->frameGeometry();
    // A window that lies on the screens whole stays, also one that spans
    // two of them.
    QRegion uncovered(frame);
    for (const QRect& area : screenAreas())
        uncovered -= area;
    if (uncovered.isEmpty())
        return false;
    const QRect fitted = FitRectToArea(frame, ScreenAreaAt(frame.topLeft()));
    if (fitted == frame)
        return false;
    // The frame's own border and title bar stay as they are.
    form->resize(form->size() - (frame.size() - fitted.size()));
    form->move(fitted.topLeft());
    return true;
}

void MakeToolbarButtonsTabStops(QToolBar* toolbar)
{
    if (!toolbar)
        return;
    for (QAction* action : toolbar->actions())
        if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action)))
            button->setFocusPolicy(Qt::TabFocus);
}

void DisableControls(QWidget* container)
{
    if (!container)
        return;
    for (QWidget* child : container->findChildren<QWidget*>())
        child->setEnabled(false);
}

void SetFormTopMost(QWidget* form, bool topMost)
{
    if (!form || bool(form->windowFlags() & Qt::WindowStaysOnTopHint) == topMost)
        return;
    const bool visible = form->isVisible();
    const QRect geometry = form->geometry();
    const bool showWithoutActivating = form->testAttribute(Qt::WA_ShowWithoutActivating);
    // Changing the flag hides a shown window; it comes back in place and
    // without taking the focus.
    form->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    if (visible) {
        form->setGeometry(geometry);
        form->setAttribute(Qt::WA_ShowWithoutActivating, true);
        form->show();
        form->setAttribute(Qt::WA_ShowWithoutActivating, showWithoutActivating);
    }
}
