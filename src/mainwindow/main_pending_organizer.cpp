// Placeholders of the main window's organizer views and commands (to-do,
// calendar, contacts, alarms, today page, reminder window), which the
// organizer subsystem defines in src/organizer/. The start-up and the module
// switch already call them in their places.
//
// Whoever builds one of these routines deletes its placeholder here (a
// routine defined twice does not link).
#include "main.h"
