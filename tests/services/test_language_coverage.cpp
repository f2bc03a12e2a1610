// Every language-text number the code passes to GetText must have its line in
// the English language file, which is the fallback for every other language.
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <gtest/gtest.h>

#include "testsupport.h"

namespace {

// Collects the numbers that start a line of the English file as four digits and a comma. toInt
// drops leading zeros, so a line starting "0042," is stored as 42 and matches a call GetText(42).
// Other lines are skipped.
QSet<int> numbersInEnglishFile()
{
    QSet<int> numbers;
    const QByteArray bytes = testsupport::readBytes(testsupport::resourceDir() + "/lang/english.lng");
    const QString text = QString::fromUtf8(bytes);
    // Without MultilineOption the ^ would match only at the start of the whole text, and at most
    // one number would be found.
    static const QRegularExpression line(QStringLiteral("^(\\d{4}),"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(text); it.hasNext();)
        numbers.insert(it.next().captured(1).toInt());
    return numbers;
}

} // namespace

TEST(LanguageCoverage, EnglishFileExistsAndIsUtf8)
{
    const QByteArray bytes = testsupport::readBytes(testsupport::resourceDir() + "/lang/english.lng");
    ASSERT_FALSE(bytes.isEmpty());
    QStringDecoder decoder(QStringDecoder::Utf8);
    (void)decoder.decode(bytes);
    EXPECT_FALSE(decoder.hasError());
}

TEST(LanguageCoverage, EveryNumberUsedInTheCodeHasAnEnglishText)
{
    const QSet<int> known = numbersInEnglishFile();
    // Matches only a call whose sole argument is a decimal literal, such as GetText( 42 ). A
    // variable, a sum or a second argument does not match, so such calls are not checked here.
    static const QRegularExpression call(QStringLiteral("\\bGetText\\s*\\(\\s*(\\d+)\\s*\\)"));
    QStringList missing;
    QDirIterator it(QStringLiteral(QV_SOURCE_DIR) + "/src", {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString code = QString::fromUtf8(testsupport::readBytes(path));
        for (auto m = call.globalMatch(code); m.hasNext();) {
            const int number = m.next().captured(1).toInt();
            // Misses are gathered instead of failing at once, so one run names each number with
            // its file. A number used twice is listed twice.
            if (!known.contains(number))
                missing << QStringLiteral("%1 (%2)").arg(number).arg(QFileInfo(path).fileName());
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
}
