#pragma once
// Helpers shared by the test suites.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <csignal>
#include <ctime>
#include <sys/resource.h>

namespace testsupport {

// What a tool tip (or a label that guesses its text format) shows of text:
// the text itself, or, when Qt takes it for HTML, the plain text of that
// HTML (line breaks as "\n").
QString ShownByQt(const QString& text);

// The repository's resources folder (language files, templates).
QString resourceDir();
// A fixture file below tests/data.
QString dataPath(const QString& relative);
// Whole-file helpers that bypass the code under test.
QByteArray readBytes(const QString& path);
bool writeBytes(const QString& path, const QByteArray& bytes);

// The ".rvf" bytes of a rich-text note whose paragraphs are the lines of text.
QByteArray rvf(const QString& text);
// The plain text of an ".rvf" file, or "<unreadable>".
QString noteText(const QString& path);
// HTML of `depth` tables inside each other: table k has the cells "outer k"
// (holding the next table) and "side k"; the innermost cell holds "deepest".
QString nestedTablesHtml(int depth);
// The words of a document's plain text, in order.
QStringList documentWords(const QString& plainText);
// A JPEG of the stored size with an EXIF orientation mark (1 to 8) that
// tells a viewer how to turn it, as a camera writes it.
QByteArray orientedJpeg(QSize stored, int orientation);

// LibreOffice, for the tests that let it read what the code wrote: its
// program ("libreoffice", else "soffice", on the PATH), or empty.
QString officeProgram();
// How long one run of LibreOffice may take: its first start in a fresh
// profile is slow, and slower still on a busy machine.
constexpr int OfficeTimeoutMs = 240000;
// Runs LibreOffice headless with the arguments and a user profile of its
// own (a fresh temporary folder, removed afterwards): runs at the same time
// never meet, where runs that share a profile hand their work to the first
// one or stop at its lock. True when it ended by itself with exit code 0
// within timeoutMs; otherwise it is killed. output receives what it wrote
// and, on a failure, why.
bool runOffice(const QStringList& arguments, QString* output = nullptr, int timeoutMs = OfficeTimeoutMs);

// The language texts for the lifetime of the object (a fixture's member):
// started at its birth, and ended at its end only when they were not running
// before and no form was prepared meanwhile. A form prepared by a test of
// the same process, earlier or during this object's life, starts them along
// with units that stay started and count on them; ending them under those
// units would fail whatever test prepares the next form.
class LanguageTextsForTest
{
public:
    LanguageTextsForTest();
    ~LanguageTextsForTest();
    LanguageTextsForTest(const LanguageTextsForTest&) = delete;
    LanguageTextsForTest& operator=(const LanguageTextsForTest&) = delete;

private:
    bool wasRunning;
};

// Lowers the file-size limit of the process for the lifetime of the
// object: writes beyond it fail as they do on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit saved {};
    void (*previousHandler)(int) = nullptr;
};

// The processor time the calling thread has spent since the object was
// made, in milliseconds. Unlike the time on the clock, it hardly grows when
// a loaded machine lets the thread wait, so a limit on it tells a slow
// routine from a busy machine. For work done on the calling thread only.
class ThreadCpuTimer
{
public:
    ThreadCpuTimer() : start(now()) {}
    double elapsedMs() const { return now() - start; }

private:
    static double now()
    {
        timespec time{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return double(time.tv_sec) * 1000.0 + double(time.tv_nsec) / 1e6;
    }
    double start;
};

} // namespace testsupport
