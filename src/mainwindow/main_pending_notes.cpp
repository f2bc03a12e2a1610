// Placeholders of the main window's note, table and diagram commands, which
// the notes subsystem defines in src/notes/. The start-up and the module
// switch already call them in their places.
//
// Whoever builds one of these routines deletes its placeholder here (a
// routine defined twice does not link).
#include "main.h"

void TfrmMain::ActionPrintExecute() {}
