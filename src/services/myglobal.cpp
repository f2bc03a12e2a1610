#include "myglobal.h"

AAA_STRUCT AAA;

bool Portable = false;
bool DebugMode = false;
int BakFiles = 3;
int DefaultRemindAgainIn = 0;
bool BlindUser = false;
bool AutoSizeMonthYearCalendar = true;
int CalendarWeekStartDay = 0;
QString PlannerPrintTitle;
bool ExitOnException = false;
