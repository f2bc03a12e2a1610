// The note tree's data: the scan of the notes folder, the conversion of old
// ".txt" and ".rtf" notes, node paths and the folder index "_folder.cfg".
#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTextDocument>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "noteroad_support.h"
#include "notetree.h"
#include "qvrichtext.h"
#include "qvxml.h"
#include "rtfcorpus.h"
#include "testsupport.h"

namespace {

using testsupport::noteText;

// "name:kind" of the children of a node, in their order.
QStringList childList(const TNoteNode* node)
{
    // The kinds show up as numbers in the expected lists: 1 folder, 2 rich text, 3 encrypted, 4
    // table and 5 diagram.
    QStringList list;
    for (const auto& child : node->Children)
        list.append(child->Data.Name + QLatin1Char(':') + QString::number(child->Data.Kind));
    return list;
}

// Shared ground for the tree tests: env supplies the folders on disk and model holds the tree. A
// new scan throws the old nodes away, so node pointers have to be looked up again after each one.
class NoteTreeTest : public ::testing::Test
{
protected:
    // Rebuilds the whole tree from the notes folder under a fresh top node and returns that node.
    // The scan's result is copied out only when the caller asks for it, and it replaces whatever
    // the caller's variable held.
    TNoteNode* scan(NoteScanResult* out = nullptr)
    {
        model.Clear();
        // The scan adds its nodes between BeginUpdate and EndUpdate, so the tests see the tree
        // only as it stands after EndUpdate.
        model.BeginUpdate();
        TNoteNode* top = model.AddNode(nullptr, QStringLiteral("Notes"), nkFolder);
        NoteScanResult result;
        ScanNoteFolder(AAA.NotesDir, top, model, result);
        model.EndUpdate();
        if (out)
            *out = result;
        return top;
    }
    // Finds a direct child by its exact name, letter case included. Where two notes differ only in
    // kind, the first one wins. The model keeps ownership, and an unknown name gives null.
    TNoteNode* child(TNoteNode* node, const QString& name)
    {
        for (const auto& c : node->Children)
            if (c->Data.Name == name)
                return c.get();
        return nullptr;
    }

    // Members are destroyed in reverse order, so the model goes before the environment whose
    // folders it describes.
    noteroad::Environment env;
    TNoteTreeModel model;
};

TEST_F(NoteTreeTest, ScanShowsFoldersAndNoteKindsAndHidesOnlyTheirCompanions)
{
    // A.RVF has its companions in lower case, so the list also checks that they stay hidden
    // whatever the letter case. ".hidden.rvf" is a note like any other in spite of its leading
    // dot.
    for (const char* name : {"b.rvf", "A.RVF", "a.rvf.tmp", "a.rvf_bak", "a.rvf_bak2", "a.rvf_bak3", "Safe.rvfenc",
                             "Plan.tbl", "Flow.DGR", "_folder.cfg", "picture.png", ".hidden.rvf", "Work/Inner.rvf",
                             "Work/Deep/x.tbl", "Archive/old.dgr"})
        env.write(env.notes(QLatin1String(name)), "x");
    // A folder without notes still gets a node.
    QDir().mkpath(env.notes(QStringLiteral("Empty folder")));
    // A link to a folder outside is not followed.
    QDir().mkpath(env.dir.path() + QStringLiteral("/outside"));
    env.write(env.dir.path() + QStringLiteral("/outside/foreign.rvf"), "x");
    // Were this link followed, foreign.rvf would appear in a folder "Link"; the expected list has
    // no such node.
    ASSERT_TRUE(QFile::link(env.dir.path() + QStringLiteral("/outside"), env.notes(QStringLiteral("Link"))));
    // A link to a note file is a note; a pipe, whatever its name, is none
    // (reading it would wait for a writer for ever).
    ASSERT_TRUE(QFile::link(env.dir.path() + QStringLiteral("/outside/foreign.rvf"),
                            env.notes(QStringLiteral("Linked.rvf"))));
    // Two of the pipes carry the extensions of old notes, so the conversion has to pass them by as
    // well.
    for (const char* name : {"Pipe.rvf", "pipe.txt", "pipe.rtf"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(env.notes(QLatin1String(name))).constData(), 0600), 0);

    NoteScanResult result;
    TNoteNode* top = scan(&result);
    // Nothing here needs converting, as the only ".txt" and ".rtf" names belong to pipes.
    EXPECT_FALSE(result.Converted);
    // Folders come before notes, and each group is sorted without regard to letter case: A, b,
    // Flow. The extension is cut from the name and lives on in the kind.
    EXPECT_EQ(childList(top), (QStringList{"Archive:1", "Empty folder:1", "Work:1", ".hidden:2", "A:2", "b:2",
                                           "Flow:5", "Linked:2", "Plan:4", "Safe:3"}));
    TNoteNode* work = child(top, QStringLiteral("Work"));
    ASSERT_TRUE(work);
    EXPECT_EQ(childList(work), (QStringList{"Deep:1", "Inner:2"}));

    // Paths of nodes: the top node's name is no part of them.
    const QString notes = AAA.NotesDir;
    // Null and the top node both stand for the notes folder itself, and the path ends in a slash.
    EXPECT_EQ(NoteNodePath(nullptr, notes), notes + "/");
    EXPECT_EQ(NoteNodePath(top, notes), notes + "/");
    EXPECT_EQ(NoteNodePath(work, notes), notes + "/Work/");
    TNoteNode* deep = child(work, QStringLiteral("Deep"));
    // NoteNodeFile joins the folders above the node, its name and its extension: Work, Deep and
    // x.tbl.
    EXPECT_EQ(NoteNodeFile(deep->Children.front().get(), notes), notes + "/Work/Deep/x.tbl");
    // The file keeps the letter case of its extension.
    EXPECT_EQ(NoteNodeFile(child(top, QStringLiteral("A")), notes), notes + "/A.RVF");
    EXPECT_EQ(NoteNodeFile(child(top, QStringLiteral("Flow")), notes), notes + "/Flow.DGR");
}

TEST_F(NoteTreeTest, OldNotesAreConvertedAndTheirSourcesRemovedOnlyAfterwards)
{
    // Windows-1252, UTF-8 and UTF-16 text, a real RTF note, an encrypted note
    // saved as ".rtf", and a text whose name is taken by a rich-text note.
    env.write(env.notes(QStringLiteral("ansi.txt")), QByteArray("Gr\xFC\xDF" "e\r\nzweite Zeile"));
    // This text has no byte order mark, so its encoding has to be recognised from the bytes alone.
    env.write(env.notes(QStringLiteral("utf8.txt")), QString::fromUtf8("Grüße ✓").toUtf8());
    // The length of 6 counts the mark FF FE and two letters of two bytes each. It is needed
    // because of the zero bytes inside.
    env.write(env.notes(QStringLiteral("utf16.txt")), QByteArray("\xFF\xFE" "h\0i\0", 6));
    // The file claims UTF-8 by its mark, but FC and DF are not valid UTF-8 here, so the mark alone
    // must not decide. The literal is split because a hex escape would swallow the following "e"
    // as another digit.
    env.write(env.notes(QStringLiteral("marked.txt")), QByteArray("\xEF\xBB\xBF"
                                                                  "Gr\xFC\xDF"
                                                                  "e"));
    env.write(env.notes(QStringLiteral("Sub/sample.rtf")),
              testsupport::readBytes(testsupport::dataPath(QStringLiteral("richtext/sample.rtf"))));
    // The first line marks the note as encrypted in spite of its extension, so it becomes a
    // ".rvfenc" file and is not read as RTF.
    env.write(env.notes(QStringLiteral("secret.rtf")), "*** QV-Quorvane encrypted file ***\r\npayload");
    // A table cell that begins with an empty paragraph; a text saved as ".rtf".
    env.write(env.notes(QStringLiteral("cell.rtf")),
              "{\\rtf1\\ansi \\trowd\\cellx2000\\pard\\intbl \\par A\\cell\\row\\pard After\\par}");
    env.write(env.notes(QStringLiteral("letter.rtf")), QByteArray("Dear M\xFCller,\r\nthanks."));
    // This note already owns the name "dup", so the text of the same name has to become "dup-1".
    env.write(env.notes(QStringLiteral("dup.rvf")), qvrichtext::WriteRvf(QTextDocument()));
    env.write(env.notes(QStringLiteral("dup.txt")), "second");
    // Backups of a converted source are removed along with it.
    env.write(env.notes(QStringLiteral("ansi.txt_bak")), "older");
    // A long text file, such as a log, gets a paragraph for each line.
    QByteArray log;
    // Each of the 800 entries ends in a line feed, the last one included.
    for (int line = 0; line < 800; ++line)
        log += "2026-12-01 12:00:" + QByteArray::number(line % 60) + " INFO an entry of the log\n";
    env.write(env.notes(QStringLiteral("log.txt")), log);
    env.write(env.notes(QStringLiteral("secret.rtf_bak2")), "older");

    NoteScanResult first;
    scan(&first);
    EXPECT_TRUE(first.Converted);
    EXPECT_FALSE(first.Failed);
    // The second scan finds only what the first left on disk, so the list below checks the
    // converted files and not just the nodes built during the conversion.
    TNoteNode* top = scan();
    EXPECT_EQ(childList(top), (QStringList{"Sub:1", "ansi:2", "cell:2", "dup:2", "dup-1:2", "letter:2",
                                           "log:2", "marked:2", "secret:3", "utf16:2", "utf8:2"}));
    EXPECT_EQ(childList(child(top, QStringLiteral("Sub"))), QStringList{"sample:2"});

    // FC and DF are read as the Windows code page's letters, and lines are joined by CR LF in the
    // plain text.
    EXPECT_EQ(noteText(env.notes(QStringLiteral("ansi.rvf"))), QString::fromUtf8("Grüße\r\nzweite Zeile"));
    EXPECT_EQ(noteText(env.notes(QStringLiteral("utf8.rvf"))), QString::fromUtf8("Grüße ✓"));
    EXPECT_EQ(noteText(env.notes(QStringLiteral("utf16.rvf"))), QStringLiteral("hi"));
    EXPECT_EQ(noteText(env.notes(QStringLiteral("marked.rvf"))), QString::fromUtf8("Grüße"));
    EXPECT_EQ(noteText(env.notes(QStringLiteral("dup-1.rvf"))), QStringLiteral("second"));
    // The empty paragraph at the start of the cell must survive as a line of its own before "A".
    EXPECT_EQ(noteText(env.notes(QStringLiteral("cell.rvf"))), QStringLiteral("\r\n\r\nA\r\nAfter"));
    // The file has no RTF header, so it is taken as plain text and its byte FC becomes the umlaut.
    EXPECT_EQ(noteText(env.notes(QStringLiteral("letter.rvf"))),
              QString::fromUtf8("Dear Müller,\r\nthanks."));
    EXPECT_TRUE(noteText(env.notes(QStringLiteral("Sub/sample.rvf"))).startsWith(QStringLiteral("Title line\r\n")));
    // A text becomes one paragraph whose lines are line breaks.
    RichTextDocument ansi;
    ASSERT_TRUE(qvrichtext::ReadRvfFile(env.notes(QStringLiteral("ansi.rvf")), &ansi));
    // The two lines share one block, unlike the log below, which is long enough to be split by
    // lines.
    EXPECT_EQ(ansi.blockCount(), 1);
    RichTextDocument longText;
    ASSERT_TRUE(qvrichtext::ReadRvfFile(env.notes(QStringLiteral("log.rvf")), &longText));
    // The line end after the last line leaves an empty line, as it does in
    // one paragraph.
    EXPECT_EQ(longText.blockCount(), 801);
    // The split into paragraphs must not change the text: apart from line feeds turning into CR LF
    // it equals the source, final line end included.
    EXPECT_EQ(qvrichtext::ToPlainText(longText),
              QString::fromLatin1(log).replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    // An encrypted note is carried over byte for byte, since any change would make its payload
    // unreadable.
    EXPECT_EQ(testsupport::readBytes(env.notes(QStringLiteral("secret.rvfenc"))),
              QByteArray("*** QV-Quorvane encrypted file ***\r\npayload"));
    for (const char* gone : {"ansi.txt", "ansi.txt_bak", "utf8.txt", "dup.txt", "log.txt", "Sub/sample.rtf",
                             "secret.rtf", "secret.rtf_bak2", "cell.rtf", "letter.rtf"})
        EXPECT_FALSE(QFileInfo::exists(env.notes(QLatin1String(gone)))) << gone;
}

TEST_F(NoteTreeTest, TextFilesInUtf32OrWithAStrayByteBecomeNotesWithAllTheirLetters)
{
    const QString text = QString::fromUtf8("Grüße – Жук 𝄞");
    // The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE. The longer one has to be
    // tested first, or the file would be read as UTF-16 with a zero after each letter.
    QByteArray utf32("\xFF\xFE\x00\x00", 4);
    // toUcs4 gives one value per character. The last character lies above U+FFFF and fills two
    // units in the QString but a single group of four bytes in the file.
    for (const char32_t u : text.toUcs4())
        utf32 += QByteArray(reinterpret_cast<const char*>(&u), 4);
    env.write(env.notes(QStringLiteral("utf32.txt")), utf32);
    // A megabyte of UTF-8 with one byte that another program wrote in its
    // code page.
    const QString line = QString::fromUtf8("Съешь же ещё этих мягких булок, да выпей чаю.");
    QByteArray mostly;
    for (int n = 0; n < 12000; ++n)
        mostly += line.toUtf8() + (n == 6000 ? "\xA0" : "") + "\n";
    env.write(env.notes(QStringLiteral("mostly.txt")), mostly);

    NoteScanResult result;
    scan(&result);
    EXPECT_FALSE(result.Failed) << result.Problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(noteText(env.notes(QStringLiteral("utf32.rvf"))), text);
    const QString converted = noteText(env.notes(QStringLiteral("mostly.rvf")));
    // Every line must still be readable. Falling back to a code page for the whole file would turn
    // the Cyrillic letters into pairs of wrong ones.
    EXPECT_EQ(converted.count(line), 12000);
    // Only the stray byte is read by the code page, where A0 is the no-break space U+00A0.
    EXPECT_TRUE(converted.contains(line + QChar(0xA0) + QLatin1String("\r\n") + line));
}

TEST_F(NoteTreeTest, NotesWithNamesThatAreNotUtf8GetTheNameTheirBytesMean)
{
    // Latin-1 names, as an unpacked Windows archive leaves them: a note, a
    // folder with a note in it, and a note whose meant name is taken.
    const QByteArray notes = QFile::encodeName(env.notes(QString())) + '/';
    // Files are written through the C library because Qt would encode a QString name as UTF-8, and
    // these names must reach the disk as the raw bytes given.
    const auto write = [](const QByteArray& path, const QByteArray& bytes) {
        // The path has to be new, so that no write silently replaces a file made before.
        ASSERT_EQ(::access(path.constData(), F_OK), -1);
        FILE* f = ::fopen(path.constData(), "wb");
        ASSERT_TRUE(f);
        ::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        ::fclose(f);
    };
    const QByteArray note = qvrichtext::WriteRvf(QTextDocument(QStringLiteral("Milch")));
    // E4 is the Latin-1 byte of the umlaut; followed by "u" it is no valid UTF-8 sequence.
    write(notes + "Eink\xE4ufe.rvf", note);
    ASSERT_EQ(::mkdir((notes + "R\xE9sum\xE9s").constData(), 0700), 0);
    write(notes + "R\xE9sum\xE9s/Gr\xFC\xDF"
                  "e.tbl",
          "table");
    // On disk this UTF-8 name and the Latin-1 one below are different bytes, yet both mean the
    // same name. The second one therefore has to give way.
    env.write(env.notes(QString::fromUtf8("Café.rvf")), "taken");
    write(notes + "Caf\xE9.rvf", note);

    NoteScanResult result;
    scan(&result);
    // Setting a name right counts as a conversion too.
    EXPECT_TRUE(result.Converted);
    EXPECT_FALSE(result.Failed) << result.Problems.join(QLatin1Char('\n')).toStdString();
    TNoteNode* top = scan();
    // The name that was already valid keeps its place, and the other note becomes "Café-1".
    EXPECT_EQ(childList(top), QStringList({QString::fromUtf8("Résumés:1"), QString::fromUtf8("Café:2"),
                                           QString::fromUtf8("Café-1:2"), QString::fromUtf8("Einkäufe:2")}));
    // The note inside the folder gets its name as well, which needs the folder's new path once
    // that has been renamed.
    EXPECT_EQ(childList(child(top, QString::fromUtf8("Résumés"))), QStringList{QString::fromUtf8("Grüße:4")});
    // Only names change. The contents of the renamed notes and of the one that held the name first
    // stay as they were.
    EXPECT_EQ(testsupport::readBytes(env.notes(QString::fromUtf8("Einkäufe.rvf"))), note);
    EXPECT_EQ(testsupport::readBytes(env.notes(QString::fromUtf8("Café.rvf"))), "taken");
    EXPECT_EQ(testsupport::readBytes(env.notes(QString::fromUtf8("Café-1.rvf"))), note);
}

TEST_F(NoteTreeTest, OutsideRtfDocumentsBecomeNotesWithoutLoss)
{
    // The whole corpus goes into one folder and is converted in a single scan, so the documents
    // must not disturb one another.
    for (const rtfcorpus::Expectation& e : rtfcorpus::Corpus())
        env.write(env.notes(QLatin1String(e.name) + QStringLiteral(".rtf")),
                  testsupport::readBytes(rtfcorpus::FilePath(e, ".rtf")));
    NoteScanResult result;
    scan(&result);
    EXPECT_FALSE(result.Failed) << result.Problems.join(QLatin1Char('\n')).toStdString();
    // For each document the source must be gone, the new note must load, and its content must meet
    // the corpus entry's expectations.
    for (const rtfcorpus::Expectation& e : rtfcorpus::Corpus()) {
        const QString note = env.notes(QLatin1String(e.name) + QStringLiteral(".rvf"));
        EXPECT_FALSE(QFileInfo::exists(env.notes(QLatin1String(e.name) + QStringLiteral(".rtf")))) << e.name;
        RichTextDocument doc;
        ASSERT_TRUE(qvrichtext::ReadRvfFile(note, &doc).ok) << e.name;
        rtfcorpus::CheckDocument(e, doc);
    }
}

TEST_F(NoteTreeTest, FailedConversionKeepsTheSourceNamesItOnceAndLeavesNoHalfNote)
{
    // A row wider than any table the reader builds; a binary file named ".rtf".
    const QByteArray tooWide =
        "{\\rtf1 \\trowd\\cellx100 \\intbl " + QByteArray("x\\cell ").repeated(300) + "\\row}";
    // The row has 300 cells, and the problem reported for it must say that it is too large.
    env.write(env.notes(QStringLiteral("wide.rtf")), tooWide);
    env.write(env.notes(QStringLiteral("wide.rtf_bak")), "older");
    // A ".rtf" file without an RTF header may still pass as text, as a plain letter does, but
    // these bytes are not text and must be refused. The length keeps the zero bytes.
    env.write(env.notes(QStringLiteral("image.rtf")), QByteArray("\x89PNG\0\0\x01", 7));
    // A word-processor document named ".txt".
    const QByteArray document("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0\x3E\0\x03\0", 16);
    env.write(env.notes(QStringLiteral("report.txt")), document);
    // The list lies beside the notes folder and remembers which failures the user has already been
    // told about.
    const QString list = env.notes(QStringLiteral("../unconverted.lst"));
    NoteScanResult result;
    TNoteNode* top = scan(&result);
    // Converted is set although no file came through, so it has to be read together with Failed.
    EXPECT_TRUE(result.Converted);
    EXPECT_TRUE(result.Failed);
    // A source that could not be converted gets no node in the tree.
    EXPECT_TRUE(top->Children.empty());
    EXPECT_EQ(testsupport::readBytes(env.notes(QStringLiteral("wide.rtf"))), tooWide);
    // The backup stays as long as its source does.
    EXPECT_TRUE(QFileInfo::exists(env.notes(QStringLiteral("wide.rtf_bak"))));
    EXPECT_FALSE(QFileInfo::exists(env.notes(QStringLiteral("wide.rvf"))));
    EXPECT_FALSE(QFileInfo::exists(env.notes(QStringLiteral("image.rvf"))));
    EXPECT_EQ(testsupport::readBytes(env.notes(QStringLiteral("report.txt"))), document);
    EXPECT_FALSE(QFileInfo::exists(env.notes(QStringLiteral("report.rvf"))));
    // Each file is named with its reason, once; a changed file again.
    QStringList problems = NewConversionProblems(result, list);
    // Sorted by path the three come as image, report, wide, which the fixed indexes below rely on.
    problems.sort();
    ASSERT_EQ(problems.size(), 3);
    EXPECT_TRUE(problems[0].startsWith(env.notes(QStringLiteral("image.rtf")) + ": "))
        << problems[0].toStdString();
    EXPECT_TRUE(problems[1].startsWith(env.notes(QStringLiteral("report.txt")) + ": "))
        << problems[1].toStdString();
    EXPECT_TRUE(problems[2].startsWith(env.notes(QStringLiteral("wide.rtf")) + ": "))
        << problems[2].toStdString();
    EXPECT_TRUE(problems[2].contains("too large")) << problems[2].toStdString();
    // The files are unchanged, so the scan fails for them again, but the list holds them back from
    // a second message.
    NoteScanResult again;
    scan(&again);
    EXPECT_TRUE(again.Failed);
    EXPECT_TRUE(NewConversionProblems(again, list).isEmpty());
    // The content grows from 7 to 8 bytes, which makes it a new version of the file that is
    // reported once more.
    env.write(env.notes(QStringLiteral("image.rtf")), QByteArray("\x89PNG\0\0\x02\x03", 8));
    scan(&again);
    // Only the changed image is named; the other two still fail but are known.
    EXPECT_EQ(NewConversionProblems(again, list).size(), 1);
    // Once nothing fails, the list is gone.
    QFile::remove(env.notes(QStringLiteral("wide.rtf")));
    QFile::remove(env.notes(QStringLiteral("image.rtf")));
    QFile::remove(env.notes(QStringLiteral("report.txt")));
    // With all three sources gone nothing fails, and NewConversionProblems then removes its list
    // instead of leaving an empty one.
    scan(&again);
    EXPECT_TRUE(NewConversionProblems(again, list).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(list));
}

TEST_F(NoteTreeTest, FolderIndexKeepsColoursAndExpandedFoldersByPathNameAndKind)
{
    // The two Twins share path and name and differ only in kind, so the index needs the kind to
    // tell them apart.
    for (const char* name : {"Twin.rvf", "Twin.rvfenc", "Work/Report.tbl", "Work/Plain.rvf", "Open/x.rvf"})
        env.write(env.notes(QLatin1String(name)), "x");
    TNoteNode* top = scan();
    child(top, QStringLiteral("Twin"))->Data.Color = QStringLiteral("FF0000"); // the first Twin: the ".rvf"
    // The lookup returns the first Twin, and the colour check further down relies on that being
    // the rich-text one.
    ASSERT_EQ(child(top, QStringLiteral("Twin"))->Data.Kind, nkRichText);
    TNoteNode* work = child(top, QStringLiteral("Work"));
    child(work, QStringLiteral("Report"))->Data.Color = QStringLiteral("00AA00");
    // The default text colour counts as no colour.
    child(work, QStringLiteral("Plain"))->Data.Color = ColorToHex(clWindowText);
    TNoteNode* open = child(top, QStringLiteral("Open"));

    // The model does not know which folders are open in the view, so the caller supplies the
    // answer through this function.
    const auto expanded = [open](const TNoteNode* node) { return node == open; };
    qvxml::Document withoutExpanded = BuildFolderIndex(model, AAA.NotesDir, false, expanded);
    // Two entries remain, the coloured Twin and the coloured Report. Plain has the default colour,
    // and Open matters only when expanded folders are included.
    EXPECT_EQ(withoutExpanded.Root().Child("body").ChildCount(), 2);
    qvxml::Document doc = BuildFolderIndex(model, AAA.NotesDir, true, expanded);
    const QString path = IncludeTrailingBackslash(AAA.NotesDir) + QStringLiteral("_folder.cfg");
    ASSERT_TRUE(SaveXmlFile(doc, path, true, 3));
    const QString text = QString::fromUtf8(testsupport::readBytes(path));
    EXPECT_TRUE(text.contains(QStringLiteral("<type>sheet</type>")));
    // An entry's name is the folder path in portable form followed by the node's own name, and
    // "sheet" is the type written for a table.
    EXPECT_TRUE(text.contains(QStringLiteral("<name>") + PathToPortable(AAA.NotesDir + "/Work/") + "Report</name>"));
    // A folder's path already contains the folder itself, so its name appears twice: the entry
    // ends in "/Open/Open".
    EXPECT_TRUE(text.contains(QStringLiteral("<name>") + PathToPortable(AAA.NotesDir + "/Open/") + "Open</name>"));
    EXPECT_TRUE(text.contains(QStringLiteral("<Expanded>True</Expanded>")));

    // A fresh scan takes the colours and the expanded folder back.
    top = scan();
    qvxml::Document read;
    ASSERT_TRUE(LoadXmlFile(read, path));
    QList<TNoteNode*> expandedNodes;
    // Colours go straight into the nodes, while expanded folders are passed to the callback, since
    // opening them is up to the view.
    ApplyFolderIndex(read, model, AAA.NotesDir, true, [&](TNoteNode* node) { expandedNodes.append(node); });
    for (const auto& node : top->Children) {
        if (node->Data.Name == QLatin1String("Twin")) {
            // The encrypted Twin must stay without colour; a match by name alone would have
            // coloured both.
            EXPECT_EQ(node->Data.Color, node->Data.Kind == nkRichText ? QStringLiteral("FF0000") : QString());
        }
    }
    work = child(top, QStringLiteral("Work"));
    EXPECT_EQ(child(work, QStringLiteral("Report"))->Data.Color, QStringLiteral("00AA00"));
    // The default colour was never written, so the note comes back with an empty colour.
    EXPECT_TRUE(child(work, QStringLiteral("Plain"))->Data.Color.isEmpty());
    EXPECT_EQ(expandedNodes, QList<TNoteNode*>{child(top, QStringLiteral("Open"))});

    // After the folder is renamed its note starts without colour.
    ASSERT_TRUE(QDir().rename(env.notes(QStringLiteral("Work")), env.notes(QStringLiteral("Job"))));
    // The index still speaks of "/Work/Report". The note now lies under "/Job/", so no entry fits
    // it.
    top = scan();
    ApplyFolderIndex(read, model, AAA.NotesDir, true, [](TNoteNode*) {});
    EXPECT_TRUE(child(child(top, QStringLiteral("Job")), QStringLiteral("Report"))->Data.Color.isEmpty());

    // A damaged file changes nothing.
    qvxml::Document damaged;
    // The text breaks off inside the type element, so no complete node entry is there to apply.
    damaged.Parse("<root><body><node><type>note");
    ApplyFolderIndex(damaged, model, AAA.NotesDir, true, [](TNoteNode*) {});
}

// On Linux a backslash is an ordinary character in a file name. The index must not take it for a
// path separator, nor trim blanks or leading dots, or the saved entry would no longer fit its
// node.
TEST_F(NoteTreeTest, FolderIndexKeepsColoursOfNamesWithBackslashesBlanksAndLeadingDots)
{
    // Names a copy from another system or a sync tool brings along.
    const QStringList folders{QStringLiteral("a\\b"), QStringLiteral("Work\\"), QStringLiteral(".hidden"),
                              QStringLiteral("Trail ")};
    // Each folder gets a note with a backslash inside its name and a blank before the extension,
    // so folder part and note part are both put to the test.
    for (const QString& folder : folders)
        env.write(env.notes(folder + QStringLiteral("/n\\ote .rvf")), "x");
    TNoteNode* top = scan();
    for (const QString& folder : folders) {
        TNoteNode* node = child(top, folder);
        ASSERT_TRUE(node) << folder.toStdString();
        node->Data.Color = QStringLiteral("FF0000");
        ASSERT_TRUE(child(node, QStringLiteral("n\\ote ")));
        child(node, QStringLiteral("n\\ote "))->Data.Color = QStringLiteral("00AA00");
    }
    // The folder "a\b" serves as the open one. Read as a path it would mean a folder "b" inside
    // "a".
    const TNoteNode* expandedFolder = child(top, folders.first());
    const qvxml::Document doc = BuildFolderIndex(
        model, AAA.NotesDir, true, [&](const TNoteNode* node) { return node == expandedFolder; });
    const QString path = IncludeTrailingBackslash(AAA.NotesDir) + QStringLiteral("_folder.cfg");
    ASSERT_TRUE(SaveXmlFile(doc, path, true, 3));
    qvxml::Document read;
    ASSERT_TRUE(LoadXmlFile(read, path));

    top = scan();
    QList<TNoteNode*> expandedNodes;
    ApplyFolderIndex(read, model, AAA.NotesDir, true, [&](TNoteNode* node) { expandedNodes.append(node); });
    // The nodes are looked up afresh, because the scan has replaced those that were coloured
    // above.
    for (const QString& folder : folders) {
        TNoteNode* node = child(top, folder);
        EXPECT_EQ(node->Data.Color, QStringLiteral("FF0000")) << folder.toStdString();
        EXPECT_EQ(child(node, QStringLiteral("n\\ote "))->Data.Color, QStringLiteral("00AA00"))
            << folder.toStdString();
    }
    EXPECT_EQ(expandedNodes, QList<TNoteNode*>{child(top, folders.first())});
}

// Nodes added, renamed or removed one at a time, outside an update block, must land in their
// sorted place straight away.
TEST_F(NoteTreeTest, AddedNodesGoToTheirSortedPlace)
{
    TNoteNode* top = model.AddNode(nullptr, QStringLiteral("Notes"), nkFolder);
    model.AddNode(top, QStringLiteral("beta"), nkRichText);
    model.AddNode(top, QStringLiteral("Alpha"), nkTable);
    // A folder goes ahead of the notes even though its name would sort last.
    model.AddNode(top, QStringLiteral("zoo"), nkFolder);
    TNoteNode* gamma = model.AddNode(top, QStringLiteral("gamma"), nkRichText);
    EXPECT_EQ(childList(top), (QStringList{"zoo:1", "Alpha:4", "beta:2", "gamma:2"}));
    // Renaming moves the node: "aaa" goes from the last place to the second, behind the folder and
    // before "Alpha".
    model.RenameNode(gamma, QStringLiteral("aaa"));
    EXPECT_EQ(childList(top), (QStringList{"zoo:1", "aaa:2", "Alpha:4", "beta:2"}));
    // Each node stores its own row, and moving one shifts those it passes. A stale number would
    // make the view address the wrong node.
    for (const auto& node : top->Children)
        EXPECT_EQ(model.IndexOf(node.get()).row(), node->Row);
    // Place 1 is the renamed "aaa"; after its removal the later nodes close the gap.
    model.RemoveNode(top->Children[1].get());
    EXPECT_EQ(childList(top), (QStringList{"zoo:1", "Alpha:4", "beta:2"}));
    EXPECT_EQ(model.rowCount(model.IndexOf(top)), 3);
}

TEST_F(NoteTreeTest, NoteFolderListGivesCaptionsAndFlaggedFolders)
{
    const QString list = env.config(QStringLiteral("quorvane.paths"));
    // Each line holds a caption, a folder and a flag, parted by tabs. The second line has only
    // blanks and is passed over, and the paths may be portable or plain.
    env.write(list, (QStringLiteral("Private\t") + PathToPortable(AAA.NotesDir + "/p") + "\t1\r\n\t \r\nWork\t"
                     + AAA.NotesDir + "/w/\t0\r\nOther\t/else\t1 \r\n")
                        .toUtf8());
    // A trailing slash makes no difference on either side: "/p" is stored without one and asked
    // with it, "/w" the other way round.
    EXPECT_EQ(NoteFolderCaptionFromList(list, AAA.NotesDir + "/p/"), QStringLiteral("Private"));
    EXPECT_EQ(NoteFolderCaptionFromList(list, AAA.NotesDir + "/w"), QStringLiteral("Work"));
    // The letter case of a folder counts, and a folder that is not listed gives an empty caption.
    EXPECT_EQ(NoteFolderCaptionFromList(list, AAA.NotesDir + "/W"), QString());
    // The flag has to be exactly "1". The last line has a blank after it and does not count, and
    // the portable path comes back expanded.
    EXPECT_EQ(FlaggedNoteFolders(list), QStringList{AAA.NotesDir + "/p"});
    // A missing list file is no error and gives no folders.
    EXPECT_TRUE(FlaggedNoteFolders(env.config(QStringLiteral("missing"))).isEmpty());
}

} // namespace

// Each kind of note has its own picture in the tree, the tabs and the lists,
// from the program's icons folder; a locked tab and a clip show theirs.
TEST(NoteImages, EachKindOfNoteHasItsOwnPicture)
{
    // The icons are looked up under ProgramDir, which is global, so its value is kept and put back
    // at the end.
    const QString saved = AAA.ProgramDir;
    AAA.ProgramDir = testsupport::resourceDir();
    const QString clips = QStringLiteral("/data/clips");
    struct Case
    {
        const char* what;
        int index;
    };
    // The last two cases are rich-text notes like the first. A locked tab and a place in the clips
    // folder must each override the picture of the kind.
    const Case cases[] = {
        {"rich text", NoteImageIndexOf(nkRichText, "/n/a.rvf", false, clips)},
        {"encrypted", NoteImageIndexOf(nkEncrypted, "/n/a.rvfenc", false, clips)},
        {"table", NoteImageIndexOf(nkTable, "/n/a.tbl", false, clips)},
        {"diagram", NoteImageIndexOf(nkDiagram, "/n/a.dgr", false, clips)},
        {"locked tab", NoteImageIndexOf(nkRichText, "/n/a.rvf", true, clips)},
        {"clip", NoteImageIndexOf(nkRichText, clips + "/a.rvf", false, clips)},
    };
    QList<QImage> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QIcon icon = NoteImageIcon(c.index);
        ASSERT_FALSE(icon.isNull());
        // The drawn pixels are compared and not the indexes, since two different indexes could
        // still lead to the same picture.
        const QImage picture = icon.pixmap(16).toImage();
        EXPECT_FALSE(seen.contains(picture)) << "the same picture as another kind";
        seen << picture;
    }
    // A file of no known kind has no note picture.
    EXPECT_EQ(NoteImageIndexOf(0, "/n/report.pdf", false, clips), -1);
    AAA.ProgramDir = saved;
}
