// The command icons: the one table of the program folder, the program's own
// SVG files beside the theme names, and toolbars that show icons with the
// captions kept as tooltips and accessible names.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "myglobal.h"
#include "myicons.h"
#include "testsupport.h"

namespace {

const char* const ownSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><rect width=\"16\" height=\"16\" "
    "fill=\"#ff0000\"/></svg>";

// A program folder of its own with a small table and one own icon.
class CommandIconsTest : public ::testing::Test
{
protected:
    QTemporaryDir programDir;
    QString savedProgramDir;

    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid());
        savedProgramDir = AAA.ProgramDir;
        AAA.ProgramDir = programDir.path();
        QDir().mkpath(programDir.path() + "/icons/commands");
        writeFile("icons/commands/own.svg", ownSvg);
        writeFile("icons/commands.txt", "# comment line\n"
                                        "\n"
                                        "pbOwn        commands/own.svg\n"
                                        "pbMissing    commands/none.svg\n"
                                        "pbOutside    ../outside.svg\n"
                                        "pbUnknown    no-such-icon-in-any-theme\n"
                                        "NavButton    commands/own.svg\n");
        writeFile("outside.svg", ownSvg);
    }
    void TearDown() override { AAA.ProgramDir = savedProgramDir; }

    void writeFile(const QString& name, const QByteArray& text)
    {
        QFile file(programDir.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

} // namespace

TEST_F(CommandIconsTest, TheTableNamesOwnFilesAndNothingOutsideTheIconsFolder)
{
    EXPECT_EQ(CommandIconName("pbOwn"), "commands/own.svg");
    EXPECT_TRUE(CommandIconName("pbNotInTable").isEmpty());
    EXPECT_FALSE(IconByName("commands/own.svg").isNull());
    struct Case
    {
        const char* name;
        const char* why;
    };
    for (const Case& c : {Case{"", "empty name"}, Case{"commands/none.svg", "missing file"},
                          Case{"../outside.svg", "outside the icons folder"},
                          Case{"no-such-icon-in-any-theme", "no theme has it"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(IconByName(c.name).isNull());
    }
}

TEST_F(CommandIconsTest, ActionsAndButtonsWithAnEntryGetTheirIconTheOthersKeepTheirs)
{
    QWidget form;
    auto* own = new QAction("Own", &form);
    own->setObjectName("pbOwn");
    auto* unknown = new QAction("Unknown", &form);
    unknown->setObjectName("pbUnknown");
    QPixmap kept(16, 16);
    kept.fill(Qt::blue);
    auto* notInTable = new QAction(QIcon(kept), "Kept", &form);
    notInTable->setObjectName("pbNotInTable");
    auto* button = new QToolButton(&form);
    button->setObjectName("NavButton");

    EXPECT_EQ(ApplyCommandIcons(&form), 2);
    EXPECT_FALSE(own->icon().isNull());
    EXPECT_TRUE(unknown->icon().isNull());
    EXPECT_EQ(notInTable->icon().pixmap(16).toImage().pixel(8, 8), QColor(Qt::blue).rgb());
    EXPECT_FALSE(button->icon().isNull());
}

TEST_F(CommandIconsTest, AToolbarShowsIconsAndKeepsCaptionsAsTooltipAndAccessibleName)
{
    QWidget form;
    auto* toolbar = new QToolBar(&form);
    QAction* withIcon = toolbar->addAction("&Own");
    withIcon->setObjectName("pbOwn");
    QAction* withoutIcon = toolbar->addAction("Plain");
    ApplyCommandIcons(&form);
    ShowToolbarIcons(toolbar, 32);

    EXPECT_EQ(toolbar->iconSize(), QSize(32, 32));
    auto* iconButton = qobject_cast<QToolButton*>(toolbar->widgetForAction(withIcon));
    auto* textButton = qobject_cast<QToolButton*>(toolbar->widgetForAction(withoutIcon));
    ASSERT_TRUE(iconButton && textButton);
    EXPECT_EQ(iconButton->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(withIcon->toolTip(), "Own");
    EXPECT_EQ(iconButton->text(), "Own");
    // An icon-only button is as wide as its icon; the one without an icon
    // still has room for its caption.
    form.show();
    EXPECT_GE(textButton->sizeHint().width(), textButton->fontMetrics().horizontalAdvance("Plain"));
}

// Every entry of the program's own table names an icon that exists: a file
// of the icons folder, or a name that the fallback theme knows.
TEST(CommandIconTable, EveryEntryOfTheProgramsTableResolves)
{
    const QString saved = AAA.ProgramDir;
    AAA.ProgramDir = testsupport::resourceDir();
    const QString savedTheme = QIcon::themeName();
    InitIconTheme();
    QIcon::setThemeName(QLatin1String(FallbackIconTheme));

    QFile table(testsupport::resourceDir() + "/icons/commands.txt");
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    int entries = 0;
    while (!table.atEnd()) {
        const QString line = QString::fromUtf8(table.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(fields.size(), 2) << line.toStdString();
        EXPECT_FALSE(IconByName(fields[1]).isNull()) << fields[0].toStdString() << " -> " << fields[1].toStdString();
        ++entries;
    }
    EXPECT_GT(entries, 0);
    QIcon::setThemeName(savedTheme);
    AAA.ProgramDir = saved;
}

// A command shows one icon wherever it is offered: its toolbar button
// ("pb..."), its menu item ("mnu...") and its context-menu item
// ("mnuRight...") name the same icon in the program's table.
TEST(CommandIconTable, ACommandHasTheSameIconInToolbarMenuAndContextMenu)
{
    QFile table(testsupport::resourceDir() + "/icons/commands.txt");
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, QString> icons;
    while (!table.atEnd()) {
        const QStringList fields =
            QString::fromUtf8(table.readLine()).trimmed().split(' ', Qt::SkipEmptyParts);
        if (fields.size() == 2 && !fields[0].startsWith('#'))
            icons.insert(fields[0], fields[1]);
    }
    int compared = 0;
    for (auto entry = icons.cbegin(); entry != icons.cend(); ++entry) {
        if (!entry.key().startsWith("pb"))
            continue;
        const QString command = entry.key().mid(2);
        for (const QString& item : {"mnu" + command, "mnuRight" + command}) {
            if (!icons.contains(item))
                continue;
            EXPECT_EQ(icons.value(item), entry.value())
                << item.toStdString() << " and " << entry.key().toStdString();
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

TEST_F(CommandIconsTest, IconTabsKeepTheirCaptionsAsTooltipAndNameAlsoAfterANewLanguage)
{
    QTabWidget tabs;
    auto* withIcon = new QWidget;
    withIcon->setObjectName("NavButton");
    auto* plain = new QWidget;
    plain->setObjectName("NoEntry");
    tabs.addTab(withIcon, "Notes");
    tabs.addTab(plain, "Search");
    ApplyPageIcons(&tabs);

    EXPECT_FALSE(tabs.tabIcon(0).isNull());
    EXPECT_TRUE(tabs.tabText(0).isEmpty());
    EXPECT_EQ(tabs.tabToolTip(0), "Notes");
    EXPECT_EQ(tabs.tabBar()->accessibleTabName(0), "Notes");
    EXPECT_EQ(tabs.tabText(1), "Search");

    // New captions (another language) replace the names; the icon tab still
    // shows no text.
    tabs.setTabText(0, "Notizen");
    ShowTabIcons(&tabs);
    EXPECT_TRUE(tabs.tabText(0).isEmpty());
    EXPECT_EQ(tabs.tabToolTip(0), "Notizen");
    EXPECT_EQ(tabs.tabBar()->accessibleTabName(0), "Notizen");
}

namespace {

double luma(QRgb c)
{
    return (0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c)) / 255.0;
}

// How many pixels of the icon, drawn at size × size on the colour, stand
// well apart in brightness from that colour (those that make the glyph out).
int pixelsStandingOut(const QIcon& icon, int size, const QColor& background, QIcon::Mode mode = QIcon::Normal)
{
    QImage canvas(size, size, QImage::Format_RGB32);
    canvas.fill(background);
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, icon.pixmap(QSize(size, size), 1.0, mode));
    painter.end();
    int count = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (std::abs(luma(canvas.pixel(x, y)) - luma(background.rgb())) >= 0.25)
                ++count;
    return count;
}

QPalette paletteWithWindow(const QColor& window)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, window);
    return palette;
}

// The window colours of a light and of a dark desktop scheme.
const QColor lightWindow(0xef, 0xf0, 0xf1);
const QColor darkWindow(0x31, 0x36, 0x3b);

} // namespace

// Each of the program's own pictures can be made out on the light and on
// the dark window colour of a desktop scheme, at the sizes of menus and
// toolbars: a glyph of dark lines only vanishes on a dark toolbar.
TEST(OwnIcons, EveryPictureStandsOutOnALightAndADarkWindow)
{
    QDir folder(testsupport::resourceDir() + "/icons");
    QStringList files;
    for (const QString& sub : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& file : QDir(folder.filePath(sub)).entryList({"*.svg"}, QDir::Files))
            files << sub + "/" + file;
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        const QIcon icon(folder.filePath(file));
        ASSERT_FALSE(icon.isNull()) << file.toStdString();
        for (const QColor& window : {lightWindow, darkWindow})
            for (const int size : {16, 24}) {
                // A sixteenth of the icon's area: a glyph of dark lines on a
                // dark window has none at all.
                EXPECT_GE(pixelsStandingOut(icon, size, window), size * size / 16)
                    << file.toStdString() << " at " << size << " on " << window.name().toStdString();
            }
    }
}

// The theme icons follow the palette: on a dark window the light form of
// the fallback theme, also where the desktop named the dark-glyph form, and
// back when the palette turns light again. Another desktop theme is kept.
TEST(IconThemeTest, TheFallbackThemeFollowsTheLightnessOfThePalette)
{
    const QPalette savedPalette = QApplication::palette();
    const QString savedTheme = QIcon::themeName();
    const QString savedFallback = QIcon::fallbackThemeName();
    EXPECT_EQ(FallbackIconThemeFor(paletteWithWindow(darkWindow)), FallbackDarkIconTheme);
    EXPECT_EQ(FallbackIconThemeFor(paletteWithWindow(lightWindow)), FallbackIconTheme);

    struct Case
    {
        const char* desktopTheme;
        QColor window;
        QString theme;
        QString fallback;
    };
    const QString light = FallbackIconTheme, dark = FallbackDarkIconTheme;
    for (const Case& c :
         {Case{"", darkWindow, dark, dark}, Case{"hicolor", darkWindow, dark, dark},
          Case{"breeze", darkWindow, dark, dark}, Case{"breeze-dark", lightWindow, light, light},
          Case{"", lightWindow, light, light}, Case{"Adwaita", darkWindow, "Adwaita", dark}}) {
        SCOPED_TRACE(std::string(c.desktopTheme) + " on " + c.window.name().toStdString());
        QApplication::setPalette(paletteWithWindow(c.window));
        QIcon::setThemeName(QLatin1String(c.desktopTheme));
        InitIconTheme();
        EXPECT_EQ(QIcon::themeName(), c.theme);
        EXPECT_EQ(QIcon::fallbackThemeName(), c.fallback);
    }

    // A toolbar icon can be made out on the window colour, also after the
    // desktop switched from a light to a dark scheme while running.
    QApplication::setPalette(paletteWithWindow(lightWindow));
    QIcon::setThemeName(QString());
    InitIconTheme();
    const QIcon save = QIcon::fromTheme("document-save");
    EXPECT_GE(pixelsStandingOut(save, 16, lightWindow), 16 * 16 / 16);
    QApplication::setPalette(paletteWithWindow(darkWindow));
    EXPECT_EQ(QIcon::themeName(), dark);
    EXPECT_GE(pixelsStandingOut(save, 16, darkWindow), 16 * 16 / 16);

    QApplication::setPalette(savedPalette);
    QIcon::setThemeName(savedTheme);
    QIcon::setFallbackThemeName(savedFallback);
}
