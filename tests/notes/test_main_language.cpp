// The language chosen while notes are open: the tabs follow the new
// language, and what was typed stays in its note.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include "QVComboBox.h"
#include "QVNextGrid.h"
#include "dlg_language.h"
#include "mainwindow_fixture.h"
#include "mynote.h"
#include "mytranstext.h"
#include "qvrichedit.h"

namespace {

class LanguageSwitchTest : public windowfixture::StartedWindowTest
{
protected:
    void writeProgramFiles() override
    {
        StartedWindowTest::writeProgramFiles();
        ASSERT_TRUE(
            QFile::copy(testsupport::resourceDir() + "/lang/german.lng", programDir + "/lang/german.lng"));
    }
    void writeNotes() override
    {
        writeNote("Diary.rvf", testsupport::rvf("monday"));
        writeNote("Work/Plans.rvf", testsupport::rvf("goals"));
    }

    // Chooses a language in the dialog of the Options menu and closes it.
    void chooseLanguage(const QString& choice)
    {
        windowfixture::answerDialog<TdlgLanguage>([choice](TdlgLanguage* dialog) {
            dialog->cmbLanguage->setCurrentIndex(dialog->cmbLanguage->findText(choice));
            dialog->OKBtn->click();
        });
        form->mnuLanguageClick();
        ASSERT_EQ(AAA.Language, choice + ".lng");
    }
    QString tabHint(int index) const { return form->QVPageControl1->tabToolTip(index); }
    QString tabCaption(int index) const { return form->QVPageControl1->tabText(index); }
};

} // namespace

// A tab shows its note's name and folder in its hint, an empty tab says it
// holds no note; both follow a language switch and the switch back.
TEST_F(LanguageSwitchTest, TabHintsAndTheEmptyTabFollowTheLanguage)
{
    typeInto("Diary.rvf", false, " and tuesday");
    typeInto("Work/Plans.rvf", true, " for May");
    form->ActionNewTabExecute();
    ASSERT_EQ(form->QVPageControl1->count(), 3);
    ASSERT_EQ(tabCaption(2).toStdString(), "(no note)");
    ASSERT_EQ(tabHint(1).toStdString(), "Note Plans\r\nFolder: /Work/");

    chooseLanguage("german");
    EXPECT_EQ(tabHint(0).toStdString(), "Notiz Diary\r\nOrdner: /");
    EXPECT_EQ(tabHint(1).toStdString(), "Notiz Plans\r\nOrdner: /Work/");
    EXPECT_EQ(tabCaption(1).toStdString(), "Plans");
    EXPECT_EQ(tabCaption(2).toStdString(), "(keine Notiz)");
    EXPECT_TRUE(tabHint(2).isEmpty());

    chooseLanguage("english");
    EXPECT_EQ(tabHint(0).toStdString(), "Note Diary\r\nFolder: /");
    EXPECT_EQ(tabCaption(2).toStdString(), "(no note)");

    // Nothing typed before the switches was lost or saved on the way.
    form->QVPageControl1->setCurrentIndex(1);
    ASSERT_TRUE(currentNote());
    EXPECT_TRUE(currentNote()->IsModified());
    EXPECT_TRUE(currentNote()->RichEdit->document()->toPlainText().contains("goals for May"));
    form->QVPageControl1->setCurrentIndex(0);
    ASSERT_TRUE(currentNote());
    EXPECT_TRUE(currentNote()->RichEdit->document()->toPlainText().contains("monday and tuesday"));
}

// The week view's header names the week ("Week 53") in the language chosen
// while the calendar is shown.
TEST_F(LanguageSwitchTest, TheWeekViewHeaderFollowsTheLanguage)
{
    form->mnuModuleCalendarClick();
    form->PageControlPlanner->setCurrentWidget(form->tsPlannerWeek);
    ASSERT_TRUE(form->NxPanelPlannerWeek->text().contains("(Week "));

    chooseLanguage("german");
    EXPECT_TRUE(form->NxPanelPlannerWeek->text().contains("(Woche "))
        << form->NxPanelPlannerWeek->text().toStdString();
    chooseLanguage("english");
    EXPECT_TRUE(form->NxPanelPlannerWeek->text().contains("(Week "))
        << form->NxPanelPlannerWeek->text().toStdString();
}

// The to-do list's date columns start as wide as a whole date; the German
// "Fälligkeitsdatum" is wider. Chosen while the program runs, and again at
// the next start with the layout the English session saved, the header shows
// whole; a width the person gave the column stays.
TEST_F(LanguageSwitchTest, TheDueDateHeaderShowsWholeAfterASwitchAndAtTheNextStart)
{
    form->mnuModuleTodoClick();
    auto dueDate = [this] { return form->NextGridTodo1->ColumnByName("colTodoDueDate"); };
    auto headerFits = [this](TNxColumn* column) {
        const QFontMetrics metrics = form->NextGridTodo1->horizontalHeader()->fontMetrics();
        return column->Width() > metrics.horizontalAdvance(column->Caption());
    };
    ASSERT_TRUE(dueDate());
    form->SaveAll(false, false); // the English layout, as the person left it

    chooseLanguage("german");
    ASSERT_EQ(dueDate()->Caption().toStdString(), "Fälligkeitsdatum");
    EXPECT_TRUE(headerFits(dueDate())) << dueDate()->Width();

    form.reset();
    form = createWindow();
    showAndStart(*form);
    form->mnuModuleTodoClick();
    ASSERT_EQ(dueDate()->Caption().toStdString(), "Fälligkeitsdatum");
    EXPECT_TRUE(headerFits(dueDate())) << dueDate()->Width();

    // Sized by the person, narrower than its header: kept through a switch.
    chooseLanguage("english");
    dueDate()->SetWidth(50);
    chooseLanguage("german");
    EXPECT_EQ(dueDate()->Width(), 50);
}
