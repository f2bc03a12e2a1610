#include "mytool.h"

#include <QIODevice>

bool LoadFileBytes(const QString&, QByteArray& data) { data.clear(); return false; }
bool SaveFileBytes(const QString&, const QByteArray&, bool) { return false; }
bool SaveTextFile(const QString&, const QString&, bool) { return false; }
bool LoadTextFile(const QString&, QString& text) { text.clear(); return false; }
bool LoadTextFileToStrings(const QString&, QStringList& strings) { strings.clear(); return false; }
void RotateBackups(const QString&, int) {}
bool StringToStream(QIODevice&, const QByteArray&) { return false; }
QByteArray StreamToString(QIODevice&) { return {}; }
