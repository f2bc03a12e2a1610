// The shared progress window: shown over the main window, never closable,
// kept while the main window is away and shown again on its return.
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "QVHtmLabel.h"
#include "QVLabel.h"
#include "QVPanel.h"
#include "mytool_forms.h"
#include "qvGauge.h"
#include "qvProgress.h"

namespace {

class ProgressWindowTest : public ::testing::Test
{
protected:
    QWidget mainForm;

    void SetUp() override
    {
        mainForm.setGeometry(100, 100, 600, 400);
        SetMainFormWidget(&mainForm);
    }
    void TearDown() override
    {
        CloseProgressWindow();
        SetMainFormWidget(nullptr);
    }
};

} // namespace

TEST_F(ProgressWindowTest, WaitsWhileTheMainWindowIsAwayAndComesBackWithIt)
{
    mainForm.showMinimized();
    ShowProgressWindow(nullptr, "Closing", "Saving notes\r\nand lists");
    TQVProgress* window = ProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ProgressWindowInUse);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->labelCaption->text(), "Closing");
    EXPECT_EQ(window->QVHtmLabel1->text(), "Saving notes<br>and lists");
    EXPECT_TRUE(window->PanelCancel->isHidden());
    EXPECT_TRUE(window->ProgressBar1->isHidden());
    EXPECT_TRUE(window->QVGauge1->isHidden());
    EXPECT_FALSE(window->QVGauge1->isEnabled());

    mainForm.showNormal();
    ReshowProgressWindow();
    EXPECT_TRUE(window->isVisible());

    // A second show reuses the window.
    ShowProgressWindow(nullptr, "Again", "Text");
    EXPECT_EQ(ProgressWindow(), window);

    CloseProgressWindow();
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_FALSE(ProgressWindowInUse);
    ReshowProgressWindow();
    CloseProgressWindow();
}

TEST_F(ProgressWindowTest, IsCentredOnTheFormAndRefusesToClose)
{
    QWidget form;
    form.setGeometry(200, 300, 401, 301);
    mainForm.show();
    ShowProgressWindow(&form, "Caption", "Text");
    TQVProgress* window = ProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    const QRect frame = form.frameGeometry();
    EXPECT_EQ(window->x(), frame.left() + frame.width() / 2 - window->width() / 2);
    EXPECT_EQ(window->y(), frame.top() + frame.height() / 2 - window->height() / 2);
    EXPECT_EQ(window->height(), ScaleToDpi(200));

    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    window->reject();
    EXPECT_TRUE(window->isVisible());

    window->PanelCancel->show();
    window->pbCancel->click();
    EXPECT_TRUE(window->Cancelled);
    EXPECT_FALSE(window->pbCancel->isEnabled());
    ShowProgressWindow(nullptr, "Caption", "Text");
    EXPECT_FALSE(window->Cancelled);
}

// A message shown while the window is up (a note that could not be saved
// while closing) stays in front of it: the window going to the front would
// hide the box it waits for, and the close would seem to hang.
TEST_F(ProgressWindowTest, StaysBehindAMessageOpenedOverIt)
{
    mainForm.show();
    ShowProgressWindow(&mainForm, "Closing", "Saving notes");
    TQVProgress* window = ProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->MayComeToFront());

    QMessageBox box(QMessageBox::Information, "QV-Quorvane", "Error: Could not save file", QMessageBox::Ok,
                    &mainForm);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    EXPECT_FALSE(window->MayComeToFront());
    box.hide();
    EXPECT_TRUE(window->MayComeToFront());
    window->hide();
    EXPECT_FALSE(window->MayComeToFront());
}
