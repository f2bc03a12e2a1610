// Links and bookmarks in the running main window: following links of every
// kind (with the desktop's URL handler replaced), the questions before
// opening, the double-click path, inserting, editing and removing links,
// note references, bookmarks, and links and bookmarks through a save and a
// reload of the note.
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>

#include "QVGrid.h"
#include "dlg_bookmark.h"
#include "dlg_insert_link.h"
#include "dlg_newnote.h"
#include "linksearch_support.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytranstext.h"
#include "qvdialogs.h"

namespace {

QTextCharFormat formatAt(QTextDocument* doc, int position)
{
    QTextCursor cursor(doc);
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return cursor.charFormat();
}

QString hrefAt(QTextDocument* doc, int position)
{
    const QTextCharFormat format = formatAt(doc, position);
    return format.isAnchor() ? format.anchorHref() : QString();
}

// The links of the document: each stretch of one target with its text.
QStringList links(QTextDocument* doc)
{
    QStringList found;
    QString text;
    QString href;
    auto flush = [&] {
        if (!href.isEmpty())
            found << text + QStringLiteral(" -> ") + href;
        text.clear();
        href.clear();
    };
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QString target = format.isAnchor() ? format.anchorHref() : QString();
            if (target != href)
                flush();
            href = target;
            if (!target.isEmpty())
                text += it.fragment().text();
        }
        flush();
    }
    return found;
}

class LinksTest : public linksearch::WindowTest
{
protected:
    void writeNotes() override
    {
        env.write(env.notes("sub/Target.rvf"), linksearch::rvf("the target note"));
        env.write(env.notes("Plain.rvf"), linksearch::rvf("see the manual here\nsecond line"));
        TQVGrid grid;
        grid.NewTable(3, 3);
        ASSERT_TRUE(grid.SaveToFile(env.notes("Sheet.tbl")));
        outside = env.dir.path() + QStringLiteral("/outside");
        env.write(outside + "/doc.txt", "text");
        env.write(outside + "/Bericht ä #1.txt", "text");
        env.write(outside + "/script.sh", "#!/bin/sh\necho hi\n");
        env.write(env.notes("docs/my file.pdf"), "pdf");
        env.write(env.notes("sub/My Note.rvf"), linksearch::rvf("a note with a blank in its name"));
        env.write(env.notes("Plan #2.rvf"), linksearch::rvf("a note with a hash in its name"));
        env.write(env.notes("sub/Why?.rvf"), linksearch::rvf("a note with a question mark in its name"));
        // Programs by their content, without a telling name or the
        // executable bit.
        env.write(outside + "/launcher", "[Desktop Entry]\nType=Application\nName=x\nExec=xterm\n");
        env.write(outside + "/setup", "#!/bin/sh\necho hi\n");
        QFile::setPermissions(outside + "/script.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override
    {
        AAA.AskBeforeOpeningAnUrl = false;
        AAA.DblClickOpensNote = false;
        WindowTest::TearDown();
    }

    struct Outcome
    {
        QString tab;           // the note a new tab shows
        QList<QUrl> urls;      // handed to the desktop
        QStringList messages;  // shown
        int questions = 0;     // asked
    };
    Outcome follow(const QString& link, bool interactive, int answer = IDNO)
    {
        env.dialogs.clear();
        env.dialogs.setDefaultAnswer(answer);
        opened.clear();
        // Followed from the first tab: a note shown afterwards is in a new
        // tab or one brought to the front.
        window->QVPageControl1->setCurrentIndex(0);
        const int tabs = window->QVPageControl1->count();
        window->OpenLink(link, interactive);
        Outcome outcome;
        if ((window->QVPageControl1->count() > tabs || window->QVPageControl1->currentIndex() != 0) &&
            current())
            outcome.tab = current()->FileName;
        outcome.urls = opened;
        for (const MessageRequest& m : env.dialogs.messages()) {
            if (m.buttons == MessageButtons::Ok)
                outcome.messages << m.text;
            else
                ++outcome.questions;
        }
        return outcome;
    }
    QVRichEdit* editor() const { return current()->RichEdit; }

    QString outside;
};

} // namespace

TEST_F(LinksTest, FollowsEachKindOfLink)
{
    const QString target = env.notes("sub/Target.rvf");
    const QString doc = outside + "/doc.txt";
    struct Case
    {
        QString link;
        QString tab;
        QString url;
    };
    QList<Case> cases = {
        {"file://sub/Target.rvf", target, {}},
        {"sub/Target.rvf", target, {}},
        {" file://sub/Target.rvf\t", target, {}},
        {"\n" + doc + " ", {}, QUrl::fromLocalFile(doc).toString()},
        {"file://" + target, target, {}},
        {"http://example.com/Target.rvf", {}, "http://example.com/Target.rvf"},
        {"https://example.com/page?q=1", {}, "https://example.com/page?q=1"},
        {"mailto:someone@example.com", {}, "mailto:someone@example.com"},
        {"www.example.com", {}, "http://www.example.com"},
        {"file://" + doc, {}, QUrl::fromLocalFile(doc).toString()},
        {doc, {}, QUrl::fromLocalFile(doc).toString()},
        {"file://" + outside, {}, QUrl::fromLocalFile(outside).toString()},
        {"file://localhost" + doc, {}, QUrl::fromLocalFile(doc).toString()},
        {"file://LOCALHOST" + target, target, {}},
        // The short form of a file URL, with one slash.
        {"file:" + target, target, {}},
        {QUrl::fromLocalFile(env.notes("sub/My Note.rvf"))
             .toString(QUrl::FullyEncoded)
             .replace("file:///", "file:/"),
         env.notes("sub/My Note.rvf"),
         {}},
        {"file:" + doc, {}, QUrl::fromLocalFile(doc).toString()},
        // Blanks, letters beyond ASCII and "#" in the name, written as they
        // stand or escaped.
        {"file://" + outside + "/Bericht ä #1.txt",
         {},
         QUrl::fromLocalFile(outside + "/Bericht ä #1.txt").toString()},
        {QUrl::fromLocalFile(outside + "/Bericht ä #1.txt").toString(QUrl::FullyEncoded),
         {},
         QUrl::fromLocalFile(outside + "/Bericht ä #1.txt").toString()},
    };
    // Links of imported pages: relative, with escapes, anchors or queries.
    const QString pdf = QUrl::fromLocalFile(env.notes("docs/my file.pdf")).toString();
    cases.append({{"docs/my%20file.pdf", {}, pdf},
                  {"docs/my file.pdf#intro", {}, pdf},
                  {"docs/my%20file.pdf?page=2", {}, pdf},
                  {"sub/My%20Note.rvf", env.notes("sub/My Note.rvf"), {}},
                  {"sub/My%20Note.rvf#part", env.notes("sub/My Note.rvf"), {}}});
    // References to notes whose names hold "#" or "?", as the program writes them.
    for (const QString& name : {QStringLiteral("Plan #2.rvf"), QStringLiteral("sub/Why?.rvf")}) {
        cases.append({TfrmMain::NoteReferenceTarget(env.notes(name), env.notes()), env.notes(name), {}});
        cases.append({"file://" + env.notes(name), env.notes(name), {}});
    }
    const QString portable = PathToPortable(target);
    if (portable.startsWith(QLatin1String("$:")))
        cases.append({"file://" + portable, target, {}});
    for (const Case& c : cases) {
        const Outcome outcome = follow(c.link, true);
        EXPECT_EQ(outcome.tab, c.tab) << c.link.toStdString();
        EXPECT_EQ(outcome.questions, 0) << c.link.toStdString();
        if (c.url.isEmpty())
            EXPECT_TRUE(outcome.urls.isEmpty()) << c.link.toStdString();
        else
            EXPECT_EQ(outcome.urls, QList<QUrl>{QUrl(c.url)}) << c.link.toStdString();
    }
    EXPECT_TRUE(follow("", true).urls.isEmpty());
}

TEST_F(LinksTest, ALinkToANoteOpenInATabShowsThatTab)
{
    const QString target = env.notes("sub/Target.rvf");
    window->OpenNote(target, false);
    window->OpenNote(env.notes("Plain.rvf"), true);
    ASSERT_EQ(window->QVPageControl1->count(), 2);
    for (const QString& link : {QStringLiteral("file://sub/Target.rvf"), "file://" + target}) {
        window->OpenLink(link, true);
        EXPECT_EQ(window->QVPageControl1->count(), 2) << "no empty tab is left over";
        ASSERT_TRUE(current());
        EXPECT_EQ(current()->FileName, target);
        window->QVPageControl1->setCurrentIndex(1);
    }
}

TEST_F(LinksTest, MissingTargetsAreReportedOnlyWhenAsked)
{
    EXPECT_EQ(follow("file://missing.rvf", true).messages, QStringList{GetText(2182)});
    EXPECT_EQ(follow("file:///nowhere/x.txt", true).messages, QStringList{"File not found"});
    // A host in a file link names another computer: no file here.
    EXPECT_EQ(follow("file://server/share/x.txt", true).messages, QStringList{"File not found"});
    for (const char* link : {"file://missing.rvf", "file:///nowhere/x.txt"}) {
        const Outcome quiet = follow(link, false);
        EXPECT_TRUE(quiet.messages.isEmpty()) << link;
        EXPECT_TRUE(quiet.urls.isEmpty()) << link;
        EXPECT_TRUE(quiet.tab.isEmpty()) << link;
    }
}

TEST_F(LinksTest, ALinkNoDesktopProgramTakesIsReported)
{
    // Links that are no valid address at all.
    for (const QString& link : {QStringLiteral("http://[::1/x"), QStringLiteral("https://exa mple.org/"),
                                QStringLiteral("java\tscript:alert(1)")}) {
        EXPECT_EQ(follow(link, true).messages, QStringList{GetText(2986) + "\r\n\r\n" + link})
            << link.toStdString();
        EXPECT_TRUE(opened.isEmpty()) << link.toStdString();
        EXPECT_TRUE(follow(link, false).messages.isEmpty()) << link.toStdString();
    }
    // No handler for links on this desktop (no xdg-open).
    SetShellUrlOpener([](const QUrl&) { return false; });
    const QString doc = outside + "/doc.txt";
    for (const QString& link : {QStringLiteral("https://example.com/"), "file://" + doc}) {
        const QString shown = link.startsWith("file") ? doc : link;
        EXPECT_EQ(follow(link, true).messages, QStringList{GetText(2986) + "\r\n\r\n" + shown})
            << link.toStdString();
        EXPECT_TRUE(follow(link, false).messages.isEmpty()) << link.toStdString();
    }
}

TEST_F(LinksTest, ProgramsAndOtherSchemesAreAskedAboutFirst)
{
    // Asked even with the question setting off and on the double-click
    // path; nothing opens without a yes.
    for (const QString& link :
         {QString("ftp://example.com/file"), QString("javascript:alert(1)"), QString("smb://server/share"),
          outside + "/script.sh", "file://" + outside + "/script.sh", outside + "/launcher",
          outside + "/setup"}) {
        for (bool interactive : {true, false}) {
            const Outcome refused = follow(link, interactive, IDNO);
            EXPECT_EQ(refused.questions, 1) << link.toStdString();
            EXPECT_TRUE(refused.urls.isEmpty()) << link.toStdString();
        }
        EXPECT_EQ(follow(link, true, IDYES).urls.size(), 1) << link.toStdString();
    }
}

TEST_F(LinksTest, AVeryLongLinkIsShownShortenedInItsQuestion)
{
    // A pasted data: URL or tracking address: a message with all of it
    // takes minutes to lay out.
    const QString link = "ftp://example.com/" + QString(200000, 'a') + "/end.bin";
    EXPECT_EQ(follow(link, true, IDNO).questions, 1);
    ASSERT_EQ(env.dialogs.messages().size(), 1);
    const QString shown = env.dialogs.messages()[0].text;
    EXPECT_LT(shown.size(), 1000);
    EXPECT_TRUE(shown.startsWith("ftp://example.com/aaa"));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.endsWith("aaa/end.bin\r\n\r\n" + GetText(2145)));
    // A link of an ordinary length is shown whole.
    follow("ftp://example.com/file", true, IDNO);
    EXPECT_EQ(env.dialogs.messages()[0].text, "ftp://example.com/file\r\n\r\n" + GetText(2145));
}

TEST_F(LinksTest, QuestionsShowNoPasswordAndNoTurnedAroundNames)
{
    AAA.AskBeforeOpeningAnUrl = true;
    const QString dots = QStringLiteral("\u2022\u2022\u2022\u2022");
    const QString link = "https://admin:hunter2@intranet.example/wiki?a=b:c@d";
    const Outcome asked = follow(link, true, IDYES);
    ASSERT_EQ(env.dialogs.messages().size(), 1);
    EXPECT_EQ(env.dialogs.messages()[0].text,
              "https://admin:" + dots + "@intranet.example/wiki?a=b:c@d\r\n\r\n" + GetText(2145));
    EXPECT_EQ(asked.urls, QList<QUrl>{QUrl(link)}); // opened with it
    // A user name alone is shown; the message of a link nothing takes hides
    // the password too.
    follow("ftp://anna@files.example/x", true, IDNO);
    EXPECT_TRUE(env.dialogs.messages()[0].text.startsWith("ftp://anna@files.example/x\r\n"));
    // A program whose name turns its end around is asked about under its
    // true name.
    const QString turned = outside + QString::fromUtf8("/photo_\u202Egpj.sh");
    env.write(turned, "#!/bin/sh\n");
    follow(turned, true, IDNO);
    EXPECT_TRUE(env.dialogs.messages()[0].text.startsWith(outside + "/photo_<U+202E>gpj.sh\r\n"));
    SetShellUrlOpener([](const QUrl&) { return false; });
    AAA.AskBeforeOpeningAnUrl = false;
    EXPECT_EQ(follow("https://a:b@intranet.example/", true).messages,
              QStringList{GetText(2986) + "\r\n\r\nhttps://a:" + dots + "@intranet.example/"});
}

TEST_F(LinksTest, QuestionSettingAndTheDoubleClickPath)
{
    AAA.AskBeforeOpeningAnUrl = true;
    Outcome asked = follow("https://example.com", true, IDNO);
    EXPECT_EQ(asked.questions, 1);
    EXPECT_TRUE(asked.urls.isEmpty());
    EXPECT_EQ(follow("https://example.com", true, IDYES).urls.size(), 1);
    EXPECT_EQ(follow("file://sub/Target.rvf", true, IDNO).tab, QString());
    EXPECT_EQ(follow("file://sub/Target.rvf", true, IDYES).tab, env.notes("sub/Target.rvf"));

    // A link in a note, followed by a double click: no question.
    open(env.notes("Plain.rvf"));
    editor()->setSelection(4, 7);
    window->ActionAddReferenceToNoteExecute(); // no file chosen: nothing
    EXPECT_TRUE(links(editor()->document()).isEmpty());
    QTextCursor cursor = editor()->textCursor();
    cursor.setCharFormat(TfrmMain::LinkStyleConversion(cursor.charFormat(), true, "https://example.com/doc"));
    editor()->setSelection(5, 5);
    AAA.DblClickOpensNote = true;
    env.dialogs.clear();
    opened.clear();
    const QRect place = editor()->cursorRect();
    QTest::mouseDClick(editor()->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    QCoreApplication::sendPostedEvents(window.get());
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.com/doc")});
    EXPECT_TRUE(env.dialogs.messages().isEmpty());

    // Without the setting a double click only selects.
    AAA.DblClickOpensNote = false;
    opened.clear();
    editor()->setSelection(5, 5);
    window->RichViewEdit1DblClick();
    window->OpenLinkAtCaretMessage();
    QCoreApplication::sendPostedEvents(window.get());
    EXPECT_TRUE(opened.isEmpty());

    // The context menu and a click on the link ask.
    env.dialogs.setDefaultAnswer(IDNO);
    editor()->setSelection(5, 5);
    EXPECT_EQ(window->LinkTargetAtCaret(), "https://example.com/doc");
    window->mnuRightOpenLinkClick();
    emit editor()->linkActivated("https://example.com/other");
    EXPECT_EQ(env.dialogs.messages().size(), 2);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(LinksTest, InsertEditAndDeleteALink)
{
    open(env.notes("Plain.rvf"));
    QTextDocument* doc = editor()->document();
    editor()->setSelection(8, 14); // "manual"
    linksearch::answerDialog<TdlgInsertLink>([](TdlgInsertLink* dialog) {
        EXPECT_EQ(dialog->dfText->text(), "manual");
        EXPECT_EQ(dialog->dfUrl->text(), "http://"); // an empty target is offered as "http://"
        dialog->pbOK->click();                       // the bare "http://" is refused
        EXPECT_TRUE(dialog->isVisible());
        dialog->dfUrl->setText("https://example.com/manual");
        dialog->pbOK->click();
    });
    window->ActionInsertHyperlinkExecute();
    EXPECT_EQ(env.messageTexts(), QStringList{GetText(2216)});
    EXPECT_EQ(links(doc), QStringList{"manual -> https://example.com/manual"});
    const QTextCharFormat linked = formatAt(doc, 8);
    EXPECT_TRUE(linked.fontUnderline());
    EXPECT_EQ(linked.foreground().color(), QColor(0, 0, 255));
    EXPECT_TRUE(editor()->isModified());
    // Text typed right after the link is no part of it.
    QTest::keyClicks(editor(), "!");
    EXPECT_EQ(hrefAt(doc, 14), QString());

    // Edit: only the target changes.
    editor()->setSelection(10, 10);
    linksearch::answerDialog<TdlgInsertLink>([](TdlgInsertLink* dialog) {
        EXPECT_FALSE(dialog->dfText->isEnabled());
        EXPECT_EQ(dialog->dfText->text(), "manual");
        EXPECT_EQ(dialog->dfUrl->text(), "https://example.com/manual");
        dialog->dfUrl->setText("file://sub/Target.rvf");
        dialog->pbOK->click();
    });
    window->mnuEditLinkClick();
    EXPECT_EQ(links(doc), QStringList{"manual -> file://sub/Target.rvf"});

    // The delete button on the link at the caret.
    editor()->setSelection(9, 9);
    linksearch::answerDialog<TdlgInsertLink>([](TdlgInsertLink* dialog) {
        EXPECT_EQ(dialog->dfUrl->text(), "file://sub/Target.rvf");
        dialog->pbDeleteLink->click();
    });
    window->ActionInsertHyperlinkExecute();
    EXPECT_TRUE(links(doc).isEmpty());
    EXPECT_FALSE(formatAt(doc, 9).fontUnderline());
    EXPECT_EQ(doc->toPlainText(), "see the manual! here\nsecond line");

    // A new link typed into the dialog at the caret.
    editor()->setSelection(0, 0);
    linksearch::answerDialog<TdlgInsertLink>([](TdlgInsertLink* dialog) {
        dialog->dfText->setText("Home");
        dialog->dfUrl->setText("https://example.com");
        dialog->pbOK->click();
    });
    window->ActionInsertHyperlinkExecute();
    EXPECT_EQ(links(doc), QStringList{"Home -> https://example.com"});
    EXPECT_TRUE(doc->toPlainText().startsWith("Homesee"));
}

TEST_F(LinksTest, InsertLinkWithTheCaretInsideALinkEditsThatLink)
{
    open(env.notes("Plain.rvf"));
    QTextDocument* doc = editor()->document();
    // "manual" as a link.
    const auto makeLink = [&] {
        doc->setPlainText(QStringLiteral("see the manual here\nsecond line"));
        QTextCursor cursor(doc);
        cursor.setPosition(8);
        cursor.setPosition(14, QTextCursor::KeepAnchor);
        cursor.setCharFormat(TfrmMain::LinkStyleConversion(cursor.charFormat(), true,
                                                           QStringLiteral("https://example.com/old")));
        ASSERT_EQ(links(doc), QStringList{"manual -> https://example.com/old"});
    };

    struct Case
    {
        QString text; // typed over the offered text; empty: kept
        QString target;
        QStringList links;
        QString plain;
    };
    const QList<Case> cases = {
        {{}, "https://example.com/new", {"manual -> https://example.com/new"}, "see the manual here"},
        {"guide", "https://example.com/guide", {"guide -> https://example.com/guide"}, "see the guide here"},
        {{}, {}, {}, "see the manual here"}, // the delete button
    };
    for (const Case& c : cases) {
        makeLink();
        editor()->setSelection(11, 11); // "man|ual"
        linksearch::answerDialog<TdlgInsertLink>([&](TdlgInsertLink* dialog) {
            EXPECT_EQ(dialog->dfText->text(), "manual");
            EXPECT_EQ(dialog->dfUrl->text(), "https://example.com/old");
            if (c.target.isEmpty()) {
                dialog->pbDeleteLink->click();
                return;
            }
            // (A person retypes the link's text when none is offered.)
            dialog->dfText->setText(c.text.isEmpty() ? QStringLiteral("manual") : c.text);
            dialog->dfUrl->setText(c.target);
            dialog->pbOK->click();
        });
        window->ActionInsertHyperlinkExecute();
        EXPECT_EQ(links(doc), c.links) << c.target.toStdString();
        EXPECT_EQ(doc->firstBlock().text(), c.plain) << c.target.toStdString();
    }

    makeLink();
    // Cancel leaves the caret where it was and the link as it was.
    editor()->setSelection(11, 11);
    linksearch::answerDialog<TdlgInsertLink>([](TdlgInsertLink* dialog) { dialog->pbCancel->click(); });
    window->ActionInsertHyperlinkExecute();
    EXPECT_FALSE(editor()->textCursor().hasSelection());
    EXPECT_EQ(editor()->textCursor().position(), 11);
}

TEST_F(LinksTest, RemoveAllAndHighlightAllUrls)
{
    open(env.notes("Plain.rvf"));
    QTextDocument* doc = editor()->document();
    window->RemoveAllLinks();
    EXPECT_FALSE(editor()->isModified()); // nothing to remove

    qvrichtext::SetPlainText(doc, "visit www.example.com, or https://x.org/a. Mail mailto:me@x.org\nnot a.www.link");
    editor()->setModified(false);
    window->HighlightAllUrls();
    EXPECT_EQ(links(doc), QStringList({"www.example.com -> http://www.example.com", "https://x.org/a -> https://x.org/a",
                                       "mailto:me@x.org -> mailto:me@x.org"}));
    EXPECT_TRUE(editor()->isModified());
    editor()->setModified(false);
    window->HighlightAllUrls();
    EXPECT_FALSE(editor()->isModified()); // already links

    // Addresses with brackets of their own (articles of Wikipedia, IPv6
    // hosts), short ones, and a scheme alone.
    QTextDocument other;
    qvrichtext::SetPlainText(&other, "(see https://en.wikipedia.org/wiki/Pi_(film)), http://[::1]:8080/ or "
                                     "http://[2001:db8::1]. ftp://a https:// and www. are none");
    EXPECT_EQ(TfrmMain::HighlightUrlsIn(&other), 4);
    EXPECT_EQ(links(&other),
              QStringList({"https://en.wikipedia.org/wiki/Pi_(film) -> "
                           "https://en.wikipedia.org/wiki/Pi_(film)",
                           "http://[::1]:8080/ -> http://[::1]:8080/",
                           "http://[2001:db8::1] -> http://[2001:db8::1]", "ftp://a -> ftp://a"}));

    // Removing the links keeps a bookmark on a linked character.
    ASSERT_TRUE(qvrichtext::AddBookmark(doc, 8, "mark"));
    window->RemoveAllLinks();
    EXPECT_TRUE(links(doc).isEmpty());
    EXPECT_EQ(qvrichtext::Bookmarks(*doc).size(), 1);
    EXPECT_FALSE(formatAt(doc, 8).fontUnderline());
    doc->undo();
    EXPECT_EQ(links(doc).size(), 3); // one undo step
}

TEST_F(LinksTest, AParagraphFullOfAddressesIsLinkedAndUnlinkedInOnePass)
{
    // A page of addresses separated by line breaks is one paragraph; each
    // link used to walk the whole paragraph again (20,000 of them: 83 s).
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += "https://example.org/page" + QString::number(i) +
                (i % 2 ? QChar(QChar::LineSeparator) : QChar(' '));
    text += "and www.example.org/last";
    QTextDocument doc;
    qvrichtext::SetPlainText(&doc, text);
    ASSERT_EQ(doc.blockCount(), 1);
    // One address partly bold keeps its bold part.
    QTextCursor bold(&doc);
    bold.setPosition(5);
    bold.setPosition(12, QTextCursor::KeepAnchor);
    QTextCharFormat strong;
    strong.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(strong);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(TfrmMain::HighlightUrlsIn(&doc), 20001);
    const QStringList found = links(&doc);
    ASSERT_EQ(found.size(), 20001);
    EXPECT_EQ(found.first(), "https://example.org/page0 -> https://example.org/page0");
    EXPECT_EQ(found[19999], "https://example.org/page19999 -> https://example.org/page19999");
    EXPECT_EQ(found.last(), "www.example.org/last -> http://www.example.org/last");
    EXPECT_TRUE(formatAt(&doc, 6).fontWeight() == QFont::Bold && formatAt(&doc, 6).fontUnderline());
    EXPECT_FALSE(formatAt(&doc, 12).fontWeight() == QFont::Bold);
    EXPECT_EQ(hrefAt(&doc, 12), "https://example.org/page0");
    EXPECT_EQ(TfrmMain::RemoveAllLinksFrom(&doc), 20003); // the first link is three stretches
    EXPECT_TRUE(links(&doc).isEmpty());
    EXPECT_TRUE(formatAt(&doc, 6).fontWeight() == QFont::Bold);
    EXPECT_EQ(doc.toPlainText(), QString(text).replace(QChar(QChar::LineSeparator), QChar('\n')));
    EXPECT_LT(timer.elapsed(), 15000);
}

TEST_F(LinksTest, NoteReferencesInTextAndTables)
{
    open(env.notes("Plain.rvf"));
    editor()->setSelection(0, 0);
    env.dialogs.queueFileName(env.notes("sub/Target.rvf"));
    window->ActionAddReferenceToNoteExecute();
    EXPECT_EQ(links(editor()->document()), QStringList{"Target -> file://sub/Target.rvf"});
    // The selected text becomes the link text.
    editor()->setSelection(14, 20);
    env.dialogs.queueFileName(outside + "/doc.txt");
    window->ActionAddReferenceToNoteExecute();
    EXPECT_EQ(links(editor()->document()).value(1), "manual -> file://" + PathToPortable(outside + "/doc.txt"));
    // The reference leads back to the note.
    EXPECT_EQ(follow("file://sub/Target.rvf", true).tab, env.notes("sub/Target.rvf"));

    // The note button of the link dialog picks a note the same way.
    TdlgInsertLink dialog(window.get());
    env.dialogs.queueFileName(env.notes("sub/Target.rvf"));
    dialog.pbNoteClick();
    EXPECT_EQ(dialog.dfText->text(), "Target");
    EXPECT_EQ(dialog.dfUrl->text(), "file://sub/Target.rvf");

    open(env.notes("Sheet.tbl"));
    env.dialogs.queueFileName(env.notes("sub/Target.rvf"));
    window->ActionAddReferenceToNoteExecute();
    EXPECT_EQ(current()->Grid->sheet().displayText(current()->Grid->col(), current()->Grid->row()),
              "file://sub/Target.rvf");
}

TEST_F(LinksTest, LinksAndBookmarksSurviveSaveAndReload)
{
    open(env.notes("Plain.rvf"));
    QTextDocument* doc = editor()->document();
    editor()->setSelection(8, 14);
    QTextCursor cursor = editor()->textCursor();
    cursor.setCharFormat(TfrmMain::LinkStyleConversion(cursor.charFormat(), true, "file://sub/Target.rvf"));
    ASSERT_TRUE(qvrichtext::AddBookmark(doc, 2, "dup"));
    ASSERT_TRUE(qvrichtext::AddBookmark(doc, 10, "dup"));
    ASSERT_TRUE(qvrichtext::AddBookmark(doc, 10, "#8"));
    ASSERT_TRUE(qvrichtext::AddBookmark(doc, 22, QString::fromUtf8("Kapitel «1»")));
    editor()->setModified(true);
    const QStringList linksBefore = links(doc);
    QStringList marksBefore;
    for (const auto& b : qvrichtext::Bookmarks(*doc))
        marksBefore << b.name + "@" + QString::number(b.position);
    ASSERT_TRUE(current()->Save());

    window->ClearCurrentTab();
    open(env.notes("Plain.rvf"));
    QTextDocument* reloaded = editor()->document();
    EXPECT_EQ(links(reloaded), linksBefore);
    QStringList marksAfter;
    for (const auto& b : qvrichtext::Bookmarks(*reloaded))
        marksAfter << b.name + "@" + QString::number(b.position);
    EXPECT_EQ(marksAfter, marksBefore);
    EXPECT_EQ(marksAfter.size(), 4);
}

TEST_F(LinksTest, QuickBookmarksAreKeptOnceNamedOnesMayRepeat)
{
    open(env.notes("Plain.rvf"));
    QTextDocument* doc = editor()->document();
    editor()->setSelection(2, 2);
    window->mnuSetBookmark8Click();
    editor()->setSelection(15, 15);
    window->mnuSetBookmark8Click();
    auto marks = qvrichtext::Bookmarks(*doc);
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0].name, "#8");
    EXPECT_EQ(marks[0].position, 15);
    // Moving a quick bookmark is one step to undo and redo.
    const auto quickMarks = [doc] {
        QStringList list;
        for (const auto& b : qvrichtext::Bookmarks(*doc))
            list << b.name + "@" + QString::number(b.position);
        return list;
    };
    editor()->undo();
    EXPECT_EQ(quickMarks(), QStringList{"#8@2"});
    editor()->redo();
    EXPECT_EQ(quickMarks(), QStringList{"#8@15"});
    editor()->setSelection(0, 0);
    window->mnuGotoBookmark8Click();
    EXPECT_EQ(editor()->caretPosition(), 15);
    window->mnuGotoBookmark9Click(); // none: nothing happens
    EXPECT_EQ(editor()->caretPosition(), 15);

    // Two named bookmarks of one name both stay; the selected text is offered.
    for (int position : {4, 20}) {
        editor()->setSelection(position, position + 3);
        linksearch::answerDialog<TdlgNewNote>([](TdlgNewNote* dialog) {
            // Any characters, also those a note's name may not hold.
            dialog->dfName->setText("Chapter: " + dialog->dfName->text());
            dialog->pbOK->click();
        });
        window->ActionBookmarkSetExecute();
    }
    marks = qvrichtext::Bookmarks(*doc);
    ASSERT_EQ(marks.size(), 3);
    EXPECT_EQ(marks[0].name, "Chapter: the");
    EXPECT_EQ(marks[2].name, "Chapter: sec");

    // The dialog lists them in document order and goes to the chosen one.
    linksearch::answerDialog<TdlgBookmark>([](TdlgBookmark* dialog) {
        ASSERT_EQ(dialog->ListView1->count(), 3);
        EXPECT_EQ(dialog->ListView1->currentRow(), 0);
        EXPECT_EQ(dialog->ListView1->item(1)->text(), "#8");
        dialog->ListView1->setCurrentRow(2);
        dialog->OKBtn->click();
    });
    window->ActionBookmarkGotoExecute();
    EXPECT_EQ(editor()->caretPosition(), marks[2].position);
    // Delete removes the chosen one only.
    linksearch::answerDialog<TdlgBookmark>([](TdlgBookmark* dialog) {
        dialog->ListView1->setCurrentRow(0);
        dialog->pbDelete->click();
        EXPECT_EQ(dialog->ListView1->count(), 2);
        dialog->CancelBtn->click();
    });
    window->ActionBookmarkGotoExecute();
    EXPECT_EQ(qvrichtext::Bookmarks(*doc).size(), 2);

    // A read-only note keeps its bookmarks; going to them still works.
    current()->SetReadOnly(true);
    window->mnuBookmarkDeleteAllClick();
    window->mnuSetBookmark0Click();
    EXPECT_EQ(qvrichtext::Bookmarks(*doc).size(), 2);
    current()->SetReadOnly(false);
    window->mnuBookmarkDeleteAllClick();
    EXPECT_TRUE(qvrichtext::Bookmarks(*doc).isEmpty());
}

TEST_F(LinksTest, LinksToPlacesInTheNoteGoToItsBookmarks)
{
    // The table of contents of a document from a word processor links its
    // headings by bookmark name ("#Kapitel_2"), as pages do.
    open(env.notes("Plain.rvf"));
    QTextDocument* doc = editor()->document();
    ASSERT_TRUE(qvrichtext::AddBookmark(doc, 22, "Kapitel_2"));
    ASSERT_TRUE(qvrichtext::AddBookmark(doc, 10, QString::fromUtf8("Caf\u00e9 2")));
    AAA.AskBeforeOpeningAnUrl = true;
    struct Case
    {
        QString link;
        int caret;
    };
    const QList<Case> cases = {{"#Kapitel_2", 22},
                               {" #Kapitel_2 ", 22},
                               {QString::fromUtf8("#Caf\u00e9 2"), 10},
                               {"#Caf%C3%A9%202", 10},
                               {"#", 0},
                               {"#top", 0}};
    for (bool interactive : {true, false}) {
        for (const Case& c : cases) {
            editor()->setSelection(5, 5);
            const Outcome outcome = follow(c.link, interactive);
            EXPECT_EQ(editor()->caretPosition(), c.caret) << c.link.toStdString();
            EXPECT_TRUE(outcome.tab.isEmpty()) << c.link.toStdString();
            EXPECT_TRUE(outcome.urls.isEmpty()) << c.link.toStdString();
            EXPECT_TRUE(outcome.messages.isEmpty()) << c.link.toStdString();
            EXPECT_EQ(outcome.questions, 0) << c.link.toStdString();
        }
    }
    // Read-only, the same.
    current()->SetReadOnly(true);
    editor()->setSelection(5, 5);
    follow("#Kapitel_2", true);
    EXPECT_EQ(editor()->caretPosition(), 22);
    current()->SetReadOnly(false);

    // A bookmark the note does not hold is said to be missing, when asked.
    editor()->setSelection(5, 5);
    Outcome missing = follow("#Kapitel_9", true);
    EXPECT_EQ(missing.messages, QStringList{GetText(2987) + "\r\n\r\nKapitel_9"});
    EXPECT_TRUE(missing.urls.isEmpty());
    EXPECT_EQ(editor()->caretPosition(), 5);
    missing = follow("#Kapitel_9", false);
    EXPECT_TRUE(missing.messages.isEmpty());
    EXPECT_TRUE(missing.urls.isEmpty());

    // A note or a file whose name starts with "#" still opens.
    env.write(env.notes("#1 Ideas.rvf"), linksearch::rvf("ideas"));
    env.write(env.notes("#list.txt"), "list");
    AAA.AskBeforeOpeningAnUrl = false;
    EXPECT_EQ(follow("#1 Ideas.rvf", true).tab, env.notes("#1 Ideas.rvf"));
    window->QVPageControl1->setCurrentIndex(0);
    EXPECT_EQ(follow("#list.txt", true).urls, QList<QUrl>{QUrl::fromLocalFile(env.notes("#list.txt"))});
}

TEST_F(LinksTest, TableCellLinksGoThroughTheLinkOpener)
{
    open(env.notes("Sheet.tbl"));
    TQVGrid& grid = *current()->Grid;
    const QString sheetFile = current()->FileName;
    auto openCell = [&](const QString& text, int answer) {
        grid.sheet().setCellText(1, 1, text);
        grid.setCurrentCell(1, 1);
        env.dialogs.clear();
        env.dialogs.setDefaultAnswer(answer);
        opened.clear();
        window->findChild<QAction*>("mnuRightTableOpenLink")->trigger();
        return env.dialogs.messages().size();
    };

    // Web addresses without a scheme, ftp and file links all open; the
    // setting decides about the question for web links.
    AAA.AskBeforeOpeningAnUrl = false;
    EXPECT_EQ(openCell("www.example.org", IDYES), 0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].host(), "www.example.org");
    EXPECT_EQ(openCell("me@example.org", IDYES), 0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), "mailto:me@example.org");
    EXPECT_EQ(openCell("file://" + outside + "/doc.txt", IDYES), 0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), outside + "/doc.txt");
    // Schemes that can start programs are always asked about; No opens nothing.
    EXPECT_EQ(openCell("ftp://example.org/a", IDNO), 1);
    EXPECT_TRUE(opened.isEmpty());
    AAA.AskBeforeOpeningAnUrl = true;
    EXPECT_EQ(openCell("https://example.org/x", IDNO), 1);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(openCell("https://example.org/x", IDYES), 1);
    EXPECT_EQ(opened.size(), 1);

    // A note link opens the note in a tab.
    AAA.AskBeforeOpeningAnUrl = false;
    openCell("file://sub/Target.rvf", IDYES);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(current());
    EXPECT_EQ(current()->FileName, env.notes("sub/Target.rvf"));
    EXPECT_NE(current()->FileName, sheetFile);
}

TEST_F(LinksTest, PastedTextBringsNoSecondQuickBookmark)
{
    const auto marksOf = [](const QTextDocument* doc) {
        QStringList list;
        for (const auto& b : qvrichtext::Bookmarks(*doc))
            list << b.name + "@" + QString::number(b.position);
        return list;
    };
    open(env.notes("Plain.rvf"));
    QTextDocument* doc = editor()->document();
    editor()->setSelection(12, 12);
    window->mnuSetBookmark8Click();
    ASSERT_TRUE(qvrichtext::AddBookmark(doc, 14, "named"));
    const QStringList before = marksOf(doc);
    ASSERT_EQ(before, (QStringList{"#8@12", "named@14"}));

    // A copy pasted before and after the original: "#8" stays where it was
    // set, the named bookmark may repeat.
    editor()->setSelection(10, 16);
    editor()->copy();
    editor()->setSelection(0, 0);
    editor()->paste();
    EXPECT_EQ(marksOf(doc), (QStringList{"named@4", "#8@18", "named@20"}));
    editor()->setSelection(doc->characterCount() - 1, doc->characterCount() - 1);
    editor()->paste();
    EXPECT_EQ(marksOf(doc).filter("#8"), QStringList{"#8@18"});
    // Right in front of the character that holds it.
    editor()->setSelection(18, 18);
    editor()->paste();
    EXPECT_EQ(marksOf(doc).filter("#8"), QStringList{"#8@24"});
    editor()->undo();
    editor()->setSelection(0, 0);
    window->mnuGotoBookmark8Click();
    EXPECT_EQ(editor()->caretPosition(), 18);
    // Each paste is still one undo step, and redo brings no second "#8".
    editor()->undo();
    editor()->undo();
    EXPECT_EQ(marksOf(doc), before);
    editor()->redo();
    EXPECT_EQ(marksOf(doc), (QStringList{"named@4", "#8@18", "named@20"}));
    editor()->undo();

    // Text cut and pasted elsewhere takes its bookmark along.
    editor()->setSelection(10, 16);
    editor()->cut();
    editor()->setSelection(0, 0);
    editor()->paste();
    EXPECT_EQ(marksOf(doc), (QStringList{"#8@2", "named@4"}));

    // Into another note: carried where that note has no "#8", left out
    // where it has one.
    editor()->setSelection(0, 6);
    editor()->copy();
    open(env.notes("sub/Target.rvf"));
    QTextDocument* other = editor()->document();
    editor()->setSelection(4, 4);
    editor()->paste();
    EXPECT_EQ(marksOf(other), (QStringList{"#8@6", "named@8"}));
    editor()->undo();
    editor()->setSelection(0, 0);
    window->mnuSetBookmark8Click();
    editor()->setSelection(4, 4);
    editor()->paste();
    EXPECT_EQ(marksOf(other), (QStringList{"#8@0", "named@8"}));
}
