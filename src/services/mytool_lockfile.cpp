#include "mytool.h"

TMyLockFile::TMyLockFile() = default;
TMyLockFile::~TMyLockFile() = default;
bool TMyLockFile::Lock(const QString&) { return false; }
bool TMyLockFile::Unlock(bool) { return false; }
bool TMyLockFile::attempt(const QString&) { return false; }
