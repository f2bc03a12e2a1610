// Outside RTF documents brought in by the insert-file command and by
// pasting, checked as a person would look at them after a save and reload.
// (The start-up conversion of the note folder is checked with the note
// tree.)
#include <gtest/gtest.h>

#include <QMimeData>

#include "qvrichedit.h"
#include "qvrtfreader.h"
#include "richtextcommands.h"
#include "rtfcorpus.h"

namespace {

void checkEditor(const rtfcorpus::Expectation& e, QVRichEdit& edit)
{
    RichTextDocument saved;
    ASSERT_TRUE(qvrichtext::ReadRvf(edit.saveRvf(), &saved).ok);
    rtfcorpus::CheckDocument(e, saved);
}

} // namespace

TEST(RtfImportRoads, InsertFileAndPasteKeepTheCorpus)
{
    for (const rtfcorpus::Expectation& e : rtfcorpus::Corpus()) {
        SCOPED_TRACE(e.name);
        {
            QVRichEdit edit;
            ASSERT_TRUE(richedit::InsertFile(&edit, rtfcorpus::FilePath(e, ".rtf")));
            checkEditor(e, edit);
        }
        const QByteArray bytes = testsupport::readBytes(rtfcorpus::FilePath(e, ".rtf"));
        if (!qvrtf::LooksLikeRtf(bytes))
            continue; // no RTF to paste
        QMimeData data;
        data.setData(QStringLiteral("text/rtf"), bytes);
        QVRichEdit edit;
        ASSERT_TRUE(richedit::InsertMimeData(&edit, &data, richedit::PasteForm::Best));
        checkEditor(e, edit);
    }
}
