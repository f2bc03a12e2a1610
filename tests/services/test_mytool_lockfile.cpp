// The lock file: one holder at a time, in this process and across
// processes.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "mytool.h"
#include "test_filesupport.h"
#include "test_printers.h"

using filetest::exists;

namespace {

// Runs body in a child process and returns its exit code.
template <typename Body>
int inChildProcess(Body body)
{
    // The child leaves through _exit, so it does not run the parent's cleanup, such as removing
    // the temporary folder. A child ended by a signal gives -1, apart from the exit codes.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Returns 0 when the lock was free, 1 when it is held and 2 when the file cannot be opened. Its
// own open makes flock see a separate holder, even in a child that inherited the parent's
// descriptor.
int tryFlock(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0644);
    if (fd < 0)
        return 2;
    const int result = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1;
    ::close(fd);
    return result;
}

} // namespace

TEST(LockFile, OneHolderInTheProcess)
{
    QTemporaryDir temp;
    const QString name = temp.path() + QStringLiteral("/a.rvf.tmp");
    TMyLockFile first;
    TMyLockFile second;
    EXPECT_TRUE(first.Lock(name));
    EXPECT_EQ(first.FileName(), name);

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(second.Lock(name));
    // The waits add up to 350 ms; 10 ms are left for timer rounding.
    EXPECT_GE(timer.elapsed(), 340); // two retries, 100 and 250 ms
    EXPECT_TRUE(second.FileName().isEmpty());

    EXPECT_FALSE(first.Lock(temp.path() + QStringLiteral("/other.tmp"))); // already holding one
    EXPECT_FALSE(first.Unlock(false));
    EXPECT_TRUE(first.FileName().isEmpty());
    EXPECT_TRUE(exists(name));
    // The file is still there, so it is the lock, not the file's existence, that keeps others out.
    EXPECT_TRUE(second.Lock(name)); // free again
    second.Unlock(true);
    EXPECT_FALSE(exists(name));
    EXPECT_FALSE(first.Lock(QString()));
}

TEST(LockFile, OneHolderAcrossProcesses)
{
    // The two waits shrink to 10 and 25 ms.
    SetFileRetryWaitPercent(10);
    QTemporaryDir temp;
    const QString name = temp.path() + QStringLiteral("/b.rvf.tmp");
    const QByteArray encoded = QFile::encodeName(name);
    {
        TMyLockFile lock;
        ASSERT_TRUE(lock.Lock(name));
        EXPECT_EQ(inChildProcess([&] { return tryFlock(encoded); }), 1);
    }
    // Destruction releases the lock and leaves the file.
    EXPECT_TRUE(exists(name));
    EXPECT_EQ(inChildProcess([&] { return tryFlock(encoded); }), 0);

    // A child holding the lock keeps this process out.
    int ready[2];
    // The child writes to the pipe after it has the lock, so the attempt below cannot come too
    // early. It then sleeps five seconds, far longer than the retries last.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(encoded.constData(), O_RDWR);
        ::flock(fd, LOCK_EX);
        char c = 'r';
        if (::write(ready[1], &c, 1) != 1)
            ::_exit(3);
        ::sleep(5);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    TMyLockFile lock;
    EXPECT_FALSE(lock.Lock(name));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The end of the child closed its descriptor and so freed the lock; waitpid made sure of that
    // before this attempt.
    EXPECT_TRUE(lock.Lock(name)); // the holder is gone
    SetFileRetryWaitPercent(100);
}

TEST(LockFile, StaleFileIsTakenOverAndEmptied)
{
    QTemporaryDir temp;
    const QString name = temp.path() + QStringLiteral("/c.rvf.tmp");
    ASSERT_TRUE(testsupport::writeBytes(name, "left over by a crash"));
    TMyLockFile lock;
    // The leftover has content but no holder, so it is taken over and its old bytes are dropped.
    EXPECT_TRUE(lock.Lock(name));
    EXPECT_EQ(QFileInfo(name).size(), 0);
    lock.Unlock(true);
    EXPECT_FALSE(exists(name));
    EXPECT_FALSE(lock.Lock(temp.path() + QStringLiteral("/missing/d.tmp")));
}

TEST(LockFile, ALinkInTheCompanionsPlaceLeavesItsTargetAlone)
{
    SetFileRetryWaitPercent(0);
    QTemporaryDir temp;
    const QString victim = temp.path() + QStringLiteral("/elsewhere.txt");
    ASSERT_TRUE(testsupport::writeBytes(victim, "someone's data"));
    const QString symbolic = temp.path() + QStringLiteral("/a.rvf.tmp");
    const QString dangling = temp.path() + QStringLiteral("/b.rvf.tmp");
    const QString hard = temp.path() + QStringLiteral("/c.rvf.tmp");
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(symbolic).constData()), 0);
    // The target does not exist: an open that followed this link would create created.txt.
    ASSERT_EQ(::symlink(QFile::encodeName(temp.path() + QStringLiteral("/created.txt")).constData(),
                        QFile::encodeName(dangling).constData()),
              0);
    // A hard link shares its data with the victim, so emptying the lock file would empty both.
    ASSERT_EQ(::link(QFile::encodeName(victim).constData(), QFile::encodeName(hard).constData()), 0);

    TMyLockFile lock;
    EXPECT_FALSE(lock.Lock(symbolic));
    EXPECT_FALSE(lock.Lock(dangling));
    EXPECT_FALSE(exists(temp.path() + QStringLiteral("/created.txt")));
    // A second name of another file may hold the lock, but is not emptied,
    // and the unlock removes only that name.
    EXPECT_TRUE(lock.Lock(hard));
    lock.Unlock(true);
    EXPECT_FALSE(exists(hard));
    EXPECT_EQ(testsupport::readBytes(victim), "someone's data");
    SetFileRetryWaitPercent(100);
}
