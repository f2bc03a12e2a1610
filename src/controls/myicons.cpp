#include "myicons.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include "myglobal.h"
#include "mytool.h"

const char* const FallbackIconTheme = "breeze";
const char* const FallbackDarkIconTheme = "breeze-dark";

namespace {

QString iconsFolder()
{
    return IncludeTrailingBackslash(AAA.ProgramDir) + QStringLiteral("icons/");
}

// The table, read once per program folder.
const QHash<QString, QString>& commandTable()
{
    static QString readFrom;
    static QHash<QString, QString> table;
    const QString file = iconsFolder() + QStringLiteral("commands.txt");
    if (readFrom == file)
        return table;
    readFrom = file;
    table.clear();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return table;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() == 2)
            table.insert(fields[0], fields[1]);
    }
    return table;
}

// Chooses the themes for the application's palette.
void applyThemeForPalette()
{
    const QString fallback = FallbackIconThemeFor(QGuiApplication::palette());
    QIcon::setFallbackThemeName(fallback);
    // Without a desktop (no theme, or only the bare "hicolor" base) the
    // fallback theme is the theme; a desktop that names one of its two forms
    // gets the one that can be seen on its window colour.
    const QString desktopTheme = QIcon::themeName();
    if (desktopTheme.isEmpty() || desktopTheme == QLatin1String("hicolor") ||
        desktopTheme == QLatin1String(FallbackIconTheme) ||
        desktopTheme == QLatin1String(FallbackDarkIconTheme)) {
        if (desktopTheme != fallback)
            QIcon::setThemeName(fallback);
    }
}

// Chooses the themes again when the application's palette changes (the
// desktop switched between a light and a dark scheme).
class PaletteWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp)
            applyThemeForPalette();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QString FallbackIconThemeFor(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const double luma = 0.299 * window.redF() + 0.587 * window.greenF() + 0.114 * window.blueF();
    return QLatin1String(luma < 0.5 ? FallbackDarkIconTheme : FallbackIconTheme);
}

void InitIconTheme()
{
    // The freedesktop folders of icon themes (the data folders' "icons"),
    // also where the platform does not name them itself.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dataDir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString folder = IncludeTrailingBackslash(dataDir) + QStringLiteral("icons");
        if (!paths.contains(folder) && QFileInfo(folder).isDir())
            paths << folder;
    }
    QIcon::setThemeSearchPaths(paths);
    applyThemeForPalette();
    static PaletteWatcher* watcher = nullptr;
    if (!watcher && qApp) {
        watcher = new PaletteWatcher(qApp);
        qApp->installEventFilter(watcher);
    }
}

QIcon IconByName(const QString& name)
{
    if (name.isEmpty())
        return QIcon();
    if (name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        // Our own files: no "..", no absolute paths out of the folder.
        if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1String("..")))
            return QIcon();
        const QString file = iconsFolder() + name;
        return QFile::exists(file) ? QIcon(file) : QIcon();
    }
    return QIcon::fromTheme(name);
}

QString CommandIconName(const QString& objectName)
{
    return commandTable().value(objectName);
}

int ApplyCommandIcons(QObject* root)
{
    if (!root)
        return 0;
    QList<QAction*> actions = root->findChildren<QAction*>();
    if (auto* self = qobject_cast<QAction*>(root))
        actions.prepend(self);
    int applied = 0;
    for (QAction* action : actions) {
        const QIcon icon = IconByName(CommandIconName(action->objectName()));
        if (icon.isNull())
            continue;
        action->setIcon(icon);
        ++applied;
    }
    // Buttons that run no action (the navigation bar's, the own bitmap
    // buttons) by their own names.
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        const QIcon icon = IconByName(CommandIconName(button->objectName()));
        if (icon.isNull())
            continue;
        button->setIcon(icon);
        ++applied;
    }
    return applied;
}

void ApplyPageIcons(QTabWidget* tabs)
{
    if (!tabs)
        return;
    for (int i = 0; i < tabs->count(); ++i) {
        const QIcon icon = IconByName(CommandIconName(tabs->widget(i)->objectName()));
        if (!icon.isNull())
            tabs->setTabIcon(i, icon);
    }
    ShowTabIcons(tabs);
}

void ShowTabIcons(QTabWidget* tabs)
{
    if (!tabs)
        return;
    QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        const QString text = tabs->tabText(i);
        if (!text.isEmpty()) {
            bar->setAccessibleTabName(i, text);
            tabs->setTabToolTip(i, text);
        }
        if (!tabs->tabIcon(i).isNull())
            tabs->setTabText(i, QString());
    }
}

void ShowToolbarIcons(QToolBar* toolbar, int iconSize)
{
    if (!toolbar)
        return;
    toolbar->setIconSize(QSize(iconSize, iconSize));
    // Qt shows the caption of a button whose command has no icon, also in
    // this style, and keeps the caption as its tooltip and accessible name.
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
}
