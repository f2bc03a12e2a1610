// Spell checking with a small dictionary of the tests (tests/data/spell).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "myglobal.h"
#include "myspell.h"
#include "qvrichedit.h"
#include "spell_support.h"
#include "testsupport.h"

namespace {

QString spellFolder()
{
    return testsupport::dataPath(QStringLiteral("spell"));
}

TSpellOptions testOptions()
{
    TSpellOptions options;
    options.MainDictionary = QStringLiteral("xx_TEST");
    return options;
}

QStringList wordsOf(const QString& text)
{
    QStringList words;
    for (const SpellWord& word : SpellWords(text))
        words << text.mid(word.start, word.length);
    return words;
}

} // namespace

TEST(MySpell, WordsOfAText)
{
    EXPECT_EQ(wordsOf(QStringLiteral("Hello, world! it's (notes)")),
              QStringList({"Hello", "world", "it's", "notes"}));
    // Addresses are passed over as a whole; a closing apostrophe is no part.
    EXPECT_EQ(wordsOf(QStringLiteral("see www.exmple.com or mail a@b.example 'quoted' (www.exmple.com)")),
              QStringList({"see", "or", "mail", "quoted"}));
    // Every kind of apostrophe stands inside a word only.
    EXPECT_EQ(wordsOf(QString::fromUtf8("donʼt studentsʼ ʼtis it’s")),
              QStringList({QString::fromUtf8("donʼt"), "students", "tis", QString::fromUtf8("it’s")}));
    EXPECT_EQ(wordsOf(QString::fromUtf8("Übergrößen naïve")),
              QStringList({QString::fromUtf8("Übergrößen"), QString::fromUtf8("naïve")}));
    // Hyphens and soft hyphens inside a word belong to it; a zero-width
    // space parts two words, and a dash at a word's edge is no part of it.
    EXPECT_EQ(wordsOf(QString::fromUtf8("E-Mail Wort\u00ADtrennung one\u200Btwo -dash- well- a--b")),
              QStringList({"E-Mail", QString::fromUtf8("Wort\u00ADtrennung"), "one", "two", "dash", "well",
                           "a", "b"}));
}

TEST(MySpell, WordsAreCheckedInTheDictionaryEncodingWhateverFormTheyAreTypedIn)
{
    // A dictionary in ISO-8859-1. An accent may be typed as a combining
    // mark, a soft hyphen may stand inside a word, a compound is right when
    // the dictionary knows it whole or each of its parts, a typographic
    // apostrophe counts as the straight one; a word the dictionary's
    // encoding cannot write is not in it.
    TSpellOptions strict;
    strict.MainDictionary = QStringLiteral("xx_LATIN1");
    strict.IgnoreUpperCase = false;
    TSpellChecker checker;
    ASSERT_TRUE(checker.Load({spellFolder()}, strict, QString()));
    const struct
    {
        const char* word;
        bool correct;
    } cases[] = {
        {"café", true},       {"cafe\u0301", true},         {"Straße", true},
        {"Strasse", false},   {"Wort\u00ADtrennung", true}, {"E-Mail", true},
        {"Mail-hello", true}, {"Mail-wrld", false},         {"\u6F22\u5B57", false},
        {"don't", true},      {"don\u2019t", true},         {"dont", false},
        {"don\u02BCt", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checker.IsCorrect(QString::fromUtf8(c.word)), c.correct) << c.word;
    EXPECT_TRUE(checker.Suggestions(QStringLiteral("Strase")).contains(QString::fromUtf8("Straße")));
    // Of a wrong compound only the wrong parts are marked.
    const QString text = QStringLiteral("E-Mail Mail-wrld-hello brwn");
    QStringList misspelt;
    for (const SpellWord& word : checker.MisspeltWords(text))
        misspelt << text.mid(word.start, word.length);
    EXPECT_EQ(misspelt, QStringList({"wrld", "brwn"}));
    EXPECT_TRUE(checker.Suggestions(QString::fromUtf8("\u6F22\u5B57")).isEmpty());
    // Suggestions keep the apostrophe the word was written with.
    EXPECT_TRUE(
        checker.Suggestions(QString::fromUtf8("dob\u2019t")).contains(QString::fromUtf8("don\u2019t")));
    EXPECT_TRUE(
        checker.Suggestions(QString::fromUtf8("dob\u02BCt")).contains(QString::fromUtf8("don\u02BCt")));
    EXPECT_TRUE(checker.Suggestions(QStringLiteral("dob't")).contains(QStringLiteral("don't")));
    checker.IgnoreAll(QString::fromUtf8("Sta\u0308dte"));
    EXPECT_TRUE(checker.IsCorrect(QString::fromUtf8("Städte")));
}

TEST(MySpell, UserWordsTheDictionaryCannotWriteAreKnownAfterARestart)
{
    QTemporaryDir config;
    const QString userDictionary = config.filePath(QStringLiteral("CustomSpell.dic"));
    // Written by hand: a byte-order mark and CRLF line ends.
    testsupport::writeBytes(userDictionary, "\xEF\xBB\xBF\u6F22\u5B57\r\n\u03C9\u03BC\u03AD\u03B3\u03B1\r\n");
    TSpellOptions strict;
    strict.MainDictionary = QStringLiteral("xx_LATIN1");
    strict.IgnoreUpperCase = false;
    {
        TSpellChecker checker;
        ASSERT_TRUE(checker.Load({spellFolder()}, strict, userDictionary));
        EXPECT_TRUE(checker.AddWord(QString::fromUtf8("\u0416\u0443\u043A")));
        EXPECT_TRUE(checker.AddWord(QString::fromUtf8("Gro\u0308ße")));
    }
    TSpellChecker again;
    ASSERT_TRUE(again.Load({spellFolder()}, strict, userDictionary));
    for (const char* word :
         {"\u6F22\u5B57", "\u03C9\u03BC\u03AD\u03B3\u03B1", "\u03A9\u03BC\u03AD\u03B3\u03B1",
          "\u0416\u0443\u043A", "\u0416\u0423\u041A", "Größe", "Gro\u0308ße"})
        EXPECT_TRUE(again.IsCorrect(QString::fromUtf8(word))) << word;
    // A word written with a capital is not taken in small letters.
    EXPECT_FALSE(again.IsCorrect(QString::fromUtf8("\u0436\u0443\u043A")));
    EXPECT_TRUE(testsupport::readBytes(userDictionary).contains(QString::fromUtf8("Größe").toUtf8()));
}

TEST(MySpell, AUserWordOrAnIgnoredWordCountsWithEitherApostrophe)
{
    // Added or ignored with one apostrophe, the word is right when typed
    // with another, also after a restart; the file keeps it as it was added.
    const QString typographic = QString::fromUtf8("Quorvane\u2019s");
    const QString straight = QStringLiteral("Quorvane's");
    const QString modifier = QString::fromUtf8("Quorvane\u02BCs");
    for (const char* dictionary : {"xx_TEST", "xx_LATIN1"}) {
        for (const QString& added : {typographic, straight, modifier}) {
            QTemporaryDir config;
            const QString userDictionary = config.filePath(QStringLiteral("CustomSpell.dic"));
            TSpellOptions options;
            options.MainDictionary = QString::fromLatin1(dictionary);
            TSpellChecker checker;
            ASSERT_TRUE(checker.Load({spellFolder()}, options, userDictionary));
            ASSERT_FALSE(checker.IsCorrect(straight));
            ASSERT_TRUE(checker.AddWord(added));
            checker.IgnoreAll(QString(added).replace(QStringLiteral("Quorvane"), QStringLiteral("Blorb")));
            TSpellChecker again;
            ASSERT_TRUE(again.Load({spellFolder()}, options, userDictionary));
            for (const QString& typed : {typographic, straight, modifier}) {
                EXPECT_TRUE(checker.IsCorrect(typed))
                    << dictionary << " " << qPrintable(added) << " " << qPrintable(typed);
                EXPECT_TRUE(again.IsCorrect(typed))
                    << dictionary << " " << qPrintable(added) << " " << qPrintable(typed);
                EXPECT_TRUE(checker.IsCorrect(
                    QString(typed).replace(QStringLiteral("Quorvane"), QStringLiteral("Blorb"))))
                    << dictionary << " " << qPrintable(added) << " " << qPrintable(typed);
            }
            EXPECT_EQ(testsupport::readBytes(userDictionary), (added + QStringLiteral("\r\n")).toUtf8());
        }
    }
}

TEST(MySpell, AUserWordFileEditedByHandIsReadWholeAndKeptWhenAWordIsAdded)
{
    QTemporaryDir config;
    const QString userDictionary = config.filePath(QStringLiteral("CustomSpell.dic"));
    // A long list kept by hand: byte-order mark, CRLF, blank lines, blanks
    // around words, and every word twice.
    QByteArray list = "\xEF\xBB\xBF  quorvane \r\n\r\n";
    auto generated = [](int n) {
        QByteArray word = "zq";
        for (; n > 0; n /= 26)
            word += char('a' + n % 26);
        return word;
    };
    for (int round = 0; round < 2; ++round)
        for (int n = 1; n <= 100000; ++n)
            list += generated(n) + "\r\n";
    list += "quorvane\r\n";
    ASSERT_TRUE(testsupport::writeBytes(userDictionary, list));
    TSpellOptions strict = testOptions();
    strict.IgnoreUpperCase = false;
    TSpellChecker checker;
    const testsupport::ThreadCpuTimer timer;
    ASSERT_TRUE(checker.Load({spellFolder()}, strict, userDictionary));
    // Reading the list is no noticeable pause (the processor time of this
    // thread, which waiting on a busy machine leaves as it is).
    EXPECT_LT(timer.elapsedMs(), 10000);
    for (const QByteArray& word : {QByteArray("quorvane"), generated(1), generated(99999), generated(100000)})
        EXPECT_TRUE(checker.IsCorrect(QString::fromLatin1(word))) << word.constData();
    EXPECT_FALSE(checker.IsCorrect(QStringLiteral("zqabcdefg")));

    // Words written into the file by hand while the program runs are kept
    // (and known at once) when a word is added from the program.
    QByteArray edited = "hello\r\nhandword\r\nquorvane\r\n";
    ASSERT_TRUE(testsupport::writeBytes(userDictionary, edited));
    EXPECT_TRUE(checker.AddWord(QStringLiteral("addedword")));
    EXPECT_TRUE(checker.IsCorrect(QStringLiteral("handword")));
    EXPECT_TRUE(checker.AddWord(QStringLiteral("quorvane")));
    const QStringList saved = QString::fromUtf8(testsupport::readBytes(userDictionary))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(saved, QStringList({"hello", "handword", "quorvane", "addedword"}));
}

TEST(MySpell, AUserWordFileWithLinesInTwoEncodingsKeepsEveryWord)
{
    // Written in UTF-8, then a word appended by an editor that writes the
    // ANSI code page; and a file of UTF-16 with its mark.
    const struct
    {
        QByteArray bytes;
        QStringList words;
    } files[] = {
        {"M\xC3\xBCller\r\nStra\xDF"
         "enbahn\r\nna\xC3\xAFve\n",
         {"Müller", "Straßenbahn", "naïve"}},
        {"\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\nCaf\xE9", {"été", "Café"}},
        {QByteArray("\xFF\xFE", 2) + QByteArray("M\0\xFC\0l\0l\0\r\0\n\0x\0y\0z\0\n\0", 18), {"Müll", "xyz"}},
    };
    for (const auto& file : files) {
        QTemporaryDir config;
        const QString userDictionary = config.filePath(QStringLiteral("CustomSpell.dic"));
        ASSERT_TRUE(testsupport::writeBytes(userDictionary, file.bytes));
        TSpellChecker checker;
        ASSERT_TRUE(checker.Load({spellFolder()}, testOptions(), userDictionary));
        for (const QString& word : file.words)
            EXPECT_TRUE(checker.IsCorrect(word)) << qPrintable(word);
        // Written back whole, in UTF-8.
        ASSERT_TRUE(checker.AddWord(QStringLiteral("quorvane")));
        EXPECT_EQ(QString::fromUtf8(testsupport::readBytes(userDictionary)),
                  (file.words + QStringList{"quorvane"}).join(QStringLiteral("\r\n")) +
                      QStringLiteral("\r\n"));
    }
}

TEST(MySpell, AWordListWithoutItsCountIsPassedOver)
{
    // An empty or cut-off word list would make every word wrong; the same
    // dictionary of a later folder is used instead.
    QTemporaryDir broken;
    testsupport::writeBytes(broken.filePath(QStringLiteral("xx_TEST.aff")), "SET UTF-8\n");
    testsupport::writeBytes(broken.filePath(QStringLiteral("xx_TEST.dic")), "");
    EXPECT_TRUE(TSpellChecker::AvailableDictionaries({broken.path()}).isEmpty());
    TSpellChecker checker;
    ASSERT_TRUE(checker.Load({broken.path(), spellFolder()}, testOptions(), QString()));
    EXPECT_EQ(QFileInfo(checker.DictionaryFile()).absolutePath(),
              QFileInfo(spellFolder()).absoluteFilePath());
    EXPECT_TRUE(checker.IsCorrect(QStringLiteral("hello")));
    testsupport::writeBytes(broken.filePath(QStringLiteral("xx_TEST.dic")), "hello\nworld\n");
    EXPECT_FALSE(checker.Load({broken.path()}, testOptions(), QString()));
    EXPECT_TRUE(checker.IsCorrect(QStringLiteral("wrld")));
}

TEST(MySpell, CheckerKnowsTheDictionaryTheUserWordsAndTheOptions)
{
    QTemporaryDir config;
    const QString userDictionary = config.filePath(QStringLiteral("CustomSpell.dic"));
    TSpellChecker checker;
    ASSERT_TRUE(checker.Load({config.path(), spellFolder()}, testOptions(), userDictionary));
    EXPECT_TRUE(checker.IsCorrect(QStringLiteral("hello")));
    EXPECT_TRUE(checker.IsCorrect(QStringLiteral("notes"))) << "affix rule";
    EXPECT_FALSE(checker.IsCorrect(QStringLiteral("wrld")));
    EXPECT_TRUE(checker.Suggestions(QStringLiteral("wrld")).contains(QStringLiteral("world")));
    // Words in capitals and with digits are passed over by default.
    EXPECT_TRUE(checker.IsCorrect(QStringLiteral("XYZZY")));
    EXPECT_TRUE(checker.IsCorrect(QStringLiteral("abc123")));

    EXPECT_TRUE(checker.AddWord(QStringLiteral("quorvane")));
    EXPECT_TRUE(checker.IsCorrect(QStringLiteral("quorvane")));
    checker.IgnoreAll(QStringLiteral("blargh"));
    EXPECT_TRUE(checker.IsCorrect(QStringLiteral("blargh")));

    // A new checker reads the added word back; the ignored one is gone.
    TSpellOptions strict = testOptions();
    strict.IgnoreUpperCase = false;
    strict.IgnoreWithDigits = false;
    TSpellChecker again;
    ASSERT_TRUE(again.Load({spellFolder()}, strict, userDictionary));
    EXPECT_TRUE(again.IsCorrect(QStringLiteral("quorvane")));
    EXPECT_FALSE(again.IsCorrect(QStringLiteral("blargh")));
    EXPECT_FALSE(again.IsCorrect(QStringLiteral("XYZZY")));
    EXPECT_FALSE(again.IsCorrect(QStringLiteral("abc123")));

    // Without its dictionary nothing is marked.
    TSpellOptions missing = testOptions();
    missing.MainDictionary = QStringLiteral("zz_NONE");
    TSpellChecker none;
    EXPECT_FALSE(none.Load({spellFolder()}, missing, userDictionary));
    EXPECT_TRUE(none.IsCorrect(QStringLiteral("wrld")));
    missing.MainDictionary = QStringLiteral("../spell/xx_TEST");
    EXPECT_FALSE(none.Load({spellFolder()}, missing, userDictionary)) << "a name is no path";
    EXPECT_TRUE(TSpellChecker::AvailableDictionaries({spellFolder()}).contains(QStringLiteral("xx_TEST")));
}

TEST(MySpell, TheWalkChangesWordsOnlyWhereChangesAreAllowed)
{
    TSpellChecker checker;
    ASSERT_TRUE(checker.Load({spellFolder()}, testOptions(), QString()));
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("hello wrld and brwn fox\nagain wrld brwn"));
    {
        SpellCheckRun run(&doc, &checker, true);
        ASSERT_TRUE(run.Next());
        EXPECT_EQ(run.Word(), QStringLiteral("wrld"));
        EXPECT_EQ(run.Start(), 6);
        ASSERT_TRUE(run.ChangeAll(QStringLiteral("world")));
        ASSERT_TRUE(run.Next());
        EXPECT_EQ(run.Word(), QStringLiteral("brwn"));
        run.Ignore();
        // The second "wrld" is changed on the way; the second "brwn" stops.
        ASSERT_TRUE(run.Next());
        EXPECT_EQ(run.Word(), QStringLiteral("brwn"));
        EXPECT_EQ(run.Start(), 37);
        ASSERT_TRUE(run.Change(QStringLiteral("brown")));
        EXPECT_FALSE(run.Next());
        EXPECT_TRUE(run.Changed());
    }
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("hello world and brwn fox\nagain world brown"));

    // Read-only: the words are shown, nothing is changed.
    const QString before = doc.toPlainText();
    SpellCheckRun run(&doc, &checker, false);
    ASSERT_TRUE(run.Next());
    EXPECT_FALSE(run.ChangeAll(QStringLiteral("brown")));
    EXPECT_FALSE(run.Next());
    EXPECT_EQ(doc.toPlainText(), before);
    EXPECT_FALSE(run.Changed());
}

TEST(MySpell, LiveSpellingMarksMisspeltWordsWithoutTouchingTheNote)
{
    ProgramChecker program;
    QVRichEdit edit;
    edit.resize(400, 300);
    edit.show();
    edit.loadPlainText(QStringLiteral("hello wrld fox"));
    const QByteArray before = edit.saveRvf();
    StartLiveSpelling(&edit);
    ASSERT_TRUE(IsLiveSpelling(&edit));
    QCoreApplication::processEvents(); // the first marking runs at the next idle moment
    auto marks = [&edit] {
        QStringList marked;
        const QTextBlock block = edit.document()->begin();
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                marked << block.text().mid(range.start, range.length);
        return marked;
    };
    EXPECT_EQ(marks(), QStringList({"wrld"}));
    EXPECT_FALSE(edit.isModified());
    EXPECT_EQ(edit.saveRvf(), before);
    int start = -1;
    EXPECT_EQ(MisspeltWordAt(&edit, 8, &start), QStringLiteral("wrld"));
    EXPECT_EQ(start, 6);
    EXPECT_TRUE(MisspeltWordAt(&edit, 1).isEmpty());

    // A word added to the dictionary loses its mark in every editor, and
    // lands in the user dictionary file.
    EXPECT_TRUE(SpellChecker().AddWord(QStringLiteral("wrld")));
    RefreshLiveSpelling();
    EXPECT_TRUE(marks().isEmpty());
    EXPECT_TRUE(testsupport::readBytes(SpellCheckerSettings.UserDictionary).contains("wrld"));

    // Marks come back for a new misspelt word; stopping removes them.
    edit.textCursor().insertText(QStringLiteral("brwn "));
    EXPECT_EQ(marks(), QStringList({"brwn"}));
    StopLiveSpelling(&edit);
    EXPECT_FALSE(IsLiveSpelling(&edit));
    EXPECT_TRUE(marks().isEmpty());
    EXPECT_GT(edit.document()->pageSize().width(), 0) << "the layout keeps its width";
}

TEST(MySpell, OptionsFileChoosesTheDictionary)
{
    ProgramChecker program;
    TSpellOptions options = ReadSpellOptions();
    EXPECT_EQ(options.MainDictionary, QStringLiteral("xx_TEST"));
    EXPECT_TRUE(options.IgnoreUpperCase);
    options.IgnoreUpperCase = false;
    options.MainDictionary = QStringLiteral("zz_NONE");
    ASSERT_TRUE(WriteSpellOptions(options));
    const TSpellOptions back = ReadSpellOptions();
    EXPECT_EQ(back.MainDictionary, QStringLiteral("zz_NONE"));
    EXPECT_FALSE(back.IgnoreUpperCase);
    ReloadSpellChecker();
    EXPECT_FALSE(SpellChecker().IsLoaded());
}

TEST(MySpell, WordsIgnoredForTheRunStayIgnoredAfterAChangeOfTheOptions)
{
    ProgramChecker program;
    SpellChecker().IgnoreAll(QStringLiteral("wrld"));
    TdlgSpellOptions dialog;
    dialog.cbIgnoreUpperCase->setChecked(false);
    dialog.accept();
    EXPECT_FALSE(ReadSpellOptions().IgnoreUpperCase);
    EXPECT_FALSE(SpellChecker().IsCorrect(QStringLiteral("BRWN")));
    EXPECT_TRUE(SpellChecker().IsCorrect(QStringLiteral("wrld")));
    // A new run forgets them.
    ReloadSpellChecker();
    EXPECT_FALSE(SpellChecker().IsCorrect(QStringLiteral("wrld")));
}

TEST(MySpell, SpellingDialogWalksAndStopsAtTheEnd)
{
    TSpellChecker checker;
    ASSERT_TRUE(checker.Load({spellFolder()}, testOptions(), QString()));
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("wrld and brwn"));
    SpellCheckRun run(&doc, &checker, true);
    QList<int> shown;
    TdlgSpelling dialog(&run, [&shown](int start, int) { shown << start; });
    ASSERT_TRUE(dialog.Start());
    EXPECT_EQ(dialog.dfChangeTo->text(), dialog.lbSuggestions->item(0)->text());
    dialog.dfChangeTo->setText(QStringLiteral("world"));
    dialog.ChangeClick();
    dialog.IgnoreClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(shown, QList<int>({0, 10}));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("world and brwn"));

    // Nothing to do: no dialog is needed.
    QTextDocument clean;
    clean.setPlainText(QStringLiteral("hello world"));
    SpellCheckRun cleanRun(&clean, &checker, true);
    EXPECT_TRUE(RunSpellingDialog(cleanRun, {}, nullptr));
}

TEST(MySpell, AddingOrIgnoringAWordInALongNoteIsNoPause)
{
    // About 5 MB of notes kept over the years, a few words misspelt here and
    // there; one of them added, another ignored.
    ProgramChecker program;
    QVRichEdit edit;
    edit.resize(600, 400);
    edit.show();
    QString text;
    for (int line = 0; text.size() < 5 * 1024 * 1024; ++line) {
        text += QStringLiteral("hello world and quick brown fox again it notes table ");
        if (line % 1000 == 0)
            text += QStringLiteral("wrld ");
        if (line % 100 == 0)
            text += QStringLiteral("brwn ");
        if (line % 777 == 0)
            text += QStringLiteral("hello-qwx ");
        text += QStringLiteral("hello world\n");
    }
    edit.loadPlainText(text);
    StartLiveSpelling(&edit);
    QCoreApplication::processEvents(); // the first marking
    auto marked = [&edit] {
        QSet<QString> words;
        for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
            for (const QTextLayout::FormatRange& range : block.layout()->formats())
                if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                    words.insert(block.text().mid(range.start, range.length));
        return words;
    };
    ASSERT_EQ(marked(), QSet<QString>({"wrld", "brwn", "qwx"}));
    // Marking the whole note again takes about half a second each time
    // here; only the paragraphs of the word take a few milliseconds.
    // The processor time of this thread: waiting on a busy machine does
    // not count.
    double refreshing = 0;
    ASSERT_TRUE(SpellChecker().AddWord(QStringLiteral("wrld")));
    {
        const testsupport::ThreadCpuTimer timer;
        RefreshLiveSpelling();
        refreshing += timer.elapsedMs();
    }
    SpellChecker().IgnoreAll(QStringLiteral("hello-qwx"));
    {
        const testsupport::ThreadCpuTimer timer;
        RefreshLiveSpelling();
        refreshing += timer.elapsedMs();
    }
    EXPECT_LT(refreshing, 300);
    EXPECT_EQ(marked(), QSet<QString>({"brwn"}));
    StopLiveSpelling(&edit);
}

TEST(MySpell, IgnoreAllPassesOverTheWordInEveryCase)
{
    // Ignored in the middle of a sentence, the word is passed over at the
    // start of the next one and in capitals too, in the walk as well.
    TSpellOptions strict = testOptions();
    strict.IgnoreUpperCase = false;
    TSpellChecker checker;
    ASSERT_TRUE(checker.Load({spellFolder()}, strict, QString()));
    checker.IgnoreAll(QStringLiteral("Wrld"));
    checker.IgnoreAll(QString::fromUtf8("\u00E4rgr"));
    checker.IgnoreAll(QString::fromUtf8("qu\u2019rk"));
    const struct
    {
        const char* word;
        bool correct;
    } cases[] = {
        {"wrld", true},       {"Wrld", true},       {"WRLD", true},  {"wrlds", false},
        {"\u00C4rgr", true},  {"A\u0308RGR", true}, {"argr", false}, {"Qu'rk", true},
        {"QU\u2019RK", true}, {"hello-Wrld", true}, {"brwn", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checker.IsCorrect(QString::fromUtf8(c.word)), c.correct) << c.word;

    QTextDocument doc;
    doc.setPlainText(QStringLiteral("brwn fox. Brwn again, BRWN and fox"));
    SpellCheckRun run(&doc, &checker, true);
    ASSERT_TRUE(run.Next());
    EXPECT_EQ(run.Word(), QStringLiteral("brwn"));
    run.IgnoreAll();
    EXPECT_FALSE(run.Next()) << qPrintable(run.Word());
}

TEST(MySpell, LettersJoinedInALigatureAreCheckedAsTheLetters)
{
    // Text copied from a PDF writes "fi", "fl" and "ff" as one character.
    QTemporaryDir config;
    TSpellChecker checker;
    ASSERT_TRUE(
        checker.Load({spellFolder()}, testOptions(), config.filePath(QStringLiteral("CustomSpell.dic"))));
    ASSERT_TRUE(checker.AddWord(QStringLiteral("file")));
    checker.AddWord(QStringLiteral("flower"));
    checker.AddWord(QStringLiteral("office"));
    const QString text = QString::fromUtf8("the \uFB01le of \uFB02ower and o\uFB03ce in a \uFB01el");
    QStringList misspelt;
    for (const SpellWord& word : checker.MisspeltWords(text))
        misspelt << text.mid(word.start, word.length);
    EXPECT_EQ(misspelt, QStringList({"the", "of", "in", "a", QString::fromUtf8("\uFB01el")}));
    EXPECT_TRUE(checker.Suggestions(QString::fromUtf8("\uFB01el")).contains(QStringLiteral("file")));
}
