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
