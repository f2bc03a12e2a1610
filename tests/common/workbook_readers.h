#pragma once
// Small readers for the tests of the workbook writers: the compound file
// (checking its structure on the way), the BIFF8 records of a stream, and
// the parts of an XLSX package.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace workbooktest {

struct CompoundFile
{
    QString error; // empty when the structure is sound
    QStringList names;
    std::map<QString, QByteArray> streams;
};
CompoundFile ReadCompoundFile(const QByteArray& file);

struct BiffRecord
{
    int type = 0;
    QByteArray data;
    qsizetype offset = 0; // of the record header in the stream
};
std::vector<BiffRecord> ReadBiffRecords(const QByteArray& stream, qsizetype from = 0);
int U16(const QByteArray& b, qsizetype at);
quint32 U32(const QByteArray& b, qsizetype at);
double F64(const QByteArray& b, qsizetype at);
// The texts of the SST record and its CONTINUE records.
QStringList ReadSharedStrings(const std::vector<BiffRecord>& globals);

// One member of a ZIP package; empty when it is missing.
QByteArray ZipMember(const QByteArray& zip, const QString& name);

} // namespace workbooktest
