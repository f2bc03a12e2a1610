#pragma once
// The one global settings record and the globals beside it.
#include <QString>

struct AAA_STRUCT
{
    QString ProgramDir;
    QString ConfigDir;
    QString NotesDir;
    QString NotesRootDir;
    QString TrashDir;
    QString ClipsDir;
    QString GroupsDir;
    QString TempDir;
    QString Language;
};

extern AAA_STRUCT AAA;

extern bool Portable;
extern bool DebugMode;
extern int BakFiles;
extern int DefaultRemindAgainIn;
extern bool BlindUser;
extern bool AutoSizeMonthYearCalendar;
extern int CalendarWeekStartDay;
extern QString PlannerPrintTitle;
extern bool ExitOnException;
