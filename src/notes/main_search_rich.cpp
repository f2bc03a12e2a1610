// TfrmMain: find and replace in rich-text notes through the rich-text
// editing layer's dialogs and its repeated search.
#include "main.h"

#include "qvrichedit.h"
#include "richtextdialogs.h"

void TfrmMain::ShowRichFindDialog(QVRichEdit* editor, bool replace)
{
    if (replace)
        richedit::ExecuteReplaceDialog(editor, this);
    else
        richedit::ExecuteFindDialog(editor, this);
}

void TfrmMain::RichFindNextAgain(QVRichEdit* editor)
{
    richedit::FindNextAgain(editor, this);
}
