// The task dialog: its markup, its result codes driven through the widget
// offscreen and through the answering interface, its layout rules and its
// links.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <cmath>
#include <gtest/gtest.h>

#include "myTaskDialog.h"
#include "mytool_forms.h"
#include "qvdialogs.h"

namespace {

TaskDialogRequest questionRequest(const QStringList& buttons, const QString& text = "Save the note?")
{
    TaskDialogRequest request;
    request.kind = TaskDialogKind::Question;
    request.caption = "Question";
    request.text = text;
    request.buttons = buttons;
    return request;
}

// Answers message boxes from a script and counts beeps, so no test waits for a person. The
// provider is declared before its scope object, and members are destroyed in reverse order, so the
// installation ends while the provider still exists.
class TaskDialogTest : public ::testing::Test
{
protected:
    ScriptedDialogProvider boxes;
    ScopedDialogProvider installedBoxes{&boxes};

    void TearDown() override
    {
        // These settings are shared by all dialogs in the process. The main form in particular is
        // a local widget of one test and must not stay registered after that test.
        SetMainFormWidget(nullptr);
        SetTaskDialogLinkOpener(nullptr);
        SetTaskDialogButtonCaptions("OK", "Cancel", "Continue");
    }
};

} // namespace

TEST(TaskDialogMarkup, TagsBecomeStyleSwitchesInAnyLetterCase)
{
    struct Case
    {
        const char* markup;
        QString converted;
    };
    // The literal is split after \x02 because b is a hexadecimal digit and would be read as part
    // of the escape. No split is needed in "\x01it", as i is not one. The h1 case shows nesting:
    // its two switches are turned on as 3, 2 and off as 2, 3. A p gives two line breaks and a br
    // one, while an unknown tag is kept.
    const Case cases[] = {
        {"<b>bold</b>", "\x02" "bold\x02"},
        {"<B>bold</B>", "\x02" "bold\x02"},
        {"<i>it</I>", "\x01it\x01"},
        {"<HIGHLIGHT>h</highlight>", "\x03h\x03"},
        {"<h1>Title</H1>", "\x03\x02Title\x02\x03"},
        {"<u>u</U>", QString(QChar(21)) + "u" + QChar(21)},
        {"a<p>b<BR>c", "a\r\n\r\nb\r\nc"},
        {"<font>kept</font>", "<font>kept</font>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(MarkupToControlChars(c.markup), c.converted);
    }
}

TEST(TaskDialogMarkup, EscapedNamesShowAsTheyStandAndLinksAreMarked)
{
    // The \x02 inside the name would act as a bold switch if it survived. EscapeMarkup removes it,
    // so only the b tags around the name change the style, and the name's own i tags are shown as
    // text.
    const QString text = MarkupToControlChars("Delete <b>" + EscapeMarkup("<i>a&b</i> \x02") +
                                              "</b>? See https://example.org/help.");
    QTextDocument document;
    document.setHtml(ControlCharsToHtml(text));
    EXPECT_EQ(document.toPlainText(), "Delete <i>a&b</i> ? See https://example.org/help.");
    const QString html = ControlCharsToHtml(text);
    // The full stop that ends the sentence is left out of the address.
    EXPECT_TRUE(html.contains("href=\"https://example.org/help\"")) << html.toStdString();
    EXPECT_TRUE(html.contains("font-weight:bold"));
    EXPECT_FALSE(html.contains("font-style:italic"));
    EXPECT_TRUE(ControlCharsToHtml("mail mailto:a@b.org or www.example.org").contains("href=\"http://www.example.org\""));
    // Brackets of the address itself stay in the link.
    const QString article = ControlCharsToHtml("(see https://en.wikipedia.org/wiki/Pi_(film)).");
    // The bracket closing "(film" belongs to the address, while the next one closes the bracket
    // before "see". The link therefore ends after the first of the two, and the full stop is left
    // out as well.
    EXPECT_TRUE(article.contains("href=\"https://en.wikipedia.org/wiki/Pi_(film)\""))
        << article.toStdString();
}

TEST_F(TaskDialogTest, EscClosesAQuestionOnlyWithACancelCaption)
{
    {
        TMyTaskDialog dialog(questionRequest({"Yes", "No", "Cancel"}));
        dialog.show();
        EXPECT_TRUE(dialog.CanCancel());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(dialog.ClosingByEscape());
        // Escape is reported as -1, not as the tag of the Cancel button, which would be 3. Callers
        // can thus tell closing from pressing.
        EXPECT_EQ(dialog.Answer().pressedTag, -1);
        EXPECT_EQ(boxes.beeps(), 0);
    }
    {
        TMyTaskDialog dialog(questionRequest({"Yes", "No"}));
        dialog.show();
        EXPECT_FALSE(dialog.CanCancel());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        // The window manager's close is refused the same way.
        EXPECT_FALSE(dialog.close());
        EXPECT_TRUE(dialog.isVisible());
        // One beep for the refused Escape and one for the refused close.
        EXPECT_EQ(boxes.beeps(), 2);
        QTest::mouseClick(dialog.Buttons()[1], Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        // Tags count from 1 while the button list counts from 0, so index 1 gives tag 2.
        EXPECT_EQ(dialog.PressedTag(), 2);
    }
    {
        TaskDialogRequest message;
        message.text = "Done.";
        message.buttons = {"OK"};
        TMyTaskDialog dialog(message);
        dialog.show();
        // A dialog with a lone OK button can be closed although it has no Cancel caption, and the
        // result is still -1, not the tag of OK.
        EXPECT_TRUE(dialog.close());
        EXPECT_EQ(dialog.PressedTag(), -1);
    }
}

TEST_F(TaskDialogTest, ChoicesStartCheckedAndFollowTheArrowKeys)
{
    TaskDialogRequest request;
    request.kind = TaskDialogKind::Choice;
    request.text = "Which one?";
    request.buttons = {ButtonCaptionOK, ButtonCaptionCancel};
    request.choices = {"one", "two", "<b>three</b> of them", "four"};
    // checkedIndex counts from 0 but the selected choice is reported from 1, so 2 here checks the
    // third choice and comes back as 3.
    request.checkedIndex = 2;
    {
        TMyTaskDialog dialog(request);
        dialog.show();
        ASSERT_EQ(dialog.ChoiceButtons().size(), 4);
        EXPECT_TRUE(dialog.ChoiceButtons()[2]->isChecked());
        // The marked-up choice is drawn by the caption engine.
        EXPECT_TRUE(dialog.ChoiceButtons()[2]->text().isEmpty());
        // Since the button's own text is empty, the accessible name has to carry the words, with
        // the tags removed.
        EXPECT_EQ(dialog.ChoiceButtons()[2]->accessibleName(), "three of them");
        QTest::mouseClick(dialog.Buttons()[0], Qt::LeftButton);
        EXPECT_EQ(dialog.Answer().pressedTag, 1);
        EXPECT_EQ(dialog.Answer().selectedChoice, 3);
    }
    {
        TMyTaskDialog dialog(request);
        dialog.show();
        dialog.activateWindow();
        // Key presses go to the application's focus widget, which may be null until the window is
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(dialog.SelectedChoice(), 4);
        EXPECT_TRUE(dialog.ChoiceButtons()[3]->isChecked());
        dialog.MoveChoice(1); // at the end nothing happens
        EXPECT_EQ(dialog.SelectedChoice(), 4);
        QTest::mouseClick(dialog.ChoiceButtons()[0], Qt::LeftButton);
        EXPECT_EQ(dialog.SelectedChoice(), 1);
        // Moving stops at both ends and does not wrap: up from 1 stays at 1, as down from 4 stayed
        // at 4.
        dialog.MoveChoice(-1);
        EXPECT_EQ(dialog.SelectedChoice(), 1);
        QTest::mouseClick(dialog.Buttons()[1], Qt::LeftButton);
        // Pressing the Cancel button gives its own tag, 2, unlike Escape, which gives -1.
        EXPECT_EQ(dialog.Answer().pressedTag, 2);
    }
}

TEST_F(TaskDialogTest, InputTakesTheTypedTextAndEnterPressesOK)
{
    TaskDialogRequest request;
    request.kind = TaskDialogKind::Input;
    request.caption = "Rename";
    request.text = "New name:";
    request.buttons = {ButtonCaptionOK, ButtonCaptionCancel};
    request.value = "old";
    TMyTaskDialog dialog(request);
    dialog.show();
    ASSERT_NE(dialog.InputEdit(), nullptr);
    EXPECT_EQ(dialog.InputText(), "old");
    EXPECT_TRUE(dialog.Buttons()[0]->isDefault());
    dialog.InputEdit()->setText("new name");
    // Return is sent to the edit, not to a button, so it is the default button that reacts. The
    // answer is read after the dialog has closed and must still hold the typed text.
    QTest::keyClick(dialog.InputEdit(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Answer().pressedTag, 1);
    EXPECT_EQ(dialog.Answer().value, "new name");
}

TEST_F(TaskDialogTest, WhatTheDialogSaysReachesAScreenReader)
{
    struct Case
    {
        TaskDialogKind kind;
        QString text;
        QString spoken;
    };
    // The spoken form drops the tags and turns a run of line breaks into one blank, so the two br
    // tags before "into" do not glue words together or leave a gap.
    const Case cases[] = {
        {TaskDialogKind::Question, "Insert formula <b>SUM(B3:B5)</b><br><br>into cell <b>B6</b> ?",
         "Insert formula SUM(B3:B5) into cell B6 ?"},
        {TaskDialogKind::Message, "- Multiple cells in a single row, or<br>- Multiple cells in a single column",
         "- Multiple cells in a single row, or - Multiple cells in a single column"},
        {TaskDialogKind::Input, "Name of the new element:", "Name of the new element:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoken.toStdString());
        TaskDialogRequest request = questionRequest({ButtonCaptionOK, ButtonCaptionCancel}, c.text);
        request.kind = c.kind;
        TMyTaskDialog dialog(request);
        dialog.show();
        // Asks Qt's accessibility interface, as a screen reader would, and not the widget's
        // property. A widget without an interface yields an empty name, which fails the
        // comparison.
        auto nameOf = [](QWidget* widget) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            return accessible ? accessible->text(QAccessible::Name) : QString();
        };
        EXPECT_EQ(nameOf(dialog.TextDisplay()), c.spoken);
        // The dialog itself repeats the text as its description, so it can be announced when the
        // window opens, wherever the focus is.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&dialog)->text(QAccessible::Description), c.spoken);
        if (c.kind == TaskDialogKind::Input) {
            EXPECT_EQ(nameOf(dialog.InputEdit()), c.spoken);
        }
    }
}

TEST_F(TaskDialogTest, TextHeightButtonsAndPositionFollowTheRules)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QString("line %1").arg(i);
    TMyTaskDialog tall(questionRequest({"OK"}, lines.join("<br>")));
    // 200 lines are far higher than the limit, so the height stops at 400 scaled pixels and the
    // scroll bar gives access to the rest.
    EXPECT_EQ(tall.TextHeight(), ScaleToDpi(400));
    EXPECT_EQ(tall.TextDisplay()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    TMyTaskDialog empty(questionRequest({"OK"}, "   "));
    // Text made only of blanks takes no room, whereas a single letter further down gets at least
    // 30 pixels.
    EXPECT_EQ(empty.TextHeight(), 0);
    EXPECT_FALSE(empty.TitleBand()->isHidden());
    TaskDialogRequest noCaption = questionRequest({"OK"}, "x");
    noCaption.caption.clear();
    TMyTaskDialog untitled(noCaption);
    EXPECT_TRUE(untitled.TitleBand()->isHidden());
    EXPECT_GE(untitled.TextHeight(), 30);

    const QString longCaption = "A rather long caption for a button";
    // Four long captions do not fit the normal width, which forces the window to grow.
    TMyTaskDialog wide(questionRequest({longCaption, longCaption + " 2", longCaption + " 3", longCaption + " 4"}));
    const QList<QPushButton*>& buttons = wide.Buttons();
    ASSERT_EQ(buttons.size(), 4);
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the edge before
    // the gap of 13 is measured.
    for (int i = 1; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->x(), buttons[i - 1]->geometry().right() + 1 + ScaleToDpi(13));
    // The window grew to the buttons' total plus 23 pixels; the row ends 13
    // pixels before the right edge.
    EXPECT_EQ(buttons.last()->geometry().right() + 1 + ScaleToDpi(13), wide.width());
    EXPECT_EQ(buttons.first()->x(), ScaleToDpi(23));
    for (QPushButton* button : buttons)
        EXPECT_GE(button->width(), ScaleToDpi(75));

    QWidget main;
    main.resize(1200, 800);
    SetMainFormWidget(&main);
    TaskDialogRequest input;
    input.kind = TaskDialogKind::Input;
    input.buttons = {"OK", "Cancel"};
    // Placed at y 780, the dialog would run past the bottom of the 800 pixel high main window. It
    // is moved up until its lower edge is 50 scaled pixels above that bottom, while x stays 300.
    // At scale 1 and a height of 200, y would become 550.
    input.position = {true, 300, 780};
    TMyTaskDialog placed(input);
    EXPECT_EQ(placed.pos(), QPoint(300, 800 - ScaleToDpi(50) - placed.height()));
}

TEST_F(TaskDialogTest, EntryPointsGoThroughTheAnsweringInterface)
{
    // The scripted provider takes the place of the real dialog: it records each request and
    // returns the next queued answer. This shows both what an entry point asks for and how it
    // turns the answer into its own result.
    ScriptedTaskDialogProvider dialogs;
    ScopedTaskDialogProvider installed(&dialogs);
    SetTaskDialogButtonCaptions("Okay", "Abort", "Go on");

    dialogs.queuePress(2);
    EXPECT_EQ(TaskQuestion("Title", "Text", {"A", "B", "C"}), 2);
    // Nothing is queued for this call, and the provider then answers as if the dialog had been
    // closed.
    EXPECT_EQ(TaskQuestionTopMost("Title", "Text", {"A", "B"}), -1);

    dialogs.queueChoice(3);
    EXPECT_EQ(TaskChoice("Pick", "Which?", {"a", "b", "c"}, 0), 3);
    // The answer has choice 3 selected but button 2 pressed. A selection counts only together with
    // OK, so the result is -1.
    dialogs.queueAnswer({2, 3, QString()});
    EXPECT_EQ(TaskChoice("Pick", "Which?", {"a", "b", "c"}, 0), -1);

    QString value = "before";
    dialogs.queueInput("after");
    EXPECT_TRUE(TaskInputQuery("Name", "New name:", value));
    EXPECT_EQ(value, "after");
    dialogs.queueCancel();
    // On cancel the caller's variable is left alone and keeps "after" from the call before.
    EXPECT_FALSE(TaskInputQuery("Name", "New name:", value));
    EXPECT_EQ(value, "after");

    TaskMessage("Caption", "Saved.");
    TaskMessageTopMost("Backup failed.");

    const QList<TaskDialogRequest>& requests = dialogs.requests();
    // The requests are stored in call order: two questions, two choices, two inputs, two messages.
    // The indices below depend on that order.
    ASSERT_EQ(requests.size(), 8);
    EXPECT_EQ(requests[0].buttons, QStringList({"A", "B", "C"}));
    EXPECT_FALSE(requests[0].topMost);
    EXPECT_TRUE(requests[1].topMost);
    EXPECT_EQ(requests[2].kind, TaskDialogKind::Choice);
    // Choices use the captions set at the top of the test, while the plain message at index 6
    // keeps a fixed "OK".
    EXPECT_EQ(requests[2].buttons, QStringList({"Okay", "Abort"}));
    // The request holds the value from before the answer, although the variable has since been
    // overwritten.
    EXPECT_EQ(requests[4].value, "before");
    EXPECT_EQ(requests[6].kind, TaskDialogKind::Message);
    EXPECT_EQ(requests[6].buttons, QStringList({"OK"}));
    EXPECT_EQ(requests[6].caption, "Caption");
    EXPECT_TRUE(requests[7].topMost);
}

TEST_F(TaskDialogTest, WithoutADisplayTheDialogAnswersAsClosedWithoutBlocking)
{
    // No task dialog provider is installed here, so the calls take the normal route. The assertion
    // ends the test first on any other platform, where a dialog could wait for a person.
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    EXPECT_EQ(TaskQuestion("Title", "Text", {"Yes", "No"}), -1);
    QString value = "kept";
    EXPECT_FALSE(TaskInputQuery("Name", "New name:", value));
    EXPECT_EQ(value, "kept");
}

TEST_F(TaskDialogTest, LinksOpenWebAndMailDirectlyAndFilesOnlyAfterAQuestion)
{
    QList<QUrl> opened;
    SetTaskDialogLinkOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    TMyTaskDialog dialog(questionRequest({"OK"}));
    dialog.OpenLink(QUrl("https://example.org/a"));
    // The attach parameter is removed and the subject kept, so a link in a text cannot make the
    // mail client attach a local file.
    dialog.OpenLink(QUrl("mailto:someone@example.org?subject=Hi&attach=/home/u/.ssh/id_rsa"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].toString(), "mailto:someone@example.org?subject=Hi");

    // A file link asks first and shows the decoded path, with a blank for %20. After No the list
    // of opened links stays at two; after Yes the same link becomes the third.
    boxes.queueAnswer(IDNO);
    dialog.OpenLink(QUrl("file:///tmp/a%20b.txt"));
    EXPECT_EQ(opened.size(), 2);
    ASSERT_EQ(boxes.messages().size(), 1);
    EXPECT_TRUE(boxes.messages()[0].text.contains("/tmp/a b.txt"));
    boxes.queueAnswer(IDYES);
    dialog.OpenLink(QUrl("file:///tmp/a%20b.txt"));
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2], QUrl::fromLocalFile("/tmp/a b.txt"));

    // Other kinds of link and files on other machines are refused.
    dialog.OpenLink(QUrl("javascript:alert(1)"));
    dialog.OpenLink(QUrl("file://server/share/x.txt"));
    dialog.OpenLink(QUrl("news:comp.lang"));
    // The three refused links each beep and raise no question, so the message count stays at the
    // two from the file link.
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(boxes.messages().size(), 2);
    EXPECT_EQ(boxes.beeps(), 3);
}

TEST_F(TaskDialogTest, TextHeightFitsTheTextAsWrappedInTheShownDisplay)
{
    // Texts that wrap to a few lines and to many (still below the 400-pixel
    // limit): the display is exactly as high as the wrapped text, with no
    // blank band below it and no scroll bar.
    for (const int words : {40, 150}) {
        SCOPED_TRACE(words);
        TMyTaskDialog dialog(questionRequest({"OK"}, QString("word ").repeated(words).trimmed()));
        dialog.show();
        QTextBrowser* display = dialog.TextDisplay();
        // The text wraps at the width of the viewport, so its height is final only once the layout
        // has settled and no scroll bar takes part of the width.
        ASSERT_TRUE(QTest::qWaitFor([&]() { return display->viewport()->width() == display->width(); }));
        QApplication::processEvents();
        // The document height can be a fraction, and rounding it down would cut off the last line
        // or make the text scrollable.
        const int wrappedHeight = int(std::ceil(display->document()->size().height()));
        // These two checks keep the case meaningful: the text must really wrap to several lines
        // and must stay below the height limit, where the exact fit no longer applies.
        ASSERT_GT(wrappedHeight, 2 * display->fontMetrics().lineSpacing());
        ASSERT_LT(wrappedHeight, ScaleToDpi(400));
        EXPECT_EQ(dialog.TextHeight(), wrappedHeight);
        EXPECT_EQ(display->height(), wrappedHeight);
        EXPECT_EQ(display->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(display->verticalScrollBar()->maximum(), 0);
    }
}

TEST_F(TaskDialogTest, EnterPressesTheButtonThatHasTheFocus)
{
    TaskDialogRequest input;
    input.kind = TaskDialogKind::Input;
    input.text = "New name:";
    input.buttons = {ButtonCaptionOK, ButtonCaptionCancel};
    input.value = "old";
    struct Case
    {
        const char* name;
        TaskDialogRequest request;
        int tabs;
        int pressed;
    };
    // The last two values are the number of Tab presses and the expected tag. With no Tab a
    // question starts on its first button, and an input starts in the edit, where Return means OK.
    // Two Tabs in an input reach Cancel, so Return gives 2 although OK is the default button.
    const Case cases[] = {
        {"question, first button", questionRequest({"Yes", "No", "Cancel"}), 0, 1},
        {"question, second button", questionRequest({"Yes", "No", "Cancel"}), 1, 2},
        {"question, Cancel button", questionRequest({"Yes", "No", "Cancel"}), 2, 3},
        {"input, in the edit", input, 0, 1},
        {"input, OK button", input, 1, 1},
        {"input, Cancel button", input, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMyTaskDialog dialog(c.request);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // The focus widget is looked up again for each key, because every Tab moves the focus and
        // the next key must go to the new widget.
        for (int i = 0; i < c.tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.PressedTag(), c.pressed);
    }
}
