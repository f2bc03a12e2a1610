// String, number and name helpers: the edge behaviour that stored files and
// other units rely on.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "test_printers.h"

#include "mytool.h"
#include "testsupport.h"

// Pins the exact results of the text, number and file name helpers where an edge could go either
// way: empty input, counts out of range, overflow, characters of several code units. Some helpers
// return a new text, while FillChars and the ExtractFirst functions change the one passed in, so
// the checks after them depend on the order of the calls. The tests for unique file names write
// real files into a temporary folder, because the answer depends on what is there already.
TEST(MyToolStrings, PaddingRepeatAndSlices)
{
    EXPECT_EQ(PadLeftZeros(QStringLiteral("7"), 3), "007");
    // The result has the exact width asked for: a longer text loses its leading characters.
    EXPECT_EQ(PadLeftZeros(QStringLiteral("1234"), 3), "234");
    EXPECT_EQ(PadLeftZeros(42, 5), "00042");
    EXPECT_EQ(RepeatString(QStringLiteral("ab"), 3), "ababab");
    EXPECT_EQ(RepeatString(QStringLiteral("ab"), 0), "");
    EXPECT_EQ(LeftStr(QStringLiteral("abc"), 5), "abc");
    EXPECT_EQ(RightStr(QStringLiteral("abcdef"), 2), "ef");
    EXPECT_EQ(LeftStr(QStringLiteral("abc"), -1), "");

    QString s = QStringLiteral("abcdef");
    // Positions count from one, so start 2 and count 3 overwrite "bcd".
    FillChars(s, QLatin1Char('*'), 2, 3);
    EXPECT_EQ(s, "a***ef");
    FillChars(s, QLatin1Char('#'), 5, 10); // never grows the text
    EXPECT_EQ(s, "a***##");
}

TEST(MyToolStrings, TrimmingAndCleaning)
{
    EXPECT_EQ(TrimControlChars(QStringLiteral("\t\r\n  ab c \x01")), "ab c");
    EXPECT_TRUE(IsEmptyTrimmed(QStringLiteral(" \t\r\n")));
    EXPECT_FALSE(IsEmptyTrimmed(QStringLiteral(" x ")));
    // Runs shrink to one blank, but the ends are not trimmed, so the last blank stays.
    EXPECT_EQ(CollapseSpaces(QStringLiteral("a   b  c ")), "a b c ");
    EXPECT_EQ(RemoveTabsAndBreaks(QStringLiteral("a\tb\r\nc")), "abc");
    // With false the length is kept, a blank for each character removed: three for "<b>", then
    // four for "</b>" and one for the stray ">". With true such a run becomes a single blank.
    EXPECT_EQ(StripHtmlTags(QStringLiteral("a<b>x</b>>c"), false), "a   x     c");
    EXPECT_EQ(StripHtmlTags(QStringLiteral("a<b>x</b>>c"), true), "a x c");
    EXPECT_EQ(RemoveQuotes(QStringLiteral("\"abc\"")), "abc");
    EXPECT_EQ(RemoveQuotes(QStringLiteral("'abc'")), "abc");
    EXPECT_EQ(RemoveQuotes(QStringLiteral("\"abc'")), "\"abc'");
    // One quote is both the first and the last character; the result is empty.
    EXPECT_EQ(RemoveQuotes(QStringLiteral("\"")), "");
    EXPECT_EQ(ExtractDigits(QStringLiteral("a1b2c3")), "123");
    EXPECT_EQ(ExtractDigitsA(QByteArray("x9y8")), "98");
    EXPECT_EQ(CountChar(QStringLiteral("a,b,c"), QLatin1Char(',')), 2);
    EXPECT_EQ(CountChar(QString(), QLatin1Char(',')), 0);
}

TEST(MyToolStrings, PositionsCountFromOne)
{
    // "ab" stands at 2 and 5 in "xabyab". Zero means not found, which is why positions start at
    // one.
    EXPECT_EQ(LastPos(QStringLiteral("ab"), QStringLiteral("xabyab")), 5);
    EXPECT_EQ(LastPos(QStringLiteral("q"), QStringLiteral("xab")), 0);
    EXPECT_EQ(PosFrom(QStringLiteral("ab"), QStringLiteral("xabyab"), 3), 5);
    // A start below 1 searches from the beginning, one past the end finds nothing, and an empty
    // search text is found nowhere.
    EXPECT_EQ(PosFrom(QStringLiteral("ab"), QStringLiteral("xabyab"), -4), 2);
    EXPECT_EQ(PosFrom(QString(), QStringLiteral("xab"), 1), 0);
    EXPECT_EQ(PosFrom(QStringLiteral("ab"), QStringLiteral("xab"), 99), 0);
    EXPECT_TRUE(StartsWithStr(QStringLiteral("Hello"), QStringLiteral("He")));
    EXPECT_FALSE(StartsWithStr(QStringLiteral("Hello"), QStringLiteral("he")));
    // An empty prefix gives false, unlike QString::startsWith.
    EXPECT_FALSE(StartsWithStr(QStringLiteral("Hello"), QString()));
    EXPECT_FALSE(StartsWithStr(QStringLiteral("He"), QStringLiteral("Hello")));
}

TEST(MyToolStrings, ExtractFirstFieldAndLine)
{
    QString s = QStringLiteral("one\ttwo\r\nthree");
    // The field ends at a tab or a line break. Of the CR LF after "two" only the CR is removed, so
    // the LF opens the remaining text.
    EXPECT_EQ(ExtractFirstField(s), "one");
    EXPECT_EQ(s, "two\r\nthree");
    EXPECT_EQ(ExtractFirstField(s), "two");
    EXPECT_EQ(s, "\nthree"); // only the one separator goes

    QString lines = QStringLiteral("\r\n\r\nnext");
    // With true one line is taken, even an empty one. With false the whole run of leading breaks
    // goes at once. An empty result therefore doesn't mean that the text is used up; look at what
    // remains.
    EXPECT_EQ(ExtractFirstLine(lines, true), "");
    EXPECT_EQ(lines, "\r\nnext");
    lines = QStringLiteral("\r\n\r\nnext");
    EXPECT_EQ(ExtractFirstLine(lines, false), "");
    EXPECT_EQ(lines, "next");
    EXPECT_EQ(ExtractFirstLine(lines, true), "next");
    EXPECT_EQ(lines, "");

    QByteArray bytes("a\rb\nc");
    // A lone CR ends a line as well.
    EXPECT_EQ(ExtractFirstLineA(bytes, true), "a");
    EXPECT_EQ(bytes, "b\nc");
}

TEST(MyToolStrings, Replacing)
{
    // No re-scan of inserted text; only ASCII letters fold.
    EXPECT_EQ(StringReplaceEx(QStringLiteral("aaa"), QStringLiteral("a"), QStringLiteral("aa"), false), "aaaaaa");
    EXPECT_EQ(StringReplaceEx(QStringLiteral("AbAb"), QStringLiteral("ab"), QStringLiteral("x"), true), "xx");
    EXPECT_EQ(StringReplaceEx(QStringLiteral("AbAb"), QStringLiteral("ab"), QStringLiteral("x"), false), "AbAb");
    EXPECT_EQ(StringReplaceEx(QString::fromUtf8("Ärger ärger"), QString::fromUtf8("ä"), QStringLiteral("ae"), true),
              QString::fromUtf8("Ärger aerger"));
    // An empty search text leaves the input unchanged.
    EXPECT_EQ(StringReplaceEx(QStringLiteral("abc"), QString(), QStringLiteral("x"), false), "abc");
    EXPECT_EQ(StringReplaceAllIgnoreCase(QStringLiteral("<BR><br>"), QStringLiteral("<br>"), QStringLiteral("\n")),
              "\n\n");
    // ReplaceAll ignores case without being told to.
    EXPECT_EQ(ReplaceAll(QStringLiteral("Hello hello"), QStringLiteral("HELLO"), QStringLiteral("x")), "x x");
    EXPECT_EQ(ReplaceAllA(QByteArray("Key=key"), QByteArray("KEY"), QByteArray("k")), "k=k");
    EXPECT_EQ(AnsiStringReplaceEx(QByteArray("aXa"), QByteArray("x"), QByteArray("-"), true), "a-a");
}

TEST(MyToolStrings, WrapText)
{
    // A long word: eleven characters counted up to column 10, the twelfth
    // followed by the forced break.
    const QString word(30, QLatin1Char('x'));
    // A forced line holds the maximum width plus two, here 12, so 30 characters split into 12, 12
    // and 6.
    const QStringList lines = WrapText(word, 5, 10, false).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].size(), 12);
    EXPECT_EQ(lines[1].size(), 12);
    EXPECT_EQ(lines[2].size(), 6);

    // A blank after the minimum width becomes the break; lone breaks become
    // CR LF.
    EXPECT_EQ(WrapText(QStringLiteral("abc defgh ij\nk"), 3, 20, false), "abc defgh\r\nij\r\nk");
    // Inside a tag nothing breaks.
    EXPECT_EQ(WrapText(QStringLiteral("ab <a href=x> cd"), 1, 20, true), "ab\r\n<a href=x>\r\ncd");

    // A forced break falls behind a whole character: a surrogate pair and
    // the combining marks after a letter stay on its line.
    const struct
    {
        // With a maximum of 2 the break is due after four UTF-16 units, as in "abcd" and "ef". In
        // "abc" plus an emoji the fourth unit is half of a pair, so the line takes the fifth too;
        // "ab" plus an emoji fills the four exactly.
        QString text;
        QString wrapped;
    } whole[] = {
        {QStringLiteral("abc\U0001F600de"), QStringLiteral("abc\U0001F600\r\nde")},
        {QStringLiteral("ab\U0001F600\U0001F600d"), QStringLiteral("ab\U0001F600\r\n\U0001F600d")},
        {QStringLiteral("abcu\u0308\u0301de"), QStringLiteral("abcu\u0308\u0301\r\nde")},
        {QStringLiteral("abc\u2764\uFE0Fde"), QStringLiteral("abc\u2764\uFE0F\r\nde")},
        {QStringLiteral("abc\U00020000\U000E0100de"), QStringLiteral("abc\U00020000\U000E0100\r\nde")},
        {QStringLiteral("abcdef"), QStringLiteral("abcd\r\nef")},
    };
    for (const auto& c : whole) {
        EXPECT_EQ(WrapText(c.text, 0, 2, false), c.wrapped) << qPrintable(c.text);
        // A split pair would make a line invalid UTF-16, and a split letter would put a mark at
        // the front of the next line.
        for (const QString& line : WrapText(c.text, 0, 2, false).split(QStringLiteral("\r\n")))
            EXPECT_TRUE(line.isValidUtf16() && !line.front().isMark()) << qPrintable(line);
    }
}

TEST(MyToolNumbers, StrToIntDefEx)
{
    struct Case {
        const char* text;
        int expected;
    };
    // Characters that are neither digit nor sign are skipped, so "1.5" gives 15. Without digits,
    // or outside the range of int, the default comes back: 2147483647 still fits, one more gives
    // 99. The lowest int is written as a subtraction because 2147483648 is no int literal.
    const Case cases[] = {
        {" -12", -12},        {"12 kg", 12},  {"1.5", 15},   {"abc", 99}, {"", 99},
        {"12345678901234567890", 99}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToIntDefEx(QString::fromLatin1(c.text), 99), c.expected) << c.text;
}

TEST(MyToolNumbers, SmallValues)
{
    EXPECT_EQ(FormatThousands(QStringLiteral("1234567")), "1.234.567");
    // Text that already has its separators is not grouped again.
    EXPECT_EQ(FormatThousands(QStringLiteral("1.234")), "1.234");
    EXPECT_EQ(FormatThousands(QStringLiteral("123")), "123");
    EXPECT_EQ(EnsureRange(5, 1, 3), 3);
    EXPECT_EQ(EnsureRange(-5, 1, 3), 1);
    EXPECT_EQ(EnsureRange(2, 5, 3), 3); // high wins
    EXPECT_EQ(MaxInt2(-1, 4), 4);
    EXPECT_EQ(BoolToStr01(true), "1");
    EXPECT_EQ(IfThenStr(false, QStringLiteral("a"), QStringLiteral("b")), "b");
}

TEST(MyToolNames, FileNameChecks)
{
    EXPECT_EQ(FilterFileNameChars(QStringLiteral("a:b?c")), "a-b-c");
    // Nine forbidden characters give nine hyphens: they are replaced one for one, never merged.
    EXPECT_EQ(FilterFileNameChars(QStringLiteral("\"*/:<>?\\|")), "---------");

    for (const char* good : {"Note", "my note.rvf", ".hidden", "a..b", "x."})
        EXPECT_TRUE(IsValidFileName(QString::fromLatin1(good))) << good;
    // Refused are names of nothing but dots and blanks, names with a separator or another reserved
    // character, and names with control characters such as tab or NUL. Dots beside other
    // characters are fine, as the list above shows.
    const QString bad[] = {QString(),
                           QStringLiteral("."),
                           QStringLiteral(".."),
                           QStringLiteral("   "),
                           QStringLiteral(" . ."),
                           QStringLiteral("a/b"),
                           QStringLiteral("a\\b"),
                           QStringLiteral("a|b"),
                           QStringLiteral("tab\there"),
                           QString(QStringLiteral("nul") + QChar(u'\0'))};
    for (const QString& name : bad)
        EXPECT_FALSE(IsValidFileName(name)) << qPrintable(name);
}

TEST(MyToolNames, UniqueFileNameDropsOldSuffixAndCounts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.path() + QStringLiteral("/Note");
    // A free name comes back untouched, number included.
    EXPECT_EQ(UniqueFileName(base + "-003.rvf"), base + "-003.rvf");

    ASSERT_TRUE(testsupport::writeBytes(base + "-003.rvf", "x"));
    // Once the name is taken, its old number is dropped and counting starts again at 1, which
    // gives "-001" and not "-004" or "-003-001".
    EXPECT_EQ(UniqueFileName(base + "-003.rvf"), base + "-001.rvf");

    ASSERT_TRUE(testsupport::writeBytes(base + "-001.rvf", "x"));
    EXPECT_EQ(UniqueFileName(base + "-003.rvf"), base + "-002.rvf");

    ASSERT_TRUE(testsupport::writeBytes(base + ".rvf", "x"));
    // "-002" is still free although it was returned before: the function only picks a name, and
    // creating the file is the caller's part.
    EXPECT_EQ(UniqueFileName(base + ".rvf"), base + "-002.rvf");
    for (int i = 1; i <= 999; ++i)
        ASSERT_TRUE(testsupport::writeBytes(base + "-" + PadLeftZeros(i, 3) + ".rvf", "x"));
    // After 999 the number grows to four digits.
    EXPECT_EQ(UniqueFileName(base + ".rvf"), base + "-1000.rvf");
}

TEST(MyToolNames, UniqueFileNameOfANameNearTheLengthLimitCanBeCreated)
{
    // A second note of a long name moved to the trash: the numbered name
    // must still fit the 255 bytes a file name may have.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    // The limit counts encoded bytes. 251 letters and ".rvf" make 255, so "-001" costs four
    // letters and leaves 247. A Chinese character takes three bytes, so 82 of them, 246 bytes, fit
    // into those 247. An emoji takes four: "x" and 61 of them make 245, and one more would be too
    // many.
    const struct
    {
        QString base;
        QString kept; // what stays of it in the numbered names
    } cases[] = {
        {QString(251, QLatin1Char('a')), QString(247, QLatin1Char('a'))},
        {QString(83, QChar(u'\u6587')) + QStringLiteral("-1"), QString(82, QChar(u'\u6587'))},
        {QStringLiteral("x") + QStringLiteral("\U0001F600").repeated(62),
         QStringLiteral("x") + QStringLiteral("\U0001F600").repeated(61)},
        {QStringLiteral("short"), QStringLiteral("short")},
    };
    for (const auto& c : cases) {
        const QString original = folder + c.base + QStringLiteral(".rvf");
        // The original has to exist, or its own name would be returned as free.
        ASSERT_TRUE(testsupport::writeBytes(original, "x")) << qPrintable(c.base);
        for (const char* number : {"-001", "-002"}) {
            const QString unique = UniqueFileName(original);
            EXPECT_EQ(unique, folder + c.kept + QLatin1String(number) + QStringLiteral(".rvf"));
            EXPECT_LE(QFile::encodeName(QFileInfo(unique).fileName()).size(), 255);
            EXPECT_TRUE(unique.isValidUtf16());
            // Creating the file shows that the system accepts the name, and makes the next pass
            // move on to "-002".
            ASSERT_TRUE(testsupport::writeBytes(unique, "x")) << qPrintable(unique);
        }
    }
}

TEST(MyToolNames, UniqueTimeStampNeverRepeats)
{
    qvdt::SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 5)); });
    // The counter outlives a single test; without the reset its digit would depend on what ran
    // before.
    ResetUniqueTimeStampCounter();
    // The stamp is the prefix, date, time, milliseconds and counter: 20240305, 140709, 005 and
    // then 2, the first value after a reset. With the clock standing still, the counter alone
    // tells the second stamp from the first.
    EXPECT_EQ(UniqueTimeStamp(QStringLiteral("p")), "p202403051407090052");
    EXPECT_EQ(UniqueTimeStamp(QStringLiteral("p")), "p202403051407090053");
    qvdt::ResetClock();

    QSet<QString> seen;
    // Now with the real clock, where many calls fall into the same millisecond; a repeated stamp
    // would make the set smaller than 2000.
    for (int i = 0; i < 2000; ++i)
        seen.insert(UniqueTimeStamp(QString()));
    EXPECT_EQ(seen.size(), 2000);
}
