#pragma once
// The RTF import corpus of tests/data/rtfimport: files made by LibreOffice
// from the documents in its "sources" folder (scripts/make_rtf_corpus.sh),
// and files written by hand in the forms of Word, WordPad and TextEdit.
// "libreoffice-review.rtf" is LibreOffice's with tracked changes and hidden
// text; its text is written by hand (LibreOffice's text export shows what
// was deleted; the hidden text is kept as ordinary text).
// Each "<name>.rtf" has its expected text in "<name>.txt": LibreOffice's
// text export (which leaves out list markers' meaning and footnotes: its
// words must appear in order) or a text written by hand (the words must be
// the same). A document read from a corpus file is checked the way a
// person would look at it: its words, tables, lists, pictures and links.
#include <gtest/gtest.h>

#include "qvrichtext.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace rtfcorpus {

struct Expectation
{
    const char* name; // the file without ".rtf"
    int tables;       // outside other tables
    int nestedTables; // inside table cells
    int listItems;
    int pictures;
    int links;
    QStringList extraWords; // beyond the text file: footnotes and text boxes LibreOffice leaves out
};

inline const QList<Expectation>& Corpus()
{
    static const QList<Expectation> corpus = {
        {"lo-charsets", 0, 0, 0, 0, 0, {}},
        {"lo-lists", 0, 0, 14, 0, 0, {}},
        {"lo-notes",
         0,
         0,
         0,
         0,
         0,
         {"Some", "say", "it", "was", "early", "summer.", "For", "eleven", "years.", "Longer", "in", "the",
          "north.", "The", "archive", "of", "the", "town", "hall."}},
        {"lo-pictures", 0, 0, 0, 2, 0, {}},
        {"lo-frames", 1, 0, 0, 2, 1, {"Words", "in", "a", "text", "box."}},
        {"lo-tables", 1, 1, 0, 0, 1, {}},
        {"word-japanese", 1, 1, 4, 2, 0, {}},
        {"word-legacy", 0, 0, 4, 0, 1, {}},
        {"libreoffice-review", 0, 0, 0, 0, 0, {}},
        {"wordpad", 0, 0, 4, 1, 0, {}},
        {"textedit", 0, 0, 4, 0, 1, {}},
        {"plain-text", 0, 0, 0, 0, 0, {}},
        {"table-empty-cell", 1, 0, 0, 0, 0, {}},
        {"deep-groups", 0, 0, 0, 0, 0, {}},
        {"damaged-truncated", 1, 1, 0, 0, 0, {}},
    };
    return corpus;
}

inline QString FilePath(const Expectation& e, const char* extension)
{
    return testsupport::dataPath(QStringLiteral("rtfimport/") + QLatin1String(e.name) +
                                 QLatin1String(extension));
}

inline QStringList Words(QString text)
{
    text.remove(QChar::ObjectReplacementCharacter);
    text.remove(QChar(0xFEFF));
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The words the text file expects; LibreOffice's list markers (the first
// word of an indented line) are the list's, not the text's.
inline QStringList ExpectedWords(const Expectation& e)
{
    const QString text = QString::fromUtf8(testsupport::readBytes(FilePath(e, ".txt")));
    const bool office = QByteArray(e.name).startsWith("lo-");
    QStringList words;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QStringList lineWords = Words(line);
        if (office && line.startsWith(QLatin1Char(' ')) && !lineWords.isEmpty())
            lineWords.removeFirst();
        words += lineWords;
    }
    return words;
}

// True when every word of `part` appears in `whole`, in order.
inline bool InOrder(const QStringList& part, const QStringList& whole)
{
    qsizetype at = 0;
    for (const QString& word : part) {
        while (at < whole.size() && whole[at] != word)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

inline void CheckDocument(const Expectation& e, const QTextDocument& doc)
{
    SCOPED_TRACE(e.name);
    const QStringList words = Words(qvrichtext::ToPlainText(doc));
    const QStringList expected = ExpectedWords(e);
    if (QByteArray(e.name).startsWith("lo-")) {
        EXPECT_TRUE(InOrder(expected, words)) << qvrichtext::ToPlainText(doc).toStdString();
        EXPECT_TRUE(InOrder(e.extraWords, words)) << qvrichtext::ToPlainText(doc).toStdString();
    } else {
        EXPECT_EQ(words.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
    }
    int tables = 0;
    int nested = 0;
    int listItems = 0;
    int pictures = 0;
    QSet<QString> links;
    QSet<QTextFrame*> seen;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (QTextFrame* frame = QTextCursor(block).currentFrame(); frame; frame = frame->parentFrame()) {
            if (!qobject_cast<QTextTable*>(frame) || seen.contains(frame))
                continue;
            seen.insert(frame);
            bool inside = false;
            for (QTextFrame* up = frame->parentFrame(); up; up = up->parentFrame())
                inside = inside || qobject_cast<QTextTable*>(up);
            ++(inside ? nested : tables);
        }
        if (block.textList())
            ++listItems;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                pictures += int(it.fragment().length());
            else if (format.isAnchor() && !format.anchorHref().isEmpty())
                links.insert(format.anchorHref());
        }
    }
    EXPECT_EQ(tables, e.tables);
    EXPECT_EQ(nested, e.nestedTables);
    EXPECT_EQ(listItems, e.listItems);
    EXPECT_EQ(pictures, e.pictures);
    EXPECT_EQ(links.size(), e.links);
}

} // namespace rtfcorpus
