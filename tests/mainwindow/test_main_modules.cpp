// The module switch, the navigation bar, the note-panel width rules and the
// planner time scale.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "QVNextGrid.h"
#include "QVPageBook.h"
#include "main_navigationbar.h"
#include "mytool_forms.h"
#include "test_main_support.h"
#include "uTodo.h"

using maintest::MainWindowTest;

namespace {

class ModulesTest : public MainWindowTest
{
protected:
    std::unique_ptr<TfrmMain> form;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        form = createWindow();
        showAndStart(*form);
    }
    void TearDown() override
    {
        form.reset();
        MainWindowTest::TearDown();
    }

    bool noteMenusEnabled() const
    {
        for (QMenu* menu : {form->mnuEdit, form->mnuStyle, form->mnuInsert, form->mnuTable})
            if (!menu->menuAction()->isEnabled())
                return false;
        return true;
    }
};

TEST_F(ModulesTest, EachModuleShowsItsPagesAndItemAndOnlyNotesEnablesTheNoteMenus)
{
    struct Case
    {
        QAction* item;
        QWidget* right;
        QWidget* left;
        int barIndex;
    };
    const Case cases[] = {
        {form->mnuModuleTodo, form->tsRightTodo, form->tsLeftTodo, 1},
        {form->mnuModuleCalendar, form->tsRightCalendar, form->tsLeftCalendar, 2},
        {form->mnuModuleContacts, form->tsRightAdr, form->tsLeftAdr, 3},
        {form->mnuModuleNotes, form->tsRightNotes, form->tsLeftNotes, 0},
    };
    ASSERT_TRUE(form->IsNotesModule());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.barIndex);
        c.item->trigger();
        EXPECT_EQ(form->QVPageBookRight->currentWidget(), c.right);
        EXPECT_EQ(form->QVPageBookLeft->currentWidget(), c.left);
        EXPECT_EQ(form->NxOutlookBar1->ItemIndex(), c.barIndex);
        EXPECT_EQ(noteMenusEnabled(), c.barIndex == 0);
        EXPECT_EQ(form->TBDock1->isVisible(), c.barIndex == 0);
        EXPECT_EQ(form->IsNotesModule(), c.barIndex == 0);
        EXPECT_EQ(form->IsTodoModule(), c.barIndex == 1);
        EXPECT_EQ(form->IsCalendarModule(), c.barIndex == 2);
        EXPECT_EQ(form->IsContactsModule(), c.barIndex == 3);
    }

    // A click on a bar item switches as well; any other page means notes.
    form->NxOutlookBar1->ItemButton(3)->click();
    EXPECT_TRUE(form->IsContactsModule());
    form->ShowModule(form->tsPlannerDay);
    EXPECT_TRUE(form->IsNotesModule());
}

TEST_F(ModulesTest, SwitchingToTheToDoListSelectsTheFirstRowOnlyWhenNoneIsSelected)
{
    for (const char* subject : {"a", "b", "c"})
        form->FTodoList->Add()->Subject = QString::fromLatin1(subject);
    form->FillTodoGrid();
    form->NextGridTodo1->ClearSelection();
    form->mnuModuleTodo->trigger();
    EXPECT_EQ(form->NextGridTodo1->currentIndex().row(), 0);

    form->NextGridTodo1->SelectSingleRow(2);
    form->mnuModuleNotes->trigger();
    form->mnuModuleTodo->trigger();
    EXPECT_EQ(form->NextGridTodo1->currentIndex().row(), 2);
}

TEST_F(ModulesTest, TheNavigationBarCarriesTheLeftPagesWhileItIsShown)
{
    ASSERT_TRUE(form->mnuShowNavigationBar->isChecked());
    EXPECT_TRUE(form->NxOutlookBar1->isVisible());
    EXPECT_EQ(form->QVPageBookLeft->parentWidget(), form->NxOutlookBar1);

    form->mnuShowNavigationBar->trigger();
    EXPECT_FALSE(form->mnuShowNavigationBar->isChecked());
    EXPECT_FALSE(form->NxOutlookBar1->isVisible());
    EXPECT_EQ(form->QVPageBookLeft->parentWidget(), form->PanelNotes);
    EXPECT_TRUE(form->QVPageBookLeft->isVisible());
    // Narrower than 180 is allowed without the bar.
    form->SetNotesPanelWidth(170);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->NotesPanelWidth(), 170);

    form->mnuShowNavigationBar->trigger();
    EXPECT_TRUE(form->NxOutlookBar1->isVisible());
    EXPECT_EQ(form->QVPageBookLeft->parentWidget(), form->NxOutlookBar1);
    // With the bar the panel grows back to 180.
    form->SetNotesPanelWidth(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->NotesPanelWidth(), 200);
    form->SetNotesPanelWidth(170);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->NotesPanelWidth(), ScaleToDpi(180));
}

TEST_F(ModulesTest, TheLeftPanelGrowsForTheCaptionsOfTheFilterPages)
{
    form->mnuModuleTodo->trigger();
    // A caption as long as another language's.
    form->cbTodoHideCompleted->setText("Erledigte Aufgaben ausblenden und noch etwas mehr");
    form->FitNotesPanelToItsPages();
    QCoreApplication::processEvents();
    const int needed = form->cbTodoHideCompleted->minimumSizeHint().width();
    EXPECT_GE(form->PanelNotes->minimumWidth(), needed);
    EXPECT_GE(form->NotesPanelWidth(), needed);
    EXPECT_GE(form->cbTodoHideCompleted->width(), needed);
    // The user cannot drag it narrower than that.
    form->SetNotesPanelWidth(150);
    QCoreApplication::processEvents();
    EXPECT_GE(form->NotesPanelWidth(), needed);
}

// A language file's caption far wider than the screen (a translator's
// slip, a pasted paragraph) takes the panel to half the screen at most and
// is cut off there: the window does not grow past the screen, and the notes
// and lists keep their room beside the panel.
TEST_F(ModulesTest, ACaptionWiderThanTheScreenIsCutOffInTheLeftPanel)
{
    form->mnuModuleTodo->trigger();
    QCoreApplication::processEvents();
    const int windowWidth = form->width();
    const int screenWidth = form->screen()->availableGeometry().width();
    form->cbTodoHideCompleted->setText(
        QString("Erledigte Aufgaben ausblenden und noch etwas mehr ").repeated(40));
    ASSERT_GT(form->cbTodoHideCompleted->minimumSizeHint().width(), screenWidth);
    form->FitNotesPanelToItsPages();
    QCoreApplication::processEvents();
    EXPECT_LE(form->PanelNotes->minimumWidth(), screenWidth / 2);
    EXPECT_LE(form->minimumSizeHint().width(), screenWidth);
    EXPECT_EQ(form->width(), windowWidth);
    EXPECT_GT(form->tsRightTodo->width(), 0);
}

TEST(PlannerTimeScale, MinutesGiveTheViewsScaleIndex)
{
    const int cases[][2] = {{5, 0}, {10, 1}, {15, 2}, {30, 4}, {60, 5}, {20, 4}, {0, 4}, {-5, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(PlannerTimeScaleIndex(c[0]), c[1]) << c[0];
}

TEST(NavigationBar, ItemsBeyondTheDisplayCountBecomeSmallButtons)
{
    TNavigationBar bar;
    for (const char* caption : {"Notes", "To-do", "Calendar", "Contacts"})
        bar.AddItem(caption);
    bar.show();
    int selected = -1;
    QObject::connect(&bar, &TNavigationBar::Select, [&selected](int index) { selected = index; });
    bar.SetItemIndex(2);
    EXPECT_EQ(selected, -1); // set from code: no Select
    bar.ItemButton(1)->click();
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(bar.ItemIndex(), 1);
    EXPECT_EQ(bar.ItemButton(0)->accessibleName(), "Notes");

    bar.SetDisplayCount(2);
    EXPECT_EQ(bar.ItemButton(1)->parentWidget(), bar.ItemButton(0)->parentWidget());
    EXPECT_NE(bar.ItemButton(2)->parentWidget(), bar.ItemButton(0)->parentWidget());
    EXPECT_TRUE(bar.ItemButton(3)->isVisible());
}

// The buttons keep their designed height at the normal font and grow with
// a large one, also in a bar as low as it can be.
TEST(NavigationBar, TheButtonsAreTallEnoughForTheirFont)
{
    for (int points : {9, 16, 20}) {
        SCOPED_TRACE(points);
        TNavigationBar bar;
        QFont font = bar.font();
        font.setPointSize(points);
        bar.setFont(font);
        for (const char* caption : {"Notes", "To-do list", "Calendar", "Contacts"})
            bar.AddItem(caption);
        bar.SetDisplayCount(3);
        bar.resize(200, bar.minimumSizeHint().height());
        bar.show();
        QCoreApplication::processEvents();
        for (int i = 0; i < 4; ++i) {
            QToolButton* button = bar.ItemButton(i);
            EXPECT_GE(button->height(), i < 3 ? 28 : 22) << i;
            EXPECT_GE(button->height(), button->fontMetrics().height()) << i;
        }
    }
}

// Buttons past the display count sit in one small row: each shows its
// picture alone with the caption as its tooltip (captions cut to "C…" could
// not be told apart); the full-width buttons show picture and caption, a
// button without a picture its caption. The styles follow a later change
// of the count.
TEST(NavigationBar, SmallButtonsShowTheirPictureAndFullWidthOnesTheirCaptionBesideIt)
{
    TNavigationBar bar;
    QPixmap picture(16, 16);
    picture.fill(Qt::darkBlue);
    const char* captions[] = {"Notes", "To-do list", "Calendar", "Contacts"};
    for (const char* caption : captions)
        bar.AddItem(caption);
    for (int i = 0; i < 3; ++i)
        bar.ItemButton(i)->setIcon(QIcon(picture));
    bar.UpdateButtonStyles();
    struct Case
    {
        int displayCount;
        Qt::ToolButtonStyle styles[4];
    };
    const Case cases[] = {
        {9,
         {Qt::ToolButtonTextBesideIcon, Qt::ToolButtonTextBesideIcon, Qt::ToolButtonTextBesideIcon,
          Qt::ToolButtonTextOnly}},
        {1,
         {Qt::ToolButtonTextBesideIcon, Qt::ToolButtonIconOnly, Qt::ToolButtonIconOnly,
          Qt::ToolButtonTextOnly}},
        {0, {Qt::ToolButtonIconOnly, Qt::ToolButtonIconOnly, Qt::ToolButtonIconOnly, Qt::ToolButtonTextOnly}},
        {4,
         {Qt::ToolButtonTextBesideIcon, Qt::ToolButtonTextBesideIcon, Qt::ToolButtonTextBesideIcon,
          Qt::ToolButtonTextOnly}},
    };
    for (const Case& c : cases) {
        bar.SetDisplayCount(c.displayCount);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(bar.ItemButton(i)->toolButtonStyle(), c.styles[i]) << c.displayCount << " " << i;
            EXPECT_EQ(bar.ItemButton(i)->toolTip(), captions[i]);
        }
    }
}

} // namespace
