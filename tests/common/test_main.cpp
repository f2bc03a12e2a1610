// Test entry point: every suite runs inside an offscreen QApplication so
// widgets and data units can be tested alike without a display.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The same locale on every machine: the suites expect the numbers,
    // dates, collation and letter case of the C locale whatever the
    // developer's own is (programs the tests start, like LibreOffice,
    // inherit it). A test of another locale sets that locale itself.
    qputenv("LC_ALL", "C.UTF-8");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
