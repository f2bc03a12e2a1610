#include "mytool.h"

bool SafeWriteFile(const QString&, const QByteArray&, QString*) { return false; }
