#pragma once
// What every fuzzing harness shares: a headless application, dialogs that
// answer at once, fatal ends that throw instead of ending the process, and a
// scratch folder for readers that take a file name.
//
// A harness defines LLVMFuzzerTestOneInput (and calls FuzzSetUp from it or
// from LLVMFuzzerInitialize). The same source builds two ways: with clang
// and libFuzzer for long runs (make fuzz), and with the normal compiler and
// replay_main.cpp as a test that feeds every file of its seed corpus once.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QTextDocument;

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

// Creates the offscreen application and installs the stand-ins (once).
void FuzzSetUp();
// A fresh, empty folder below a scratch folder of this process (in memory
// when /dev/shm is there). The folder is emptied again at each call.
QString ScratchFolder();
// Writes bytes to a file (creating its folder); false when that failed.
bool WriteScratchFile(const QString& path, const QByteArray& bytes);
// The bytes of the input.
inline QByteArray InputBytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}
// Ends the run with a message when a property of the reader does not hold
// (a finding just like a crash).
[[noreturn]] void PropertyFailed(const char* what, const QByteArray& detail = QByteArray());
// How many messages the stand-in dialogs answered since the set-up.
int AnsweredMessages();
// The lines of a document's plain text that hold something: what a note
// must keep through saving and loading (an empty paragraph beside tables
// nested in table cells may go, as the reader joins it to the table the way
// it undoes Qt's extra paragraph after a table).
QStringList NonEmptyLines(const QTextDocument& doc);

} // namespace fuzzsupport

#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::fuzzsupport::PropertyFailed(#condition, (detail));                                             \
    } while (false)
