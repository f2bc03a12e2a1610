#pragma once
// Helpers shared by the test suites.
#include <QByteArray>
#include <QString>

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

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

} // namespace testsupport
