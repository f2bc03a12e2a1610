#include "organizertest.h"
#include "uAdr.h"
#include "uAlarm.h"
#include "uPlanner.h"
#include "uTodo.h"

namespace {

class RecoveryTest : public OrganizerTest
{
protected:
    const QByteArray damaged = "<root><todo><item><subject>cut off";
    const QByteArray backup = "<root><todo><item><subject>from the backup</subject></item></todo></root>";

    // Loads a damaged "todo.xml" with the answers queued: the recovery
    // choice (IDYES restore, IDNO delete, IDCANCEL exit) and, for the first
    // two, the confirmation. Returns the exit code the run ended with.
    int runRecovery(std::initializer_list<int> answers)
    {
        for (int answer : answers)
            dialogs.queueAnswer(answer);
        TTodoList list;
        return endingCode([&] { list.LoadFromFile(); });
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const MessageRequest& m : dialogs.messages())
            texts << m.text;
        return texts;
    }
};

} // namespace

TEST_F(RecoveryTest, QuestionNamesTheFileAndItsList)
{
    writeConfigFile(QStringLiteral("todo.xml"), damaged);
    EXPECT_EQ(runRecovery({IDCANCEL}), 0);
    ASSERT_EQ(dialogs.messages().size(), 1);
    const MessageRequest& question = dialogs.messages()[0];
    EXPECT_EQ(question.title, QStringLiteral("Error reading file"));
    EXPECT_TRUE(question.systemModal);
    EXPECT_TRUE(question.text.startsWith(DamagedFileDialogText(configFile(QStringLiteral("todo.xml")),
                                                               TodoFileDescription())));
    for (const char* button : {"Restore BAK file", "Delete all items", "Exit QV-Quorvane"})
        EXPECT_TRUE(question.text.contains(QLatin1String(button))) << button;
    EXPECT_EQ(DamagedFileDialogText(QStringLiteral("/c/todo.xml"), QStringLiteral("<b>D</b>"))
                  .split(QStringLiteral("\r\n"))
                  .mid(0, 5),
              (QStringList{QStringLiteral("<u>The following file seems to be damaged:</u>"), QStringLiteral("/c/todo.xml"),
                           QString(), QStringLiteral("<b>D</b>"), QString()}));
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml")), damaged);
}

TEST_F(RecoveryTest, RestoreTheBackupCopy)
{
    // Without a backup copy: the hint, then the restart.
    writeConfigFile(QStringLiteral("todo.xml"), damaged);
    EXPECT_EQ(runRecovery({IDYES}), ExitCodeRestart);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(messageTexts().value(1),
              QStringLiteral("BAK file not found, please try another solution and restart QV-Quorvane"));
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml")), damaged);

    // With one, declined: nothing copied, restarted all the same.
    writeConfigFile(QStringLiteral("todo.xml_bak"), backup);
    dialogs.clear();
    EXPECT_EQ(runRecovery({IDYES, IDNO}), ExitCodeRestart);
    EXPECT_EQ(messageTexts().value(1), QStringLiteral("Restore BAK file now?"));
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml")), damaged);

    // Confirmed: the copy replaces the damaged file; the next start reads it.
    dialogs.clear();
    EXPECT_EQ(runRecovery({IDYES, IDYES}), ExitCodeRestart);
    EXPECT_EQ(restarts, 3);
    EXPECT_EQ(messageTexts().value(2),
              QStringLiteral("BAK file restored. QV-Quorvane should now be restarted automatically."));
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml")), backup);
    TTodoList list;
    ASSERT_TRUE(list.LoadFromFile());
    ASSERT_EQ(list.Items().Count(), 1);
    EXPECT_EQ(list.Items()[0]->Subject, QStringLiteral("from the backup"));
}

TEST_F(RecoveryTest, DeleteAllItems)
{
    writeConfigFile(QStringLiteral("todo.xml"), damaged);
    EXPECT_EQ(runRecovery({IDNO, IDCANCEL}), ExitCodeRestart);
    EXPECT_EQ(messageTexts().value(1), QStringLiteral("Delete that file and all items now?"));
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml")), damaged);

    dialogs.clear();
    EXPECT_EQ(runRecovery({IDNO, IDYES}), ExitCodeRestart);
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(messageTexts().value(2), QStringLiteral("File deleted. QV-Quorvane should now be restarted automatically."));
    EXPECT_FALSE(QFile::exists(configFile(QStringLiteral("todo.xml"))));
    TTodoList list;
    EXPECT_FALSE(list.LoadFromFile());
    EXPECT_EQ(dialogs.messages().size(), 3);
}

TEST_F(RecoveryTest, EveryListGuardsItsDamagedFile)
{
    TSPPlannerSource source;
    struct Case
    {
        QString file;
        QString description;
        std::function<void()> load;
        std::function<bool()> save;
    };
    TTodoList todo;
    TAdrList contacts;
    TAlarmList alarms;
    TPlanner planner;
    planner.Source = &source;
    const Case cases[] = {
        {QStringLiteral("todo.xml"), TodoFileDescription(), [&] { todo.LoadFromFile(); }, [&] { return todo.SaveToFile(); }},
        {QStringLiteral("contacts.xml"), AddressFileDescription(), [&] { contacts.LoadFromFile(); },
         [&] { return contacts.SaveToFile(); }},
        {QStringLiteral("alarm.xml"), AlarmFileDescription(), [&] { alarms.LoadFromFile(); },
         [&] { return alarms.SaveToFile(); }},
        {QStringLiteral("planner.xml"), CalendarFileDescription(), [&] { planner.LoadFromFile(); },
         [&] { return planner.SaveToFile(); }},
    };
    for (const Case& c : cases) {
        // An empty file is damaged too: read as an empty list, the next save
        // would replace the last good version.
        for (const QByteArray& content : {QByteArray(), QByteArray("<root><body><item>")}) {
            writeConfigFile(c.file, content);
            dialogs.clear();
            dialogs.queueAnswer(IDCANCEL);
            EXPECT_EQ(endingCode(c.load), 0) << qPrintable(c.file);
            ASSERT_EQ(dialogs.messages().size(), 1) << qPrintable(c.file);
            EXPECT_TRUE(dialogs.messages()[0].text.contains(c.description)) << qPrintable(c.file);
            EXPECT_FALSE(c.save()) << qPrintable(c.file);
            EXPECT_EQ(readConfigFile(c.file), content) << qPrintable(c.file);
        }
    }
}

TEST_F(RecoveryTest, SavingKeepsBackupsAndReportsFailure)
{
    TTodoList list;
    list.Add()->Subject = QStringLiteral("one");
    ASSERT_TRUE(list.SaveToFile());
    list.Add()->Subject = QStringLiteral("two");
    ASSERT_TRUE(list.SaveToFile());
    // "_bak" holds the version just written, "_bak2" the one before.
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml_bak")), readConfigFile(QStringLiteral("todo.xml")));
    EXPECT_TRUE(readConfigFile(QStringLiteral("todo.xml_bak2")).contains("one"));
    EXPECT_FALSE(readConfigFile(QStringLiteral("todo.xml_bak2")).contains("two"));

    AAA.ConfigDir = configFile(QStringLiteral("missing/folder"));
    EXPECT_FALSE(list.SaveToFile());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Error: Could not save file: ") + list.FileName());
    EXPECT_TRUE(dialogs.messages()[0].systemModal);
    EXPECT_EQ(list.Items().Count(), 2);
}

namespace {

// The list writers' calls made on a document tree, as the lists wrote
// their files before the bytes were written directly.
class TreeWriter : public TOrganizerWriter
{
public:
    qvxml::Document document = NewOrganizerDocument();

    void BeginBody(QByteArrayView name) override { body = document.Root().AddChild(name); }
    void BeginEntry(QByteArrayView name) override { entry = body.AddChild(name); }
    void Text(QByteArrayView name, const QString& value) override { entry.AddChild(name).SetText(value); }
    void Word(QByteArrayView name, const char* value) override { entry.AddChild(name).SetTextBytes(value); }
    void Integer(QByteArrayView name, qint64 value) override
    {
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

TEST(OrganizerContent, FileBytesAreTheBytesOfTheDocumentTree)
{
    const QString texts[] = {QStringLiteral("plain"), QString(), QStringLiteral("a<b & c>\"d\""),
                             QStringLiteral("one\r\ntwo\tthree"), QString(QChar(0)) + QStringLiteral("after NUL"),
                             QString(QChar(0x01)) + QChar(0x1F), QString(QChar(0xD800)) + QStringLiteral("lone"),
                             QStringLiteral("\u00e4\u20ac\U0001F600")};
    const TOrganizerContent content = [&](TOrganizerWriter& out) {
        out.BeginBody("todo");
        for (const QString& text : texts) {
            out.BeginEntry("item");
            out.Text("subject", text);
            out.Bool("done", text.isEmpty());
            out.Integer("completion", -12345678901LL);
            out.DateTime("DueDate", qvdt::Encode(2024, 2, 29));
            out.DateTime("ReminderDate", qvdt::Encode(2024, 2, 29, 23, 59, 59, 999));
            out.Color("GroupColor", clWindowText);
            out.Color("Other", 0x00ABCDEF);
        }
        out.BeginEntry("empty");
        out.BeginBody("nothing");
        out.BeginBody("yearly");
        out.BeginEntry("item");
        out.Word("flag", "True");
    };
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
    auto entry = [](Write values) {
        return [values](TOrganizerWriter& out) {
            out.BeginBody("todo");
            out.BeginEntry("item");
            values(out);
        };
    };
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
        EXPECT_NE(OrganizerContentDigest(c.a), OrganizerContentDigest(c.b)) << c.what;
        EXPECT_EQ(OrganizerContentDigest(c.a), OrganizerContentDigest(c.a)) << c.what;
    }
    EXPECT_EQ(OrganizerContentDigest(cases[0].a).size(), 16);
    EXPECT_NE(OrganizerBytesDigest("abc"), OrganizerBytesDigest("abd"));
}

TEST_F(RecoveryTest, UnchangedContentIsNeitherWrittenNorTurnedIntoBytes)
{
    QString subject = QStringLiteral("one");
    int runs = 0;
    const TOrganizerContent content = [&](TOrganizerWriter& out) {
        ++runs;
        out.BeginBody("todo");
        out.BeginEntry("item");
        out.Text("subject", subject);
    };
    const QString file = configFile(QStringLiteral("list.xml"));
    TOrganizerFileStamp stamp;
    ASSERT_TRUE(SaveOrganizerList(content, file, stamp));
    EXPECT_EQ(runs, 2); // the digest, then the bytes
    EXPECT_EQ(readConfigFile(QStringLiteral("list.xml")), OrganizerFileBytes(content));
    EXPECT_FALSE(stamp.Content.isEmpty());

    // Unchanged: only the digest is made, nothing written.
    writeConfigFile(QStringLiteral("list.xml_bak"), "marker");
    runs = 0;
    ASSERT_TRUE(SaveOrganizerList(content, file, stamp));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(readConfigFile(QStringLiteral("list.xml_bak")), QByteArray("marker"));

    // Changed: written.
    subject = QStringLiteral("two");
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
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(readConfigFile(QStringLiteral("list.xml_bak")), QByteArray("marker"));
    runs = 0;
    ASSERT_TRUE(SaveOrganizerList(content, file, read));
    EXPECT_EQ(runs, 1);

    // A failed write forgets the stamp: the next save writes.
    AAA.ConfigDir = configFile(QStringLiteral("missing/folder"));
    const QString missing = OrganizerFileName(QStringLiteral("list.xml"));
    subject = QStringLiteral("three");
    EXPECT_FALSE(SaveOrganizerList(content, missing, stamp));
    EXPECT_TRUE(stamp.Content.isEmpty());
    EXPECT_TRUE(stamp.Digest.isEmpty());
}
