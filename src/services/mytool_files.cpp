// The file lock and the file operations (bodies follow).
#include "mytool.h"

QRecursiveMutex GlobalFileLock;

bool IsMainThread() { return true; }
bool DeleteFileLocked(const QString&) { return false; }
bool DeleteFileWithRetry(const QString&, bool) { return false; }
bool CopyFileLocked(const QString&, const QString&) { return false; }
bool MoveFileLocked(const QString&, const QString&) { return false; }
bool ForceDirectoriesLocked(const QString&) { return false; }
bool DeleteFileOlderThan(const QString&, int) { return false; }
bool DeleteFilesByMask(const QString&, const QString&) { return false; }
bool DeleteFilesByMaskExcept(const QString&, const QString&, const QString&) { return false; }
bool CopyFolderFiles(const QString&, const QString&, const QString&, bool, bool) { return false; }
bool MatchesWildcard(const QString&, const QString&, bool) { return false; }
bool DeleteDirectoryTree(const QString&, bool) { return false; }
bool FileExistsEx(const QString&) { return false; }
bool WildcardFileExists(const QString&) { return false; }
bool DirectoryExistsEx(const QString&) { return false; }
bool GetFileDateTime(const QString&, TDateTime& dateTime) { dateTime = 0; return false; }
bool SetFileDateTime(const QString&, TDateTime) { return false; }
bool SetFileReadOnly(const QString&, bool) { return false; }
void SetFileRetryWaitPercent(int) {}
