#pragma once
// The compound file (structured storage) container of the older Office
// files: version 3, 512-byte sectors, a root storage holding one stream.
// Streams under 4096 bytes live in the mini stream (64-byte sectors), as
// the format requires; a file of any size gets the extra FAT index sectors
// it needs.
#include <QByteArray>
#include <QString>

// The bytes of a compound file whose root holds the one stream (for an XLS
// file: "Workbook"). The name has at most 31 characters.
QByteArray BuildCompoundFile(const QString& streamName, const QByteArray& stream);
