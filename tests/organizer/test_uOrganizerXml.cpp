/*
 * Drives the to-do, contact, alarm and calendar lists through damaged, unreadable and missing
 * files, and checks how the program ends, what it asks and what is left on disk. The recovery
 * tests queue the answers first, then load, then compare exit code, messages and files. The writer
 * tests describe a list as a function that makes calls on a TOrganizerWriter, and run that
 * function against different targets: a document tree, the file bytes and a digest. The save tests
 * build on this, because a stamp of digests decides whether a list has to be written again.
 */
#include "organizertest.h"
#include "myTaskDialog.h"
#include "uAdr.h"
#include "uAlarm.h"
#include "uPlanner.h"
#include "uTodo.h"

#include <QTextDocument>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Answers two kinds of dialog from two queues: the recovery question with its three buttons from
// questions, the plain messages and confirmations from the inherited dialogs. Both queues have to
// be filled before the load that asks.
class RecoveryTest : public OrganizerTest
{
protected:
    // Declared before the object that installs it, which is given its address: members are
    // destroyed in reverse order, so the provider outlives its installation.
    ScriptedTaskDialogProvider questions;
    ScopedTaskDialogProvider installedQuestions{&questions};

    // Ends in the middle of a text with four elements still open, so it cannot be read as a
    // complete document.
    const QByteArray damaged = "<root><todo><item><subject>cut off";
    const QByteArray backup = "<root><todo><item><subject>from the backup</subject></item></todo></root>";

    // Loads a damaged "todo.xml": the recovery question is answered with
    // the button (1 restore, 2 delete, 3 exit, -1 closed), the
    // confirmations that follow with the answers. Returns the exit code the
    // run ended with.
    int runRecovery(int button, std::initializer_list<int> confirmations = {})
    {
        // Requests and answers of an earlier run are dropped, so the tests see those of the last
        // run only. The restart count is not reset here: it adds up over the runs of one test.
        questions.clear();
        dialogs.clear();
        questions.queuePress(button);
        for (int answer : confirmations)
            dialogs.queueAnswer(answer);
        // A new list for each run, so nothing kept from an earlier load can influence the
        // question.
        TTodoList list;
        return endingCode([&] { list.LoadFromFile(); });
    }

    // The texts since the last clear, in the order shown. Callers use value(n) where a message may
    // be absent: it gives an empty string, so the comparison fails instead of reading past the
    // end.
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const MessageRequest& m : dialogs.messages())
            texts << m.text;
        return texts;
    }
};

} // namespace

TEST_F(RecoveryTest, QuestionNamesTheFileAndItsListAndHasThreeButtons)
{
    writeConfigFile(QStringLiteral("todo.xml"), damaged);
    // Leaving by the third button is a normal end with code 0, unlike the other two buttons, which
    // end with the restart code even when their confirmation is declined.
    EXPECT_EQ(runRecovery(3), 0);
    ASSERT_EQ(questions.requests().size(), 1);
    const TaskDialogRequest& question = questions.requests()[0];
    EXPECT_EQ(question.kind, TaskDialogKind::Question);
    EXPECT_EQ(question.caption, QStringLiteral("Error reading file"));
    EXPECT_TRUE(question.topMost);
    EXPECT_EQ(question.owner, nullptr);
    EXPECT_EQ(question.text, DamagedFileDialogText(configFile(QStringLiteral("todo.xml")), TodoFileDescription()));
    // The order of the captions is what gives the button numbers their meaning: 1 restores, 2
    // deletes, 3 exits.
    EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("Restore BAK file"), QStringLiteral("Delete all items"),
                                             QStringLiteral("Exit QV-Quorvane")}));
    // The description is put in with its markup as it stands, so "<b>D</b>" comes out unchanged.
    // The file name is the second line, between the heading and an empty line.
    EXPECT_EQ(DamagedFileDialogText(QStringLiteral("/c/todo.xml"), QStringLiteral("<b>D</b>"))
                  .split(QStringLiteral("\r\n"))
                  .mid(0, 5),
              (QStringList{QStringLiteral("<u>The following file seems to be damaged:</u>"), QStringLiteral("/c/todo.xml"),
                           QString(), QStringLiteral("<b>D</b>"), QString()}));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(restarts, 0);
    // Choosing to exit must leave the damaged bytes alone, so that the next start can ask again.
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml")), damaged);

    // Closed without a button: the same immediate end.
    EXPECT_EQ(runRecovery(-1), 0);
    EXPECT_EQ(restarts, 0);
}

TEST_F(RecoveryTest, RestoreTheBackupCopy)
{
    // Without a backup copy: the hint, then the restart.
    writeConfigFile(QStringLiteral("todo.xml"), damaged);
    EXPECT_EQ(runRecovery(1), ExitCodeRestart);
    EXPECT_EQ(restarts, 1);
    // The whole list is compared, not just its first text: without a backup copy there is one
    // message and no confirmation to answer.
    EXPECT_EQ(messageTexts(),
              QStringList(QStringLiteral("BAK file not found, please try another solution and restart QV-Quorvane")));
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml")), damaged);

    // With one, declined: nothing copied, restarted all the same.
    writeConfigFile(QStringLiteral("todo.xml_bak"), backup);
    EXPECT_EQ(runRecovery(1, {IDNO}), ExitCodeRestart);
    EXPECT_EQ(messageTexts().value(0), QStringLiteral("Restore BAK file now?"));
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml")), damaged);

    // Confirmed: the copy replaces the damaged file; the next start reads it.
    EXPECT_EQ(runRecovery(1, {IDYES}), ExitCodeRestart);
    // One restart from each of the three runs so far: no backup copy, declined, confirmed.
    EXPECT_EQ(restarts, 3);
    EXPECT_EQ(messageTexts().value(1),
              QStringLiteral("BAK file restored. QV-Quorvane should now be restarted automatically."));
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml")), backup);
    // The damaged file stays beside it for the person, under a free name.
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml.damaged")), damaged);
    // Exactly one set-aside copy after three runs shows that the run without a backup and the
    // declined run made none.
    EXPECT_EQ(QDir(configDir.path()).entryList({QStringLiteral("*damaged*")}, QDir::Files).size(), 1);
    // Stands for the next start: a list that has seen none of the recovery reads the restored
    // file.
    TTodoList list;
    ASSERT_TRUE(list.LoadFromFile());
    ASSERT_EQ(list.Items().Count(), 1);
    EXPECT_EQ(list.Items()[0]->Subject, QStringLiteral("from the backup"));
}

TEST_F(RecoveryTest, DeleteAllItems)
{
    writeConfigFile(QStringLiteral("todo.xml"), damaged);
    // Cancel counts as a refusal just as No does further down: the file stays, but the run still
    // ends with a restart.
    EXPECT_EQ(runRecovery(2, {IDCANCEL}), ExitCodeRestart);
    EXPECT_EQ(messageTexts(), QStringList(QStringLiteral("Delete that file and all items now?")));
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml")), damaged);

    EXPECT_EQ(runRecovery(2, {IDYES}), ExitCodeRestart);
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(messageTexts().value(1), QStringLiteral("File deleted. QV-Quorvane should now be restarted automatically."));
    EXPECT_FALSE(QFile::exists(configFile(QStringLiteral("todo.xml"))));
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml.damaged")), damaged);
    TTodoList list;
    // With the file gone there is nothing to load, which is reported by false and not treated as
    // damage.
    EXPECT_FALSE(list.LoadFromFile());

    // Damaged again and deleted again: the first copy is not overwritten.
    // Declined, nothing is copied.
    writeConfigFile(QStringLiteral("todo.xml"), damaged + "second");
    EXPECT_EQ(runRecovery(2, {IDNO}), ExitCodeRestart);
    EXPECT_EQ(QDir(configDir.path()).entryList({QStringLiteral("*damaged*")}, QDir::Files).size(), 1);
    EXPECT_EQ(runRecovery(2, {IDYES}), ExitCodeRestart);
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml.damaged")), damaged);
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml-001.damaged")), damaged + "second");
}

// Each button ends the real process: the damaged list is loaded in a child
// process whose end is not replaced, and its exit code is checked.
TEST_F(RecoveryTest, EveryButtonEndsTheProcess)
{
    writeConfigFile(QStringLiteral("todo.xml"), damaged);
    writeConfigFile(QStringLiteral("todo.xml_bak"), backup);
    struct Case
    {
        const char* what;
        int button;
        // 0 means that no confirmation is expected after the button, so none is queued.
        int confirmation;
        int exitCode;
    };
    const Case cases[] = {
        {"restore, declined", 1, IDNO, ExitCodeRestart},
        {"delete, declined", 2, IDCANCEL, ExitCodeRestart},
        {"exit", 3, 0, 0},
        {"closed", -1, 0, 0},
    };
    for (const Case& c : cases) {
        questions.clear();
        dialogs.clear();
        // Queued before the fork, because the child answers from its own copy of the parent's
        // memory.
        questions.queuePress(c.button);
        if (c.confirmation)
            dialogs.queueAnswer(c.confirmation);
        // Output still waiting in the stdio buffers would be copied into the child and could be
        // printed twice, once by each process.
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Done in the child alone. In the parent the replaced handler must stay, or a later
            // recovery would end the whole test run.
            SetHardExitHandler(nullptr);
            TTodoList list;
            list.LoadFromFile();
            // Reached only if the load comes back. The value has to differ from the exit codes in
            // the table, and _Exit leaves without running exit handlers or going on with the
            // remaining tests in the child.
            std::_Exit(99); // returned to the caller
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child) << c.what;
        // The exit status has a meaning only for a normal exit, so a child killed by a signal has
        // to be ruled out first.
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.what;
        // Parent and child work in the same folder. No case confirms a restore or a deletion, so
        // the file is unchanged and can serve the next case without being written again.
        EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml")), damaged) << c.what;
    }
}

TEST_F(RecoveryTest, EveryListGuardsItsDamagedFile)
{
    // Declared before the planner, which holds a pointer to it, so that it is destroyed after the
    // planner.
    TSPPlannerSource source;
    struct Case
    {
        QString file;
        QString description;
        // The result of the load is dropped on purpose: what counts is whether the run was ended
        // and with which code.
        std::function<void()> load;
        std::function<bool()> save;
    };
    // The lists live outside the loop and are captured by reference, so one list object goes
    // through all the states of its file, and its save at the end of a round follows several loads
    // that were broken off.
    TTodoList todo;
    TAdrList contacts;
    TAlarmList alarms;
    TPlanner planner;
    planner.Source = &source;
    const Case cases[] = {
        {QStringLiteral("todo.xml"), TodoFileDescription(), [&] { todo.LoadFromFile(); },
         [&] { return todo.SaveToFile(); }},
        {QStringLiteral("contacts.xml"), AddressFileDescription(), [&] { contacts.LoadFromFile(); },
         [&] { return contacts.SaveToFile(); }},
        {QStringLiteral("alarm.xml"), AlarmFileDescription(), [&] { alarms.LoadFromFile(); },
         [&] { return alarms.SaveToFile(); }},
        {QStringLiteral("planner.xml"), CalendarFileDescription(), [&] { planner.LoadFromFile(); },
         [&] { return planner.SaveToFile(); }},
    };
    for (const Case& c : cases) {
        // An empty file is damaged too: read as an empty list, the next saves
        // would push the last good version out of the backup copies.
        // So is a file that holds more than one document: two saves run
        // together, or the rest of an older file behind the end of the root.
        // The reader would see the first root only, and the next save would
        // write the rest away unseen.
        for (const QByteArray& content :
             {QByteArray(), QByteArray("<root><body><item>"),
              QByteArray("<root><body><item/></body></root>\r\n<root><body><item/></body></root>\r\n"),
              QByteArray("<root><body><item/></body></root>\r\nject>lost</subject>"),
              QByteArray("left over<root><body><item/></body></root>")}) {
            // Each content is answered with exit, the one button that changes nothing, so the file
            // can be compared byte for byte with what was put there.
            writeConfigFile(c.file, content);
            questions.clear();
            questions.queuePress(3);
            EXPECT_EQ(endingCode(c.load), 0) << qPrintable(c.file);
            ASSERT_EQ(questions.requests().size(), 1) << qPrintable(c.file);
            EXPECT_TRUE(questions.requests()[0].text.contains(c.description)) << qPrintable(c.file);
            EXPECT_EQ(readConfigFile(c.file), content) << qPrintable(c.file);
        }

        // Something there that cannot be read is not damaged: the start ends
        // with a message naming it, and nothing is offered, deleted or written.
        QFile::remove(configFile(c.file));
        // A folder with the name of the list file exists but cannot be read as a file. The folder
        // inside it keeps it from being empty and shows afterwards that nothing was removed.
        ASSERT_TRUE(QDir().mkpath(configFile(c.file + QStringLiteral("/inside"))));
        questions.clear();
        dialogs.clear();
        // No button is queued here. The fatal code together with an empty list of questions tells
        // this end apart from recovery, which would offer to delete what is there.
        EXPECT_EQ(endingCode(c.load), ExitCodeFatal) << qPrintable(c.file);
        EXPECT_TRUE(questions.requests().isEmpty()) << qPrintable(c.file);
        ASSERT_EQ(dialogs.messages().size(), 1) << qPrintable(c.file);
        EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Error: Could not read file: ") + configFile(c.file));
        EXPECT_TRUE(dialogs.messages()[0].systemModal);
        EXPECT_TRUE(QFileInfo(configFile(c.file + QStringLiteral("/inside"))).isDir()) << qPrintable(c.file);
        // The name has to be free again, because the link made next uses the same path.
        ASSERT_TRUE(QDir(configFile(c.file)).removeRecursively());

        // So is a link that leads nowhere, as to a share not mounted yet:
        // read as an empty list, it would be saved over the list there once
        // the share is back.
        const QString away = configDir.path() + QStringLiteral("/not-mounted/") + c.file;
        ASSERT_TRUE(QFile::link(away, configFile(c.file))) << qPrintable(c.file);
        questions.clear();
        dialogs.clear();
        EXPECT_EQ(endingCode(c.load), ExitCodeFatal) << qPrintable(c.file);
        EXPECT_TRUE(questions.requests().isEmpty()) << qPrintable(c.file);
        ASSERT_EQ(dialogs.messages().size(), 1) << qPrintable(c.file);
        EXPECT_EQ(dialogs.messages()[0].text,
                  QStringLiteral("Error: Could not read file: ") + configFile(c.file));
        // isSymLink looks at the link itself, while exists on its target shows that no folder or
        // file was made there: the failed load has changed neither end.
        EXPECT_TRUE(QFileInfo(configFile(c.file)).isSymLink()) << qPrintable(c.file);
        EXPECT_FALSE(QFileInfo::exists(away)) << qPrintable(c.file);
        ASSERT_TRUE(QFile::remove(configFile(c.file)));

        // A link into a folder that is there names a list not made yet: an
        // empty list, which its save makes where the link leads.
        const QString synced = configDir.path() + QStringLiteral("/synced/") + c.file;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(synced).absolutePath()));
        ASSERT_TRUE(QFile::link(synced, configFile(c.file))) << qPrintable(c.file);
        dialogs.clear();
        // Here -1 stands for a load that returned to its caller without ending the run.
        EXPECT_EQ(endingCode(c.load), -1) << qPrintable(c.file);
        EXPECT_TRUE(dialogs.messages().isEmpty()) << qPrintable(c.file);
        EXPECT_TRUE(c.save()) << qPrintable(c.file);
        // Saving must write through the link. If the save put a regular file in its place, the
        // list would no longer reach the folder the link leads to.
        EXPECT_TRUE(QFileInfo(configFile(c.file)).isSymLink()) << qPrintable(c.file);
        EXPECT_TRUE(readConfigFile(c.file).startsWith("<?xml")) << qPrintable(c.file);
        // Removing the link leaves its target in place, so the target is removed separately.
        ASSERT_TRUE(QFile::remove(configFile(c.file)));
        ASSERT_TRUE(QFile::remove(synced));

        // The same for a file without read permission (root reads it anyway).
        if (geteuid() != 0) {
            writeConfigFile(c.file, "<root/>");
            ASSERT_TRUE(QFile::setPermissions(configFile(c.file), QFileDevice::WriteOwner));
            dialogs.clear();
            EXPECT_EQ(endingCode(c.load), ExitCodeFatal) << qPrintable(c.file);
            EXPECT_EQ(dialogs.messages().size(), 1) << qPrintable(c.file);
            // Read permission is given back before the comparison, since the test itself could not
            // open the file otherwise.
            QFile::setPermissions(configFile(c.file), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            EXPECT_EQ(readConfigFile(c.file), QByteArray("<root/>")) << qPrintable(c.file);
            QFile::remove(configFile(c.file));
        }
    }
}

TEST_F(RecoveryTest, SavingKeepsBackupsAndReportsFailure)
{
    TTodoList list;
    list.Add()->Subject = QStringLiteral("one");
    ASSERT_TRUE(list.SaveToFile());
    // The second save is needed to tell the copies apart: after it "_bak" has both entries and
    // "_bak2" only "one".
    list.Add()->Subject = QStringLiteral("two");
    ASSERT_TRUE(list.SaveToFile());
    // "_bak" holds the version just written, "_bak2" the one before.
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml_bak")), readConfigFile(QStringLiteral("todo.xml")));
    EXPECT_TRUE(readConfigFile(QStringLiteral("todo.xml_bak2")).contains("one"));
    EXPECT_FALSE(readConfigFile(QStringLiteral("todo.xml_bak2")).contains("two"));

    // Neither "missing" nor "folder" exists, so the save has no place to write to. The expected
    // text takes the name from the list after this change.
    AAA.ConfigDir = configFile(QStringLiteral("missing/folder"));
    EXPECT_FALSE(list.SaveToFile());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Error: Could not save file: ") + list.FileName());
    EXPECT_TRUE(dialogs.messages()[0].systemModal);
    // A failed save must not cost the entries in memory.
    EXPECT_EQ(list.Items().Count(), 2);
}

namespace {

// The list writers' calls made on a document tree, as the lists wrote
// their files before the bytes were written directly.
class TreeWriter : public TOrganizerWriter
{
public:
    // The nodes below refer into this document: adding a child through them changes the tree that
    // is later turned into bytes.
    qvxml::Document document = NewOrganizerDocument();

    // Opening a body does not touch the current entry, so a BeginEntry has to follow before the
    // next value, or the value would land in the last entry of the body before.
    void BeginBody(QByteArrayView name) override { body = document.Root().AddChild(name); }
    void BeginEntry(QByteArrayView name) override { entry = body.AddChild(name); }
    void Text(QByteArrayView name, const QString& value) override { entry.AddChild(name).SetText(value); }
    void Word(QByteArrayView name, const char* value) override { entry.AddChild(name).SetTextBytes(value); }
    void Integer(QByteArrayView name, qint64 value) override
    {
        // Decimal digits and the minus sign are ASCII, so they can be given as bytes without
        // conversion.
        entry.AddChild(name).SetTextBytes(QByteArray::number(value));
    }
    void DateTime(QByteArrayView name, TDateTime value) override
    {
        entry.AddChild(name).SetText(qvxml::FormatDateTime(value));
    }
    void Color(QByteArrayView name, TColor value) override
    {
        entry.AddChild(name).SetText(qvxml::FormatColor(value));
    }

private:
    qvxml::Node body;
    qvxml::Node entry;
};

} // namespace

TEST_F(RecoveryTest, ListFilesAreReadInTheEncodingTheirDeclarationNames)
{
    // In ISO-8859-15 the byte A4 is the euro sign, which is E2 82 AC in UTF-8. In true ISO-8859-1
    // the byte 80 would be a control character, so the euro sign expected for it shows that
    // Windows-1252 was used.
    struct Case
    {
        const char* declaration;
        QByteArray subject;   // in that encoding
        const char* expected; // UTF-8
    };
    const Case cases[] = {
        {"windows-1250", "Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9",
         "Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 g\xc4\x99\xc5\x9bl\xc4\x85"},
        {"ISO-8859-15", "5 \xa4", "5 \xe2\x82\xac"},
        // Bytes that would also read as UTF-8 are the code page's letters.
        {"windows-1252", "\xc3\xa9t\xc3\xa9", "\xc3\x83\xc2\xa9t\xc3\x83\xc2\xa9"},
        {"KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},
        {"ISO-8859-1", "M\xfcller", "M\xc3\xbcller"},
        // Files that call themselves ISO-8859-1 or ASCII hold Windows-1252.
        {"ISO-8859-1", "5 \x80", "5 \xe2\x82\xac"},
        {"us-ascii", "\x93q\x94", "\xe2\x80\x9cq\xe2\x80\x9d"},
        // A name that no decoder knows: the values as without a declaration.
        {"x-unknown", "M\xfcller", "M\xc3\xbcller"},
    };
    for (const Case& c : cases) {
        // Single quotes and blanks around the equals sign are valid XML, so finding the encoding
        // must not depend on one fixed spelling of the declaration.
        writeConfigFile(QStringLiteral("todo.xml"), QByteArray("<?xml version='1.0' encoding = '") +
                                                        c.declaration +
                                                        "' ?>\r\n<root><todo><item><subject>" + c.subject +
                                                        "</subject></item></todo></root>");
        TTodoList list;
        ASSERT_TRUE(list.LoadFromFile()) << c.declaration;
        ASSERT_EQ(list.Items().Count(), 1) << c.declaration;
        // Compared as UTF-8 bytes, so that the expected texts can be given as plain escapes
        // whatever the encoding of the source.
        EXPECT_EQ(list.Items()[0]->Subject.toStdString(), std::string(c.expected)) << c.declaration;
    }
}

TEST(OrganizerContent, FileBytesAreTheBytesOfTheDocumentTree)
{
    // Texts where two ways of writing could differ: null, markup characters, line ends and tabs,
    // NUL and other control characters, half of a surrogate pair, and characters of two, three and
    // four UTF-8 bytes.
    const QString texts[] = {QStringLiteral("plain"), QString(), QStringLiteral("a<b & c>\"d\""),
                             QStringLiteral("one\r\ntwo\tthree"), QString(QChar(0)) + QStringLiteral("after NUL"),
                             QString(QChar(0x01)) + QChar(0x1F), QString(QChar(0xD800)) + QStringLiteral("lone"),
                             QStringLiteral("\u00e4\u20ac\U0001F600")};
    // Run once for each writer, so it must make the same calls every time; it reads only constant
    // texts.
    const TOrganizerContent content = [&](TOrganizerWriter& out) {
        out.BeginBody("todo");
        for (const QString& text : texts) {
            out.BeginEntry("item");
            out.Text("subject", text);
            // True for just one of the eight texts, the null one, so both words are written. The
            // text that starts with NUL has a length and is not empty.
            out.Bool("done", text.isEmpty());
            // Beyond the 32-bit range, so a value narrowed on the way would show.
            out.Integer("completion", -12345678901LL);
            out.DateTime("DueDate", qvdt::Encode(2024, 2, 29));
            out.DateTime("ReminderDate", qvdt::Encode(2024, 2, 29, 23, 59, 59, 999));
            out.Color("GroupColor", clWindowText);
            // The three low bytes differ, so a changed byte order would show in the text.
            out.Color("Other", 0x00ABCDEF);
        }
        // An entry without values and then a body without entries: both writers have to agree on
        // how empty elements are written.
        out.BeginEntry("empty");
        out.BeginBody("nothing");
        out.BeginBody("yearly");
        out.BeginEntry("item");
        out.Word("flag", "True");
    };
    // The tree is filled first and then compared with the direct bytes, both through fileText.
    TreeWriter tree;
    content(tree);
    EXPECT_EQ(fileText(OrganizerFileBytes(content)), fileText(tree.document.ToBytes()));
    // No body at all.
    TreeWriter empty;
    EXPECT_EQ(fileText(OrganizerFileBytes([](TOrganizerWriter&) {})), fileText(empty.document.ToBytes()));
    // A size hint changes nothing but the buffer.
    EXPECT_EQ(OrganizerFileBytes(content, 10), OrganizerFileBytes(content));
}

TEST(OrganizerContent, DigestTellsEveryDifferenceApart)
{
    using Write = std::function<void(TOrganizerWriter&)>;
    // Puts the values into a single entry of one body, so that two contents built with it can
    // differ only in those values. The function is copied into the result, which may therefore
    // outlive the call.
    auto entry = [](Write values) {
        return [values](TOrganizerWriter& out) {
            out.BeginBody("todo");
            out.BeginEntry("item");
            values(out);
        };
    };
    // Dates count in days, so the case that adds 1.0 / 86400000 moves this one by a single
    // millisecond.
    const TDateTime day = qvdt::Encode(2024, 5, 1);
    struct Case
    {
        const char* what;
        TOrganizerContent a;
        TOrganizerContent b;
    };
    const Case cases[] = {
        {"a text", entry([](auto& o) { o.Text("subject", QStringLiteral("a")); }),
         entry([](auto& o) { o.Text("subject", QStringLiteral("b")); })},
        {"the kind of a value", entry([](auto& o) { o.Text("n", QStringLiteral("1")); }),
         entry([](auto& o) { o.Integer("n", 1); })},
        {"a word and a text", entry([](auto& o) { o.Word("done", "True"); }),
         entry([](auto& o) { o.Text("done", QStringLiteral("True")); })},
        {"an element name", entry([](auto& o) { o.Text("group", QStringLiteral("x")); }),
         entry([](auto& o) { o.Text("Group", QStringLiteral("x")); })},
        {"where texts end",
         entry([](auto& o) {
             // Both sides have the same two names, and their values run together to "abc": only
             // the border between the texts has moved.
             o.Text("subject", QStringLiteral("ab"));
             o.Text("group", QStringLiteral("c"));
         }),
         entry([](auto& o) {
             o.Text("subject", QStringLiteral("a"));
             o.Text("group", QStringLiteral("bc"));
         })},
        {"which date is set", entry([day](auto& o) { o.DateTime("FinishDate", day); }),
         entry([day](auto& o) { o.DateTime("DueDate", day); })},
        {"a millisecond", entry([day](auto& o) { o.DateTime("DueDate", day); }),
         entry([day](auto& o) { o.DateTime("DueDate", day + 1.0 / 86400000); })},
        {"a colour", entry([](auto& o) { o.Color("Color", clRed); }),
         entry([](auto& o) { o.Color("Color", clBlue); })},
        {"an empty value and none", entry([](auto& o) { o.Text("memo", QString()); }), entry([](auto&) {})},
        {"where entries end",
         [](TOrganizerWriter& o) {
             // The same numbers in the same order and two entries on both sides. Here the second
             // entry is empty, on the other side it holds b.
             o.BeginBody("todo");
             o.BeginEntry("item");
             o.Integer("a", 1);
             o.Integer("b", 2);
             o.BeginEntry("item");
         },
         [](TOrganizerWriter& o) {
             o.BeginBody("todo");
             o.BeginEntry("item");
             o.Integer("a", 1);
             o.BeginEntry("item");
             o.Integer("b", 2);
         }},
        {"the order of entries",
         [](TOrganizerWriter& o) {
             // Both sides write the same two entries, as 1, 2 here and as 2, 1 there, so a digest
             // that merely added up its entries would not tell them apart.
             o.BeginBody("todo");
             for (int i : {1, 2}) {
                 o.BeginEntry("item");
                 o.Integer("n", i);
             }
         },
         [](TOrganizerWriter& o) {
             o.BeginBody("todo");
             for (int i : {2, 1}) {
                 o.BeginEntry("item");
                 o.Integer("n", i);
             }
         }},
        {"an entry more", entry([](auto&) {}),
         [](TOrganizerWriter& o) {
             o.BeginBody("todo");
             o.BeginEntry("item");
             o.BeginEntry("item");
         }},
        {"a long text's last character",
         entry([](auto& o) { o.Text("memo", QString(200000, QLatin1Char('x')) + QLatin1Char('a')); }),
         entry([](auto& o) { o.Text("memo", QString(200000, QLatin1Char('x')) + QLatin1Char('b')); })},
    };
    for (const Case& c : cases) {
        // The equality matters as much as the difference: content that ran twice with the same
        // calls must give the same digest, or each save would write. In the last pair only the
        // final one of 200001 characters differs.
        EXPECT_NE(OrganizerContentDigest(c.a), OrganizerContentDigest(c.b)) << c.what;
        EXPECT_EQ(OrganizerContentDigest(c.a), OrganizerContentDigest(c.a)) << c.what;
    }
    EXPECT_EQ(OrganizerContentDigest(cases[0].a).size(), 16);
    EXPECT_NE(OrganizerBytesDigest("abc"), OrganizerBytesDigest("abd"));
}

// Bytes of several blocks (hashed side by side): equal bytes give equal
// digests; a change anywhere, swapped blocks, or one more byte give others.
TEST(OrganizerBytesDigest, TellsLargeBytesApart)
{
    // One block is 1048576 bytes, so the base has five full blocks and a short rest of 123 bytes.
    constexpr qsizetype block = qsizetype(1) << 20;
    QByteArray base(5 * block + 123, Qt::Uninitialized);
    // Fills every byte, as the array starts uninitialized. The pattern repeats after 251 bytes,
    // which does not divide the block size, so blocks start differently: byte 0 is 0, but the
    // first byte of the second block is 231. Without that, swapping two blocks would change
    // nothing.
    for (qsizetype i = 0; i < base.size(); ++i)
        base[i] = static_cast<char>((i * 7919) % 251);
    const QByteArray digest = OrganizerBytesDigest(base);
    EXPECT_EQ(digest.size(), 16);
    // The same bytes in another buffer, so the digest must depend on content and not on where it
    // is stored.
    EXPECT_EQ(OrganizerBytesDigest(QByteArray(base.constData(), base.size())), digest);

    std::vector<QByteArray> others;
    // The first byte, both sides of the first block border, a place inside the fourth block, and
    // the last byte of the short rest.
    for (const qsizetype at : {qsizetype(0), block - 1, block, 3 * block + 17, base.size() - 1}) {
        QByteArray changed = base;
        // Flipping the lowest bit changes the byte whatever it was. The write detaches the copy,
        // so base keeps its bytes for the next round.
        changed[at] = static_cast<char>(changed[at] ^ 1);
        others.push_back(changed);
    }
    // Second block, first block, then the rest: the same blocks and the same length, only in
    // another order.
    others.push_back(base.mid(block, block) + base.left(block) + base.mid(2 * block));
    others.push_back(base + 'x');
    // A length of exactly one block, followed by one byte more, where a second block begins.
    others.push_back(base.left(block));
    others.push_back(base.left(block + 1));
    for (size_t i = 0; i < others.size(); ++i)
        EXPECT_NE(OrganizerBytesDigest(others[i]), digest) << i;
}

TEST_F(RecoveryTest, UnchangedContentIsNeitherWrittenNorTurnedIntoBytes)
{
    QString subject = QStringLiteral("one");
    // Counts how often the content is produced. This tells how much work a save did, which the
    // file alone cannot show.
    int runs = 0;
    const TOrganizerContent content = [&](TOrganizerWriter& out) {
        ++runs;
        out.BeginBody("todo");
        out.BeginEntry("item");
        out.Text("subject", subject);
    };
    const QString file = configFile(QStringLiteral("list.xml"));
    // Carried from save to save. It starts empty, so the first save cannot be skipped.
    TOrganizerFileStamp stamp;
    ASSERT_TRUE(SaveOrganizerList(content, file, stamp));
    EXPECT_EQ(runs, 2); // the digest, then the bytes
    EXPECT_EQ(readConfigFile(QStringLiteral("list.xml")), OrganizerFileBytes(content));
    EXPECT_FALSE(stamp.Content.isEmpty());

    // Unchanged: only the digest is made, nothing written.
    writeConfigFile(QStringLiteral("list.xml_bak"), "marker");
    // Reset because the comparison above ran the content once more through OrganizerFileBytes.
    runs = 0;
    ASSERT_TRUE(SaveOrganizerList(content, file, stamp));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(readConfigFile(QStringLiteral("list.xml_bak")), QByteArray("marker"));

    // Changed: written.
    subject = QStringLiteral("two");
    // The content reads subject by reference, so the same function now describes a changed list
    // while the stamp still holds the digest of "one".
    ASSERT_TRUE(SaveOrganizerList(content, file, stamp));
    EXPECT_TRUE(readConfigFile(QStringLiteral("list.xml")).contains("two"));
    EXPECT_NE(readConfigFile(QStringLiteral("list.xml_bak")), QByteArray("marker"));

    // Changed behind the list's back (another size): written again.
    writeConfigFile(QStringLiteral("list.xml"), "<root />");
    ASSERT_TRUE(SaveOrganizerList(content, file, stamp));
    EXPECT_EQ(readConfigFile(QStringLiteral("list.xml")), OrganizerFileBytes(content));

    // After a read the content is not known: the first save compares the
    // bytes, and writes only a file in another form.
    TOrganizerFileStamp read;
    qvxml::Document document;
    ASSERT_EQ(LoadOrganizerDocument(document, file, &read), TOrganizerFileState::Loaded);
    EXPECT_TRUE(read.Content.isEmpty());
    writeConfigFile(QStringLiteral("list.xml_bak"), "marker");
    runs = 0;
    ASSERT_TRUE(SaveOrganizerList(content, file, read));
    // One run for the digest, which has nothing to be compared with yet, and one for the bytes.
    // They equal the file, so nothing is written, but the digest is now known and the next save
    // needs one run only.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(readConfigFile(QStringLiteral("list.xml_bak")), QByteArray("marker"));
    runs = 0;
    ASSERT_TRUE(SaveOrganizerList(content, file, read));
    EXPECT_EQ(runs, 1);

    // A failed write forgets the stamp: the next save writes.
    AAA.ConfigDir = configFile(QStringLiteral("missing/folder"));
    // Built after the folder was changed, so the path leads into the missing one.
    const QString missing = OrganizerFileName(QStringLiteral("list.xml"));
    subject = QStringLiteral("three");
    EXPECT_FALSE(SaveOrganizerList(content, missing, stamp));
    // Both parts must go: a stamp that kept the digest of "two" or of "three" could make a later
    // save skip a file that was never written.
    EXPECT_TRUE(stamp.Content.isEmpty());
    EXPECT_TRUE(stamp.Digest.isEmpty());
}

TEST(DamagedFileDialog, TheFileNameIsShownAsItStands)
{
    // Folder names may hold "&", "<" and markup of the dialog text.
    for (const QString& fileName : {QStringLiteral("/home/R&D/<b>x</b> &lt;y&gt;/todo.xml"),
                                    QStringLiteral("/home/a<p>b<br>c/&amp;/&#60;/todo.xml")}) {
        QTextDocument shown;
        // Takes the text through both conversions and lets the document lay it out, so what is
        // compared is what a reader sees. A literal "&lt;" in the name must stay four characters
        // and not become "<".
        shown.setHtml(
            ControlCharsToHtml(MarkupToControlChars(DamagedFileDialogText(fileName, TodoFileDescription()))));
        const QStringList lines = shown.toPlainText().split(QLatin1Char('\n'));
        // Stops before the second line is read if the text came out as a single one.
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[1], fileName);
    }
}

// A body element that occurs twice (two lists merged by hand) gives the
// entries of both, in file order; the next save writes them all in one.
TEST_F(RecoveryTest, EveryBodyElementOfTheSameNameIsRead)
{
    // Builds one file with two bodies of the same name: the first holds the entries A and B, the
    // second holds C. A reader that stopped at the first body would lose C, one that kept only the
    // last would lose A and B.
    const auto twice = [](const char* body, const char* entry, const char* field) {
        QByteArray bytes = "<root><header><version>1</version></header>";
        for (const char* names : {"A B", "C"}) {
            bytes += QByteArray("<") + body + ">";
            for (const QByteArray& name : QByteArray(names).split(' '))
                bytes +=
                    QByteArray("<") + entry + "><" + field + ">" + name + "</" + field + "></" + entry + ">";
            bytes += QByteArray("</") + body + ">";
        }
        return bytes + "</root>";
    };
    const QStringList expected = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};

    writeConfigFile(QStringLiteral("todo.xml"), twice("todo", "item", "subject"));
    TTodoList todo;
    ASSERT_TRUE(todo.LoadFromFile());
    QStringList subjects;
    for (const TTodoListItem* item : todo.Items())
        subjects << item->Subject;
    EXPECT_EQ(subjects, expected);
    ASSERT_TRUE(todo.SaveToFile());
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml")).count("<todo>"), 1);
    // Reading the saved file again shows that the merged body holds all three entries, not just
    // that one body was left.
    TTodoList todoAgain;
    ASSERT_TRUE(todoAgain.LoadFromFile());
    EXPECT_EQ(todoAgain.Items().Count(), 3);

    writeConfigFile(QStringLiteral("contacts.xml"), twice("CONTACTS", "contact", "Name"));
    TAdrList contacts;
    ASSERT_TRUE(contacts.LoadFromFile());
    QStringList names;
    for (const TAdrItem* item : contacts.Items())
        names << item->Name;
    EXPECT_EQ(names, expected);

    writeConfigFile(QStringLiteral("alarm.xml"), twice("body", "alarm", "Info"));
    TAlarmList alarms;
    alarms.LoadFromFile();
    QStringList infos;
    for (const TAlarmItem* item : alarms.Items())
        infos << item->Info;
    EXPECT_EQ(infos, expected);

    // Calendar entries and yearly entries, each body twice.
    const QByteArray header = "<root><header><version>1</version></header>";
    // Leaves only the two yearly bodies: the header is skipped at the front and the seven
    // characters of "</root>" are dropped at the end. The other half loses its "</root>" too, so
    // that all four bodies share one root.
    const QByteArray yearlyBodies = twice("yearly", "item", "subject").mid(header.size()).chopped(7);
    writeConfigFile(QStringLiteral("planner.xml"),
                    twice("body", "item", "subject").chopped(7) + yearlyBodies + "</root>");
    TSPPlannerSource source;
    TPlanner calendar;
    calendar.Source = &source;
    ASSERT_TRUE(calendar.LoadFromFile());
    QStringList entries;
    for (int i = 0; i < source.Count(); ++i)
        entries << static_cast<const TPlannerItem*>(source.Items(i)->Data())->Subject;
    // The source keeps its entries in an order of its own.
    entries.sort();
    EXPECT_EQ(entries, expected);
    // Not sorted, unlike the entries above: the yearly list has to keep the file order across both
    // bodies.
    QStringList yearly;
    for (const TPlannerItemYearly* item : calendar.Yearly())
        yearly << item->Subject;
    EXPECT_EQ(yearly, expected);
}
