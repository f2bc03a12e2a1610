// The word-count command of the main window: words, characters, paragraphs
// and display lines of the current rich-text note's selection and of the
// whole note.
#include "main.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include "myTaskDialog.h"
#include "mynote.h"
#include "mytranstext.h"
#include "qvrichedit.h"
#include "qvrichtext.h"
#include "wordcount.h"

namespace {

// The rich-text note of the current tab (editable or shown read-only).
TMyNote* currentRichTextNote(const TfrmMain& form)
{
    auto* note = dynamic_cast<TMyNote*>(form.CurrentNote());
    if (!note || !note->RichEdit || !(note->IsRichText() || note->IsRichTextReadOnly()))
        return nullptr;
    return note;
}

} // namespace

void TfrmMain::createWordCountCommand()
{
    mnuWordCount = new QAction(mnuTools);
    mnuWordCount->setObjectName(QStringLiteral("mnuWordCount"));
    connect(mnuWordCount, &QAction::triggered, this, &TfrmMain::mnuWordCountClick);
    mnuTools->addAction(mnuWordCount);
    connect(mnuTools, &QMenu::aboutToShow, this, &TfrmMain::UpdateWordCountCommand);
}

void TfrmMain::UpdateWordCountCommand()
{
    if (mnuWordCount)
        mnuWordCount->setEnabled(IsNotesModule() && currentRichTextNote(*this));
}

WordCountTotals TfrmMain::CountSelection(const QVRichEdit& editor) const
{
    return ::CountSelection(editor);
}

QString TfrmMain::WordCountText() const
{
    const TMyNote* note = currentRichTextNote(*this);
    if (!note)
        return QString();
    return WordCountMessage(CountSelection(*note->RichEdit), CountAll(*note->RichEdit->document()));
}

void TfrmMain::mnuWordCountClick()
{
    if (!IsNotesModule() || !currentRichTextNote(*this))
        return;
    TaskMessage(GetText(2573), WordCountText());
}
