// Mail through xdg-email with an argument list, and the mailto fallback.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "myMAPI.h"
#include "mytool_system.h"
#include "testsupport.h"

using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Gives each test its own temporary directory as the whole search path. A test therefore decides
// whether xdg-email exists: it calls installXdgEmail, writes its own script, or leaves the
// directory empty to reach the mailto route.
class MailTest : public ::testing::Test
{
protected:
    QTemporaryDir bin;
    // Read when the fixture is constructed, before SetUp replaces PATH, so TearDown can put the
    // old value back.
    QByteArray savedPath = qgetenv("PATH");
    QString record;

    void SetUp() override
    {
        ASSERT_TRUE(bin.isValid());
        record = bin.path() + "/args.txt";
        // PATH is replaced, not extended, so that an xdg-email installed on the machine cannot be
        // picked up and start a real mail client.
        qputenv("PATH", bin.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // The environment, the URL opener and the wait time outlive the fixture object, so they
        // are reset here for the tests that follow.
        qputenv("PATH", savedPath);
        SetShellUrlOpener(nullptr);
        SetMailClientWaitMs(0);
    }

    // A stand-in xdg-email that records its arguments, one per line.
    void installXdgEmail(int exitCode)
    {
        const QString path = bin.path() + "/xdg-email";
        // The redirection truncates the record, so it holds the arguments of the latest call only.
        // The script needs no program from PATH except what the shell itself provides.
        writeBytes(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.toLocal8Bit()
                             + "'\nexit " + QByteArray::number(exitCode) + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList recordedArguments()
    {
        // Empty entries are dropped, which removes the one after the last line feed. An argument
        // containing a line feed would come back as several entries.
        return QString::fromUtf8(readBytes(record)).split('\n', Qt::SkipEmptyParts);
    }
};

} // namespace

TEST_F(MailTest, XdgEmailGetsSeparateArguments)
{
    installXdgEmail(0);
    // The blank and the $(id) would be split or replaced if a shell read the command line. They
    // must arrive unchanged as one argument.
    const QString attachment = bin.path() + "/note $(id).zip";
    writeBytes(attachment, "PK");
    EXPECT_TRUE(SendMailMAPI("Note \"x\"; rm -rf ~", QString::fromUtf8("Grüße"), attachment));
    EXPECT_EQ(recordedArguments(), (QStringList{"--utf8", "--subject", "Note \"x\"; rm -rf ~", "--body",
                                                QString::fromUtf8("Grüße"), "--attach", attachment}));
    // The attachment stays for the mail client.
    EXPECT_TRUE(QFile::exists(attachment));

    // Empty parts are left out; a plain recipient address is passed, one
    // that looks like an option is not.
    EXPECT_TRUE(SendMailMAPI("", "", "", "Me", "me@example.org", "You", "you@example.org"));
    EXPECT_EQ(recordedArguments(), (QStringList{"--utf8", "you@example.org"}));
    EXPECT_TRUE(SendMailMAPI("S", "", "", "", "", "", "--attach=/etc/passwd@x"));
    EXPECT_EQ(recordedArguments(), (QStringList{"--utf8", "--subject", "S"}));
}

TEST_F(MailTest, FailureOfTheMailClientIsReported)
{
    installXdgEmail(2);
    EXPECT_FALSE(SendMailMAPI("S", "B", bin.path() + "/missing.zip"));

    // A client that keeps running counts as handed over.
    const QString path = bin.path() + "/xdg-email";
    // exec turns the shell into the sleep process, so no second process is left behind. The full
    // path is needed because PATH holds only the temporary directory.
    writeBytes(path, "#!/bin/sh\nexec /bin/sleep 5\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The 300 ms wait ends long before the 5 second sleep does, so the call returns while the
    // client is still running.
    SetMailClientWaitMs(300);
    EXPECT_TRUE(SendMailMAPI("S", "B", ""));
}

TEST_F(MailTest, MailtoWithoutXdgEmail)
{
    QList<QUrl> opened;
    SetShellUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    EXPECT_TRUE(SendMailMAPI("Notes & more?", "line 1\r\nline 2", "/tmp/x.zip", "", "", "", "you@example.org"));
    ASSERT_EQ(opened.size(), 1);
    const QUrl url = opened.first();
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), "you@example.org");
    const QUrlQuery query(url);
    // An unescaped & or ? in the subject could upset the query, so the value is compared after
    // full decoding.
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Notes & more?");
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), "line 1\r\nline 2\r\n\r\n/tmp/x.zip");

    // The opener's result decides the outcome on this route: a refusal makes SendMailMAPI return
    // false.
    SetShellUrlOpener([](const QUrl&) { return false; });
    EXPECT_FALSE(SendMailMAPI("S", "B", ""));
}
