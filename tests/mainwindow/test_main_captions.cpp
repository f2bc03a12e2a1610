// The captions of the main window from the language texts: every item of
// every menu, popup and toolbar has a text from the language file, shortcut
// texts are appended once, accelerators are unique per menu level.
#include <QAccessible>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QWidgetAction>

#include "MyExceptionHandler.h"
#include "QVNextGrid.h"
#include "QVPanel.h"
#include "main_captions.h"
#include "main_search_dialogs.h"
#include "myRaize.h"
#include "mytranstext.h"
#include "notetree.h"
#include "test_main_support.h"

using namespace maintest;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

class CaptionsTest : public MainWindowTest
{
protected:
    // Every menu item and toolbar button of the window with its place.
    static QList<QPair<QString, QAction*>> allItems(TfrmMain& form)
    {
        QList<QPair<QString, QAction*>> items;
        for (QMenu* menu : form.findChildren<QMenu*>()) {
            // A submenu's title (popup menus have none).
            for (QObject* holder : menu->menuAction()->associatedObjects())
                if (holder != menu && (qobject_cast<QMenu*>(holder) || qobject_cast<QMenuBar*>(holder))) {
                    items.append({QStringLiteral("menu ") + menu->objectName(), menu->menuAction()});
                    break;
                }
            for (QAction* item : menu->actions())
                items.append({menu->objectName(), item});
        }
        for (QToolBar* toolbar : form.findChildren<QToolBar*>())
            for (QAction* item : toolbar->actions())
                items.append({toolbar->objectName(), item});
        return items;
    }

    // Drops a number from the English file of the test's program folder.
    void removeLanguageLine(const QByteArray& number)
    {
        const QString file = programDir + "/lang/english.lng";
        QByteArray text = readBytes(file);
        const qsizetype start = text.indexOf("\n" + number + ",");
        ASSERT_GE(start, 0);
        const qsizetype end = text.indexOf('\n', start + 1);
        text.remove(start, end - start);
        ASSERT_TRUE(writeBytes(file, text));
    }

    static QString withoutAccelerator(QString text)
    {
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        text.remove(QLatin1Char('&'));
        text.replace(QStringLiteral("\x01"), QStringLiteral("&&"));
        return text;
    }
};

} // namespace

TEST_F(CaptionsTest, EveryItemOfTheWindowHasATextFromTheLanguageFile)
{
    auto form = createWindow();
    // Menus that fill their items when they open.
    for (QMenu* menu : form->findChildren<QMenu*>())
        emit menu->aboutToShow();
    QStringList untranslated;
    const auto items = allItems(*form);
    EXPECT_GT(items.size(), 500);
    for (const auto& [place, item] : items) {
        // Hidden items (the unnamed ones of the style lists) show nothing.
        if (item->isSeparator() || qobject_cast<QWidgetAction*>(item) || !item->isVisible())
            continue;
        const QString text = item->text();
        if (text.isEmpty() || text.contains(QStringLiteral("TextNotFound")))
            untranslated << place + "/" + item->objectName() + "=" + text;
    }
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(", ").toStdString();

    for (QWidget* widget : form->findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* toolbar = qobject_cast<QToolBar*>(widget))
            text = toolbar->windowTitle();
        EXPECT_FALSE(text.contains(QStringLiteral("TextNotFound"))) << widget->objectName().toStdString();
    }

    // Every menu, item and button the captions name exists.
    QStringList missing;
    for (const QString& name : MenuStructureNames())
        if (!form->findChild<QAction*>(name) && !form->findChild<QMenu*>(name))
            missing << name;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
}

TEST_F(CaptionsTest, SubmenusHoldTheirItemsAndNoMenuShowsAnItemTwice)
{
    auto form = createWindow();
    auto namesIn = [](const QMenu* menu) {
        QStringList names;
        for (const QAction* item : menu->actions())
            names << (item->isSeparator() ? QStringLiteral("-") : item->objectName());
        return names;
    };
    struct Case
    {
        const char* submenu;
        const char* parent;
        QStringList items;
    };
    const Case cases[] = {
        {"mnuFileNew", "mnuFile", {"mnuNew", "mnuNewTable", "mnuNewGraph", "mnuFolderCreate"}},
        {"mnuToolsPanel", "mnuView", {"mnuSelectFilePanel", "mnuGlobalSearchPanel", "mnuGroups", "mnuClips"}},
    };
    for (const Case& c : cases) {
        const auto* submenu = form->findChild<QMenu*>(QLatin1String(c.submenu));
        const auto* parent = form->findChild<QMenu*>(QLatin1String(c.parent));
        ASSERT_TRUE(submenu && parent) << c.submenu;
        EXPECT_EQ(namesIn(submenu), c.items) << c.submenu;
        EXPECT_TRUE(parent->actions().contains(submenu->menuAction())) << c.submenu;
        for (const QString& item : c.items)
            EXPECT_FALSE(namesIn(parent).contains(item)) << qPrintable(item);
    }
    // The New submenu comes first in File.
    EXPECT_EQ(form->findChild<QMenu*>(QStringLiteral("mnuFile"))->actions().value(0),
              form->findChild<QMenu*>(QStringLiteral("mnuFileNew"))->menuAction());

    // No visible caption twice in a menu of the menu bar.
    for (QAction* top : form->menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        emit menu->aboutToShow();
        QStringList seen;
        for (QAction* item : menu->actions()) {
            if (!item->isVisible() || item->isSeparator())
                continue;
            const QString text = withoutAccelerator(item->text());
            EXPECT_FALSE(seen.contains(text)) << menu->objectName().toStdString() << ": " << text.toStdString();
            seen << text;
        }
    }
}

TEST_F(CaptionsTest, StyleListsCarryTheStyleNamesBeforeTheyFirstOpen)
{
    auto form = createWindow();
    const QStringList named = {"Default", "Header", "Smaller", "Courier New"};
    for (const char* name : {"mnuApplyStyle", "mnuRightApplyStyle", "mnuFontStyles"}) {
        auto* menu = form->findChild<QMenu*>(QLatin1String(name));
        ASSERT_TRUE(menu) << name;
        const QList<QAction*> items = menu->actions();
        ASSERT_GE(items.size(), 9) << name; // the hidden list also holds its Edit styles item
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu);
        ASSERT_TRUE(list) << name;
        for (int k = 0; k < 9; ++k) {
            // The unnamed styles 5 to 9 are not offered.
            EXPECT_EQ(items[k]->text(), named.value(k)) << name << k;
            EXPECT_EQ(items[k]->isVisible(), k < 4) << name << k;
            QAccessibleInterface* item = list->child(k);
            ASSERT_TRUE(item) << name << k;
            EXPECT_EQ(item->text(QAccessible::Name), named.value(k)) << name << k;
        }
    }
}

TEST_F(CaptionsTest, CaptionsFollowTheNotationOfDotsSuffixesAndShortcutTexts)
{
    auto form = createWindow();
    auto text = [&](const char* name) {
        QAction* item = form->findChild<QAction*>(QLatin1String(name));
        QMenu* menu = form->findChild<QMenu*>(QLatin1String(name));
        return withoutAccelerator(item ? item->text() : menu ? menu->title() : QString());
    };
    struct Case
    {
        const char* name;
        QString expected;
    } cases[] = {
        {"mnuNew", GetText(2068) + "..."},
        {"mnuNotesByDate", GetText(2359) + "...\tCtrl+F5"},
        {"mnuSetBookmark9", GetText(2251) + " #9\tCtrl+Shift+9"},
        {"mnuBookmarkAdd", GetText(2251) + "...\tCtrl+Shift+M"},
        // Shortcut texts appended after the caption (step 7).
        {"mnuNewTab", GetText(2229) + "\tCtrl+N"},
        {"mnuEditDelete", GetText(1009) + "\t" + GetText(1011)},
        {"mnuPrint", GetText(2029) + "...\tCtrl+P"},
        {"mnuTableRemoveFormula", "Remove formula"},
        {"mnuAdrShowColumnBirthday3", GetText(2387) + "(3)"},
        {"pbRightTodoNew", GetText(1002) + "...\tCtrl+N"},
        {"mnuFile", GetText(2000)},
        {"mnuOptionToolbarCustomize", GetText(2294) + "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.name).toStdString(), c.expected.toStdString()) << c.name;
    EXPECT_EQ(form->TBEdit->windowTitle(), GetText(2006));
    EXPECT_EQ(form->PageControlPlanner->tabText(0), "  1: " + GetText(2473) + "  ");

    // A second run sets every caption afresh: nothing is appended twice.
    form->ApplyLanguage();
    EXPECT_EQ(text("mnuNewTab").toStdString(), (GetText(2229) + "\tCtrl+N").toStdString());
    EXPECT_EQ(text("mnuEditDelete").toStdString(), (GetText(1009) + "\t" + GetText(1011)).toStdString());
}

TEST_F(CaptionsTest, AMissingTextShowsTextNotFoundWithItsSuffixes)
{
    removeLanguageLine("2359");
    removeLanguageLine("2229");
    auto form = createWindow();
    EXPECT_EQ(withoutAccelerator(form->findChild<QAction*>("mnuNotesByDate")->text()).toStdString(),
              "TextNotFound...\tCtrl+F5");
    EXPECT_EQ(withoutAccelerator(form->findChild<QAction*>("mnuNewTab")->text()).toStdString(),
              "TextNotFound\tCtrl+N");
}

TEST_F(CaptionsTest, AcceleratorsAreUniquePerMenuLevelUnlessTheLanguageFileTurnsThemOff)
{
    auto form = createWindow();
    auto acceleratorOf = [](const QString& text) -> QChar {
        QString caption = text.section(QLatin1Char('\t'), 0, 0);
        caption.replace(QStringLiteral("&&"), QString());
        const qsizetype at = caption.indexOf(QLatin1Char('&'));
        return at >= 0 && at + 1 < caption.size() ? caption.at(at + 1).toLower() : QChar();
    };
    auto checkLevel = [&](const QString& level, const QList<QAction*>& items) {
        QSet<QChar> seen;
        for (QAction* item : items) {
            if (item->isSeparator() || qobject_cast<QWidgetAction*>(item))
                continue;
            const QChar accelerator = acceleratorOf(item->text());
            if (accelerator.isNull())
                continue;
            EXPECT_FALSE(seen.contains(accelerator)) << level.toStdString() << ": " << item->text().toStdString();
            seen.insert(accelerator);
        }
    };
    checkLevel("menu bar", form->TBToolbar2->actions());
    EXPECT_TRUE(form->mnuFile->title().contains('&'));
    for (QAction* top : form->TBToolbar2->actions())
        if (top->menu())
            checkLevel(top->menu()->objectName(), top->menu()->actions());
    for (QMenu* popup : {form->mnuRight, form->mnuRightFile, form->mnuRightTab})
        checkLevel(popup->objectName(), popup->actions());

    // A language file with "rethinkhotkeys=0" keeps the captions as they
    // stand.
    ASSERT_TRUE(writeBytes(programDir + "/lang/plain.lng", ";rethinkhotkeys=0\n2000,File\n"));
    ASSERT_TRUE(LoadLanguageFile("plain.lng"));
    EXPECT_FALSE(RethinkHotKeys);
    form->ApplyLanguage();
    EXPECT_EQ(form->mnuFile->title(), "File");
    EXPECT_EQ(form->findChild<QAction*>("mnuNewTab")->text(), GetText(2229) + "\tCtrl+N");
    ASSERT_TRUE(LoadLanguageFile("english.lng"));
}

TEST_F(CaptionsTest, UserTextItemsShowThirtyCharactersAndTheirKeys)
{
    EXPECT_EQ(UserTextMenuCaption(1, "done"), "&1: done\tCtrl+1");
    const QString thirty(30, QLatin1Char('x'));
    EXPECT_EQ(UserTextMenuCaption(2, thirty), "&2: " + thirty + "\tCtrl+2");
    EXPECT_EQ(UserTextMenuCaption(5, thirty + "y"), "&5: " + thirty + "...\tCtrl+5");
    // An ampersand of the text is shown, not made an accelerator.
    EXPECT_EQ(UserTextMenuCaption(4, "R&D && Co"), "&4: R&&D &&&& Co\tCtrl+4");

    auto form = createWindow();
    AAA.UserdefText3 = "signature";
    form->UpdateUserTextMenu();
    EXPECT_EQ(form->findChild<QAction*>("mnuTextUserDef3")->text(), "&3: signature\tCtrl+3");
}

// A language chosen while the program runs reaches everything a restart in
// that language would show: the toolbars' names and the note tree's top
// node as well as the menus.
TEST_F(CaptionsTest, ALanguageSwitchRenamesMenusAndToolbars)
{
    ASSERT_TRUE(QFile::copy(testsupport::resourceDir() + "/lang/german.lng", programDir + "/lang/german.lng"));
    auto form = createWindow();
    ASSERT_TRUE(ReloadLanguageFile("german.lng"));
    form->ApplyLanguage();
    EXPECT_EQ(withoutAccelerator(form->mnuFile->title()).toStdString(), "Datei");
    EXPECT_EQ(form->TBFile->accessibleName().toStdString(), "Datei");
    EXPECT_EQ(form->TBGraph->windowTitle().toStdString(), GetText(2540).toStdString());
    EXPECT_EQ(form->TBGroups->accessibleName().toStdString(), GetText(2305).toStdString());
    EXPECT_EQ(form->TBClips->accessibleName().toStdString(), GetText(2309).toStdString());
    ASSERT_NE(form->FRootNode, nullptr);
    EXPECT_EQ(form->FRootNode->Data.Name.toStdString(), "Notizen");
    ASSERT_TRUE(ReloadLanguageFile("english.lng"));

    // The find and replace dialogs of table notes, kept once made, follow
    // too.
    form->FindDialog1 = new TFindDialog(form.get(), false);
    form->ReplaceDialog1 = new TFindDialog(form.get(), true);
    form->FindDialog1->show();
    ASSERT_TRUE(ReloadLanguageFile("german.lng"));
    form->ApplyLanguage();
    EXPECT_EQ(form->FindDialog1->windowTitle().toStdString(), "Suchen");
    EXPECT_EQ(form->FindDialog1->pbFindNext->text().toStdString(), "Weitersuchen");
    EXPECT_EQ(form->ReplaceDialog1->windowTitle().toStdString(), "Ersetzen");
    EXPECT_EQ(form->ReplaceDialog1->pbReplaceAll->text().toStdString(), "Alle ersetzen");
    ASSERT_TRUE(ReloadLanguageFile("english.lng"));
}

// A fatal end after a language switch reports the language in use, not the
// one of the start.
TEST_F(CaptionsTest, TheReportOfAFatalEndNamesTheLanguageInUse)
{
    ASSERT_TRUE(
        QFile::copy(testsupport::resourceDir() + "/lang/german.lng", programDir + "/lang/german.lng"));
    auto form = createWindow();
    EXPECT_TRUE(PreparedSignalReportHeader().contains("QV_Language        : english.lng\r\n"));
    AAA.Language = "german.lng";
    ASSERT_TRUE(ReloadLanguageFile(AAA.Language));
    form->ApplyLanguage();
    EXPECT_TRUE(PreparedSignalReportHeader().contains("QV_Language        : german.lng\r\n"))
        << PreparedSignalReportHeader().toStdString();
    AAA.Language = "english.lng";
    ASSERT_TRUE(ReloadLanguageFile(AAA.Language));
    form->ApplyLanguage();
}

// The longer German column headers of the organizer grids are shown whole
// while a column has its design width; a column the user sized keeps it.
TEST_F(CaptionsTest, GridColumnsAtTheirDesignWidthShowTheirWholeHeader)
{
    ASSERT_TRUE(
        QFile::copy(testsupport::resourceDir() + "/lang/german.lng", programDir + "/lang/german.lng"));
    auto form = createWindow();
    ASSERT_TRUE(ReloadLanguageFile("german.lng"));
    TNxColumn* due = form->NextGridTodo1->ColumnByName("colTodoDueDate");
    TNxColumn* finish = form->NextGridTodo1->ColumnByName("colTodoFinishDate");
    ASSERT_TRUE(due && finish);
    finish->SetWidth(40); // sized by the user
    form->ApplyLanguage();
    const QFontMetrics metrics = form->NextGridTodo1->horizontalHeader()->fontMetrics();
    for (const char* name : {"colTodoGroup", "colTodoDueDate", "colTodoCompletion", "colAdrName",
                             "colAdrCompany", "colAdrPostAddress", "colPlannerStartDate"}) {
        for (TQVNextGrid* grid : {form->NextGridTodo1, form->NextGridAdr1, form->NextGridPlanner1}) {
            if (TNxColumn* column = grid->ColumnByName(name)) {
                EXPECT_GT(column->Width(), metrics.horizontalAdvance(column->Caption())) << name;
            }
        }
    }
    EXPECT_EQ(due->Caption().toStdString(), "Fälligkeitsdatum");
    EXPECT_EQ(finish->Width(), 40);
    ASSERT_TRUE(ReloadLanguageFile("english.lng"));
}

// The note and priority columns of the to-do list show only their images:
// choosing another language leaves them, and so the room of the subject
// beside them, as they were.
TEST_F(CaptionsTest, ImageOnlyColumnsKeepTheirWidthAtALanguageSwitch)
{
    ASSERT_TRUE(
        QFile::copy(testsupport::resourceDir() + "/lang/german.lng", programDir + "/lang/german.lng"));
    auto form = createWindow();
    // As at a start: the grids get their run-time set-up at the first show.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->ShowModule(form->tsRightTodo);
    QList<TNxColumn*> imageOnly;
    for (TQVNextGrid* grid : {form->NextGridTodo1, form->NextGridAdr1, form->NextGridPlanner1})
        for (int i = 0; i < grid->ColumnCount(); ++i)
            if (grid->Column(i)->HasOption(coHeaderImageOnly))
                imageOnly << grid->Column(i);
    ASSERT_GE(imageOnly.size(), 3);
    QList<int> widths;
    for (TNxColumn* column : imageOnly)
        widths << column->Width();
    for (const char* language : {"german.lng", "english.lng", "german.lng"}) {
        ASSERT_TRUE(ReloadLanguageFile(language));
        form->ApplyLanguage();
        for (int i = 0; i < imageOnly.size(); ++i)
            EXPECT_EQ(imageOnly[i]->Width(), widths[i])
                << imageOnly[i]->Name().toStdString() << " " << language;
    }
    ASSERT_TRUE(ReloadLanguageFile("english.lng"));
}

// A translator's "&" (doubled by the loader so menus show one) reads single
// in hints, labels, group and panel headers and the toolbars' accessible names; menus, buttons and
// labels that name a field keep it doubled, which they show as one "&".
TEST_F(CaptionsTest, AnAmpersandOfTheLanguageFileShowsOnceInHintsAndLabels)
{
    QWidget host;
    auto* label = new QLabel(&host);
    auto* fieldLabel = new QLabel(&host);
    fieldLabel->setBuddy(new QLineEdit(&host));
    auto* toolbar = new QToolBar(&host);
    auto* button = new QPushButton(&host);
    auto* action = new QAction(&host);
    auto* group = new TRzGroup(QString(), &host);
    auto* panel = new TQVPanel(&host);
    const QString doubled = QStringLiteral("Text && Farbe");
    for (QObject* component :
         std::initializer_list<QObject*>{label, fieldLabel, toolbar, button, action, group, panel}) {
        SetComponentCaption(component, doubled);
        SetComponentHint(component, doubled);
    }
    EXPECT_EQ(label->text().toStdString(), "Text & Farbe");
    EXPECT_EQ(fieldLabel->text().toStdString(), "Text && Farbe");
    EXPECT_EQ(toolbar->accessibleName().toStdString(), "Text & Farbe");
    EXPECT_EQ(button->text().toStdString(), "Text && Farbe");
    EXPECT_EQ(action->text().toStdString(), "Text && Farbe");
    EXPECT_EQ(group->Caption().toStdString(), "Text & Farbe");
    EXPECT_EQ(panel->MyHeaderCaption().toStdString(), "Text & Farbe");
    for (QWidget* widget : std::initializer_list<QWidget*>{label, toolbar, button})
        EXPECT_EQ(widget->toolTip().toStdString(), "Text & Farbe") << widget->metaObject()->className();
    EXPECT_EQ(action->toolTip().toStdString(), "Text & Farbe");

    // The same through the window with a file whose hint holds an "&".
    QByteArray german = readBytes(testsupport::resourceDir() + "/lang/german.lng");
    german.replace("\n2255,", "\n2255,Text & Farbe ;");
    ASSERT_TRUE(writeBytes(programDir + "/lang/amp.lng", german));
    auto form = createWindow();
    ASSERT_TRUE(ReloadLanguageFile("amp.lng"));
    form->ApplyLanguage();
    const QAction* textColor = form->findChild<QAction*>("pbTextColor");
    ASSERT_NE(textColor, nullptr);
    EXPECT_TRUE(textColor->toolTip().startsWith("Text & Farbe ;")) << textColor->toolTip().toStdString();
    ASSERT_TRUE(ReloadLanguageFile("english.lng"));
}
