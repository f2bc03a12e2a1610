// TfrmMain: find and replace in rich-text notes through the rich-text
// editing layer's dialogs.
#include "main.h"

#include "qvrichedit.h"

void TfrmMain::ShowRichFindDialog(QVRichEdit*, bool) {}

void TfrmMain::RichFindNextAgain(QVRichEdit*) {}
