// The shared progress window goes away with the main window and comes back
// with it from the tray.
#include <gtest/gtest.h>

#include "mytool_forms.h"
#include "qvProgress.h"
#include "tray_support.h"

namespace {

class ProgressReturnTest : public traytest::WindowTest
{
protected:
    void SetUp() override
    {
        traytest::WindowTest::SetUp();
        SetMainFormWidget(window.get());
    }
    void TearDown() override
    {
        CloseProgressWindow();
        SetMainFormWidget(nullptr);
        traytest::WindowTest::TearDown();
    }
};

} // namespace

TEST_F(ProgressReturnTest, TheProgressWindowFollowsTheMainWindowToTheTrayAndBack)
{
    ShowProgressWindow(window.get(), QStringLiteral("Backup"), QStringLiteral("Please wait"));
    ASSERT_NE(ProgressWindow(), nullptr);
    EXPECT_TRUE(ProgressWindow()->isVisible());

    window->ActionToTraybarExecute();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(ProgressWindow()->isVisible());
    EXPECT_TRUE(ProgressWindowInUse);

    window->TrayIcon1Click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(ProgressWindow()->isVisible());

    // Once closed, nothing comes back.
    CloseProgressWindow();
    window->ActionToTraybarExecute();
    window->TrayIcon1Click();
    EXPECT_EQ(ProgressWindow(), nullptr);
}
