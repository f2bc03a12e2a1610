// Loading the language files and looking texts up.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "myglobal.h"
#include "mytool_start.h"
#include "mytranstext.h"
#include "qvdialogs.h"
#include "testsupport.h"

namespace {

// Twelve texts 1001..1012, enough for a table of its own.
QByteArray englishBase()
{
    // The semicolon line is a comment to the loader, so it adds no entry to the table.
    QByteArray text = "; English\r\n";
    for (int i = 1001; i <= 1012; ++i)
        text += QByteArray::number(i) + ",English " + QByteArray::number(i) + "\r\n";
    return text;
}

// Each test gets its own temporary program folder and a scripted dialog provider, so messages can
// be read back instead of shown. SetUp and TearDown set and reset the globals that
// LoadLanguageFile depends on.
class LanguageFileTest : public ::testing::Test
{
protected:
    testsupport::LanguageTextsForTest texts;
    QTemporaryDir programDir;
    ScriptedDialogProvider dialogs;
    // Declared after dialogs because it takes its address; members are destroyed in reverse order,
    // so it goes first.
    ScopedDialogProvider installed{&dialogs};

    void SetUp() override
    {
        AAA.ProgramDir = programDir.path();
        // Throwing unwinds back into the test, where ending the process would take the whole test
        // run with it.
        SetHardExitHandler([](int code) { throw HardExitRequest{code}; });
    }
    void TearDown() override
    {
        // The handler and AAA outlive the fixture, so both are reset before the temporary folder
        // is deleted.
        SetHardExitHandler(nullptr);
        AAA.ProgramDir.clear();
    }
    void writeLanguage(const QString& name, const QByteArray& bytes)
    {
        testsupport::writeBytes(programDir.path() + "/lang/" + name, bytes);
    }
    QString lastMessage() const
    {
        // last() must not be called on an empty list, so no message reads as an empty string.
        return dialogs.messages().isEmpty() ? QString() : dialogs.messages().last().text;
    }
};

} // namespace

TEST_F(LanguageFileTest, ReadsNumberedTextsAndSkipsCommentsAndShortLines)
{
    // "12345" and "1234" are too short to be text lines and are skipped. "0012" gives number 12,
    // and the blanks and tab around "Twelve" are trimmed. "Open..." loses its dots, "a,b" is split
    // at the first comma only, and the last line needs no line end.
    writeLanguage("english.lng", englishBase() + "/ comment\r\n12345\r\n1234\r\n\r\n0012,  Twelve \t\r\n"
                                                 "2000,Open...\r\n2001,a,b\r\n2002,Same\r\n2002,Other\n2003,x");
    ASSERT_TRUE(LoadLanguageFile("english.lng"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(GetText(1005), QStringLiteral("English 1005"));
    EXPECT_EQ(GetText(12), QStringLiteral("Twelve"));
    EXPECT_EQ(GetText(2000), QStringLiteral("Open"));
    EXPECT_EQ(GetText(2001), QStringLiteral("a,b"));
    EXPECT_EQ(GetText(2002), QStringLiteral("Same")); // the first occurrence wins
    EXPECT_EQ(GetText(2003), QStringLiteral("x"));
    EXPECT_EQ(GetText(9999), QStringLiteral("TextNotFound"));
    EXPECT_TRUE(RethinkHotKeys);
}

TEST_F(LanguageFileTest, ChosenFileIsCompletedFromEnglish)
{
    writeLanguage("english.lng", englishBase() + "1100,Save && close\r\n1101,&File\r\n");
    // The literals are split after \x9F because the "e" that follows is a hex digit and would be
    // taken into the escape.
    writeLanguage("german.lng", QByteArray("; rethinkhotkeys=0\r\n1001,Deutsch\r\n1102,Speichern & schlie\xC3\x9F"
                                           "en\r\n1103,Sichern && Schlie\xC3\x9F" "en\r\n"));
    ASSERT_TRUE(LoadLanguageFile("german.lng"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The switch is read from a line that is otherwise a comment.
    EXPECT_FALSE(RethinkHotKeys);
    EXPECT_EQ(GetText(1001), QStringLiteral("Deutsch"));
    EXPECT_EQ(GetText(1002), QStringLiteral("English 1002"));
    // Ampersands of the chosen file all become literal; English additions
    // keep theirs.
    EXPECT_EQ(GetText(1102), QStringLiteral("Speichern && schließen"));
    // An ampersand that is already doubled stays a pair and does not become four.
    EXPECT_EQ(GetText(1103), QStringLiteral("Sichern && Schließen"));
    EXPECT_EQ(GetText(1100), QStringLiteral("Save && close"));
    EXPECT_EQ(GetText(1101), QStringLiteral("&File"));
    // Outside menus and buttons every one of them reads single.
    EXPECT_EQ(GetPlainText(1102), QStringLiteral("Speichern & schließen"));
    EXPECT_EQ(GetPlainText(1100), QStringLiteral("Save & close"));
    // Only pairs are reduced, so the single ampersand of "&File" is left in place.
    EXPECT_EQ(GetPlainText(1101), QStringLiteral("&File"));
    EXPECT_EQ(LanguageTextTable().first().Text, QStringLiteral("Deutsch"));
}

TEST_F(LanguageFileTest, SectionLineEndsTheChosenFileWithoutEnglish)
{
    writeLanguage("english.lng", englishBase());
    // The line behind "[Section]" is malformed but does no harm, since reading stops at the
    // bracket.
    writeLanguage("short.lng", "1001,Eins\r\n1002,Zwei\r\n[Section]\r\nnot a text line\r\n");
    ASSERT_TRUE(LoadLanguageFile("short.lng"));
    EXPECT_EQ(GetText(1002), QStringLiteral("Zwei"));
    EXPECT_EQ(GetText(1003), QStringLiteral("TextNotFound"));
    EXPECT_EQ(LanguageTextTable().size(), 2);
}

TEST_F(LanguageFileTest, MalformedLinesStopTheLoad)
{
    // A line of more than five characters needs four digits and then a comma. " 1234,Text" fails
    // because the blank moves the comma to the sixth place, while "1234," has just five characters
    // and is skipped.
    const struct {
        QByteArray line;
        bool fails;
    } cases[] = {
        {"12a4,Text", true},
        {"123456", true},   // six digits, no comma
        {"12345", false},   // five characters: skipped
        {" 1234,Text", true},
        {"1234,", false},
    };
    for (const auto& c : cases) {
        // Without this, lastMessage() could return the text of an earlier case.
        dialogs.clear();
        writeLanguage("english.lng", englishBase() + c.line + "\r\n");
        EXPECT_EQ(LoadLanguageFile("english.lng"), !c.fails) << c.line.constData();
        if (c.fails) {
            EXPECT_EQ(lastMessage(), QStringLiteral("Error: open language file\n\nline: ") + QString(c.line));
        }
    }

    // In the English additions the error names the whole line.
    writeLanguage("english.lng", englishBase() + "[English]\r\n");
    // This file is well formed; the load fails on the "[English]" line, which ends a chosen file
    // but is an error in the English additions.
    writeLanguage("dutch.lng", "1001,Een\r\n");
    EXPECT_FALSE(LoadLanguageFile("dutch.lng"));
    EXPECT_EQ(lastMessage(), QStringLiteral("Error in file english.lng, \n\nline: [English]"));

    // What was read before a bad line stays in the table.
    writeLanguage("partial.lng", "1001,Eins\r\n1002,Zwei\r\nbroken line\r\n1003,Drei\r\n");
    EXPECT_FALSE(LoadLanguageFile("partial.lng"));
    EXPECT_EQ(GetText(1002), QStringLiteral("Zwei"));
    // english.lng does hold a 1003, so this also shows that no gaps are filled after a failure.
    EXPECT_EQ(GetText(1003), QStringLiteral("TextNotFound"));

    // A long bad line is shown with its first 100 characters only.
    writeLanguage("long.lng", QByteArray(300, 'x'));
    EXPECT_FALSE(LoadLanguageFile("long.lng"));
    EXPECT_EQ(lastMessage(), QStringLiteral("Error: open language file\n\nline: ") + QString(100, QLatin1Char('x')));
}

TEST_F(LanguageFileTest, TooFewTextsFail)
{
    writeLanguage("english.lng", "1001,One\r\n1002,Two\r\n");
    EXPECT_FALSE(LoadLanguageFile("english.lng"));
    EXPECT_EQ(lastMessage(), QStringLiteral("Error loading language file: missing lines"));
    // english.lng still holds its two texts, too few to make up for an empty file.
    writeLanguage("empty.lng", "");
    EXPECT_FALSE(LoadLanguageFile("empty.lng"));
}

TEST_F(LanguageFileTest, MissingChosenFileFallsBackToEnglishAfterAMessage)
{
    writeLanguage("english.lng", englishBase());
    // The load still counts as a success, with one message naming the full path of the absent
    // file.
    ASSERT_TRUE(LoadLanguageFile("german.lng"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text,
              QStringLiteral("Language-file not found: ") + programDir.path() + "/lang/german.lng");
    EXPECT_TRUE(dialogs.messages()[0].systemModal);
    EXPECT_EQ(GetText(1001), QStringLiteral("English 1001"));
}

TEST_F(LanguageFileTest, MissingEnglishFileEndsTheProgram)
{
    // Caught by hand because EXPECT_THROW alone would not give access to the exit code.
    try {
        LoadLanguageFile("german.lng");
        FAIL() << "the process would go on";
    } catch (const HardExitRequest& request) {
        EXPECT_NE(request.exitCode, 0);
    }
    EXPECT_EQ(lastMessage(), QStringLiteral("Error: open language file: ") + programDir.path() + "/lang/english.lng");

    // Also when the chosen file exists but English is needed for the gaps.
    writeLanguage("german.lng", "1001,Eins\r\n");
    EXPECT_THROW(LoadLanguageFile("german.lng"), HardExitRequest);
}

TEST_F(LanguageFileTest, Utf16FileWithByteOrderMarkLoads)
{
    writeLanguage("english.lng", englishBase());
    const QString text = QStringLiteral("1001,Один\r\n");
    QByteArray bytes("\xFF\xFE");
    for (const QChar ch : text) {
        // Low byte first, to match the FF FE mark: U+041E is stored as 1E 04, and the digit 1 as
        // 31 00.
        bytes.append(char(ch.unicode() & 0xFF));
        bytes.append(char(ch.unicode() >> 8));
    }
    writeLanguage("russian.lng", bytes);
    ASSERT_TRUE(LoadLanguageFile("russian.lng"));
    EXPECT_EQ(GetText(1001), QStringLiteral("Один"));
}

// The shipped English file must load under the rules above: one bad line
// would stop every start of the program.
TEST_F(LanguageFileTest, ShippedEnglishFileHasNoMalformedLine)
{
    // Replaces the temporary folder from SetUp, so the real file is read.
    AAA.ProgramDir = testsupport::resourceDir();
    // The result is kept for later so that the loop can first report the text of an offending
    // line.
    const bool loaded = LoadLanguageFile("english.lng");
    for (const MessageRequest& message : dialogs.messages())
        EXPECT_FALSE(message.text.startsWith(QStringLiteral("Error: open language file"))) << message.text.toStdString();
    if (LanguageTextTable().size() > 10) {
        EXPECT_TRUE(loaded);
    }
}
