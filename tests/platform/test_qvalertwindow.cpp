// The pop-up notice: on top without focus, closes itself, a click runs its
// action.
#include "qvalertwindow.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(QVAlertWindow, PopsUpWithoutFocusAndClosesAfterItsDelay)
{
    QVAlertWindow alert;
    EXPECT_EQ(alert.CloseDelay(), 7000);
    // The delay is in milliseconds and is set before Popup, sparing the test the default seven
    // seconds.
    alert.SetCloseDelay(50);
    alert.Popup("QV-Quorvane Today", "2 overdue to-dos\r\n1 appointments today\r\n", "Options...");
    EXPECT_TRUE(alert.isVisible());
    EXPECT_TRUE(alert.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(alert.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(alert.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(alert.Caption(), QStringLiteral("QV-Quorvane Today"));
    // Each CRLF becomes a single line feed, and the break at the end of the text is dropped.
    EXPECT_EQ(alert.Text(), QStringLiteral("2 overdue to-dos\n1 appointments today"));
    EXPECT_EQ(alert.OptionsText(), QStringLiteral("Options..."));
    // Waiting runs the event loop, which the closing timer needs. The 30 seconds are a ceiling:
    // the wait ends once the window is hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alert.isVisible(); }, 30000));
}

TEST(QVAlertWindow, ClickRunsItsActionAndCloses)
{
    QVAlertWindow alert;
    int clicks = 0;
    alert.Popup("Caption", "Text", QString());
    QTest::mouseClick(&alert, Qt::LeftButton);
    EXPECT_FALSE(alert.isVisible()); // no action set: it only closes
    alert.OnClick = [&] { ++clicks; };
    // The same window is shown again after closing, now with an action.
    alert.Popup("Caption", "Text", QString());
    QTest::mouseClick(&alert, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(alert.isVisible());
}
