// The shown digits of a number do not depend on the C library's locale: the
// application object hands the user's locale to the C library, and one with
// a decimal comma must not put its comma into the digits the formats use.
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "qvnumberformat.h"

namespace {

// A German locale of the C library for LC_NUMERIC, made with localedef in
// a folder of the test (the machine need not have one), for the lifetime
// of the object.
class CommaCLocale
{
public:
    CommaCLocale()
    {
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty() || !folder.isValid())
            return;
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                  QStringLiteral("UTF-8"), folder.filePath(QStringLiteral("de_DE.UTF-8"))});
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished(10000);
            return;
        }
        const QByteArray savedPath = qgetenv("LOCPATH");
        const bool hadPath = qEnvironmentVariableIsSet("LOCPATH");
        qputenv("LOCPATH", QFile::encodeName(folder.path()));
        previous = std::setlocale(LC_NUMERIC, nullptr);
        active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        if (hadPath)
            qputenv("LOCPATH", savedPath);
        else
            qunsetenv("LOCPATH");
    }
    ~CommaCLocale()
    {
        if (active)
            std::setlocale(LC_NUMERIC, previous.c_str());
    }
    CommaCLocale(const CommaCLocale&) = delete;
    CommaCLocale& operator=(const CommaCLocale&) = delete;

    bool active = false;

private:
    QTemporaryDir folder;
    std::string previous;
};

} // namespace

TEST(NumberFormatCLocale, DigitsDoNotTakeTheDecimalCommaOfTheCLibrary)
{
    CommaCLocale comma;
    if (!comma.active)
        GTEST_SKIP() << "no German locale for the C library can be made here (localedef, locales data)";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5") << "the C library's locale did not change";

    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    // Numbers whose shortest form needs more than 15 digits, so they are
    // rounded to 15.
    const struct
    {
        double value;
        const char* english;
        const char* german;
    } cases[] = {
        {0.1 + 0.2, "0.3", "0,3"},
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
        {-1.0 / 7, "-0.142857142857143", "-0,142857142857143"},
        {123456789012345678.0, "1.23456789012346E+17", "1,23456789012346E+17"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGeneralNumber(c.value, en), QString::fromLatin1(c.english)) << c.english;
        EXPECT_EQ(FormatGeneralNumber(c.value, de), QString::fromLatin1(c.german)) << c.german;
        EXPECT_EQ(FormatNumberWithCode(c.value, QStringLiteral("General"), en),
                  QString::fromLatin1(c.english));
    }
}
