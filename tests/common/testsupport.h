#pragma once
// Helpers shared by the test suites.
#include <QByteArray>
#include <QString>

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

} // namespace testsupport
