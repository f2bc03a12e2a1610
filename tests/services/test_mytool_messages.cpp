// Message boxes and file dialogs go through the replaceable provider: a
// stand-in answers them, the default never blocks without a display, and
// no box is shown under the busy cursor or off the main thread.
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <thread>

#include "mytool.h"
#include "test_printers.h"

// Calls the message box and file dialog functions and checks both the value the caller gets and
// the request that reached the provider. A scripted provider is installed for the length of a
// test; answers, file names and chosen filters are queued first, the dialog function then uses
// them up, and its request is read back from the provider's lists. Where the default provider is
// the subject, nothing is installed and the offscreen platform stands for a missing display. The
// preparing functions are tested on real Qt widgets, whose size, text and child widgets are
// inspected without running a modal loop.
TEST(Messages, StandInAnswersAndRecords)
{
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed(&dialogs);
    // One answer is queued and the first question uses it up. The second question finds the queue
    // empty and gets the fallback, which is IDNO until setDefaultAnswer changes it.
    dialogs.queueAnswer(IDYES);
    EXPECT_EQ(AskYesNo(QStringLiteral("Delete it?")), IDYES);
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("Save?")), IDNO); // the default answer
    dialogs.setDefaultAnswer(IDCANCEL);
    EXPECT_EQ(AskYesNoCancelSysModal(QStringLiteral("Save now?")), IDCANCEL);
    ShowInfoMessageSysModal(QStringLiteral("Saved."));

    // ASSERT stops the test here if a call was not recorded, since the indexes up to 3 below would
    // run past the list.
    ASSERT_EQ(dialogs.messages().size(), 4);
    const MessageRequest& first = dialogs.messages()[0];
    EXPECT_EQ(first.text, "Delete it?");
    EXPECT_EQ(first.buttons, MessageButtons::YesNo);
    EXPECT_EQ(first.icon, MessageIcon::Question);
    EXPECT_FALSE(first.systemModal);
    // The call above passes no title, so the message function has to supply one itself.
    EXPECT_FALSE(first.title.isEmpty());
    EXPECT_EQ(dialogs.messages()[2].buttons, MessageButtons::YesNoCancel);
    EXPECT_TRUE(dialogs.messages()[2].systemModal);
    EXPECT_EQ(dialogs.messages()[3].buttons, MessageButtons::Ok);
    EXPECT_EQ(dialogs.messages()[3].icon, MessageIcon::Information);

    DialogBeep();
    EXPECT_EQ(dialogs.beeps(), 1);
}

// A message ends the busy mode instead of suspending it: code that goes on working after the box
// has to call SetBusyCursor again.
TEST(Messages, BoxSwitchesTheBusyCursorOff)
{
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed(&dialogs);
    SetBusyCursor(1);
    EXPECT_EQ(BusyCursorMode(), 1);
    // The next line dereferences this pointer, so a missing override cursor must end the test
    // here.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetBusyCursor(2);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    ShowInfoMessage(QStringLiteral("Done."));
    EXPECT_EQ(BusyCursorMode(), 0);
    // Qt keeps override cursors on a stack. Null here also shows that going from mode 1 to mode 2
    // left no entry behind; a leftover would come up again as the wait cursor.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); // and it stays off
}

// No scripted provider is installed in this test, so the calls reach the default one.
TEST(Messages, DefaultProviderNeverBlocksWithoutADisplay)
{
    // A precondition, not a result: with a real display the calls below would open modal boxes and
    // wait for a person.
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    EXPECT_FALSE(WidgetDialogProvider::canShowDialogs());
    // The answer without a display is the declining one of the buttons offered: IDNO for Yes/No,
    // IDCANCEL where there is a Cancel. Unattended code is thus never told to go ahead.
    EXPECT_EQ(AskYesNo(QStringLiteral("Really?")), IDNO);
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("Really?")), IDCANCEL);
    ShowInfoMessage(QStringLiteral("Nobody reads this."));
    EXPECT_EQ(SelectFolder(QString(), QStringLiteral("/tmp")), "");
    // The old value makes the clearing visible: a dialog that chooses nothing must empty the
    // output text, not leave it as it was.
    QString chosen = QStringLiteral("stale");
    EXPECT_FALSE(OpenFileDialog(nullptr, QStringLiteral("/tmp"), QStringLiteral("All|*.*"), chosen));
    EXPECT_EQ(chosen, "");
}

TEST(Messages, NoQuestionOffTheMainThread)
{
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed(&dialogs);
    // With IDYES as the scripted fallback, the IDNO expected below can't have come from the
    // provider.
    dialogs.setDefaultAnswer(IDYES);
    int answer = 0;
    // The join comes before answer is read, so the two threads never use the variable at the same
    // time.
    std::thread([&] { answer = AskYesNoSysModal(QStringLiteral("Try again?")); }).join();
    EXPECT_EQ(answer, IDNO);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST(FileDialogs, SaveProposesTheNameWithoutItsExtension)
{
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed(&dialogs);
    dialogs.queueFileName(QStringLiteral("/tmp/out/report.html"));
    QString chosen;
    EXPECT_TRUE(SaveFileDialog(nullptr, QStringLiteral("/tmp/out"), QStringLiteral("report.html"), chosen, true,
                               QStringLiteral("HTML (*.html)|*.html|All files|*.*")));
    EXPECT_EQ(chosen, "/tmp/out/report.html");
    ASSERT_EQ(dialogs.saveRequests().size(), 1);
    SaveFileRequest request = dialogs.saveRequests()[0];
    // The proposed "report.html" is split at its extension: "report" goes into the name field,
    // "html" becomes the default suffix, and the filter containing *.html is preselected.
    EXPECT_EQ(request.proposedName, "report");
    EXPECT_EQ(request.defaultSuffix, "html");
    EXPECT_EQ(request.selectedFilter, "HTML (*.html)");
    EXPECT_EQ(request.nameFilters, (QStringList{"HTML (*.html)", "All files (*)"}));
    EXPECT_TRUE(request.overwritePrompt);

    EXPECT_FALSE(SaveFileDialog(nullptr, QString(), QStringLiteral("report"), chosen, false, QString()));
    EXPECT_EQ(chosen, "");
    // A cancelled dialog is recorded too, hence index 1.
    request = dialogs.saveRequests()[1];
    EXPECT_EQ(request.proposedName, "report");
    EXPECT_EQ(request.defaultSuffix, "");
    EXPECT_FALSE(request.overwritePrompt);
}

// An extension counts as typed when it belongs to one of the dialog's filters, compared without
// case; otherwise the suffix of the chosen filter is appended. "Minutes 12.03.2026" ends in
// "2026", which no filter lists, so it becomes "Minutes 12.03.2026.rtf", while "report.TXT" stays
// as it is.
TEST(FileDialogs, ANameWhoseDotBelongsToItGetsTheExtensionOfTheTypeChosen)
{
    const QStringList filters = ConvertBarFilter(QStringLiteral(
        "HTML (*.htm;*.html)|*.htm;*.html|RTF (*.rtf)|*.rtf|Text (*.txt)|*.txt|All files|*.*"));
    // The converted list keeps the order of the bar text: 0 is HTML, 1 RTF, 2 Text and 3 All
    // files, which has no suffix to give.
    const QString rtf = filters[1];
    struct Case
    {
        const char* confirmed;
        QString filter;
        const char* expected;
    };
    const Case cases[] = {
        {"/n/Minutes 12.03.2026", rtf, "/n/Minutes 12.03.2026.rtf"},
        {"/n/Release 1.2", filters[2], "/n/Release 1.2.txt"},
        {"/n/plain", rtf, "/n/plain.rtf"},
        {"/n/ends with dot.", rtf, "/n/ends with dot.rtf"},
        {"/n/report.rtf", rtf, "/n/report.rtf"},
        // An extension of another of the dialog's types was typed on purpose.
        {"/n/report.TXT", rtf, "/n/report.TXT"},
        {"/n/report.html", rtf, "/n/report.html"},
        // A type without an extension of its own, and no type reported.
        {"/n/Release 1.2", filters[3], "/n/Release 1.2"},
        {"/n/Release 1.2", QString(), "/n/Release 1.2"},
        {"/n.d/.hidden", rtf, "/n.d/.hidden.rtf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompletedSaveName(QString::fromUtf8(c.confirmed), c.filter, filters), c.expected)
            << c.confirmed << " " << c.filter.toStdString();

    // Through the dialog: a file under the completed name is replaced only
    // after asking; No chooses nothing.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file on disk bears the completed name, while the dialog returns the name without ".rtf".
    // A check of the returned name would find no such file, so the question has to come after the
    // completion.
    const QString taken = dir.filePath(QStringLiteral("Minutes 12.03.2026.rtf"));
    QFile file(taken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed(&dialogs);
    const QString bar =
        QStringLiteral("HTML (*.htm;*.html)|*.htm;*.html|RTF (*.rtf)|*.rtf|Text (*.txt)|*.txt");
    QString chosen;
    // A save takes one file name and one filter from the queues, and the overwrite question takes
    // one answer, so the three are queued afresh for the next attempt.
    dialogs.queueFileName(dir.filePath(QStringLiteral("Minutes 12.03.2026")));
    dialogs.queueChosenFilter(rtf);
    dialogs.queueAnswer(IDNO);
    EXPECT_FALSE(SaveFileDialog(nullptr, dir.path(), QStringLiteral("Minutes.htm"), chosen, true, bar));
    EXPECT_EQ(chosen, "");
    ASSERT_EQ(dialogs.messages().size(), 1);
    // The question names the completed path, so the user sees which file would be replaced.
    EXPECT_TRUE(dialogs.messages()[0].text.contains(taken));
    dialogs.queueFileName(dir.filePath(QStringLiteral("Minutes 12.03.2026")));
    dialogs.queueChosenFilter(rtf);
    dialogs.queueAnswer(IDYES);
    EXPECT_TRUE(SaveFileDialog(nullptr, dir.path(), QStringLiteral("Minutes.htm"), chosen, true, bar));
    EXPECT_EQ(chosen, taken);
    // A new name, or no overwrite prompt wanted: no question.
    dialogs.clear();
    dialogs.queueFileName(dir.filePath(QStringLiteral("Minutes 13.03.2026")));
    dialogs.queueChosenFilter(rtf);
    EXPECT_TRUE(SaveFileDialog(nullptr, dir.path(), QStringLiteral("Minutes.htm"), chosen, true, bar));
    EXPECT_EQ(chosen, dir.filePath(QStringLiteral("Minutes 13.03.2026.rtf")));
    // The same existing file again, but with false for the overwrite prompt: its path is returned
    // unasked, and what happens to the file is up to the caller.
    dialogs.queueFileName(dir.filePath(QStringLiteral("Minutes 12.03.2026")));
    dialogs.queueChosenFilter(rtf);
    EXPECT_TRUE(SaveFileDialog(nullptr, dir.path(), QStringLiteral("Minutes.htm"), chosen, false, bar));
    EXPECT_EQ(chosen, taken);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST(FileDialogs, OpenAndFolder)
{
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed(&dialogs);
    dialogs.queueFileName(QStringLiteral("/x/sound.wav"));
    QString chosen;
    EXPECT_TRUE(OpenFileDialog(nullptr, QStringLiteral("/x"), QStringLiteral("WAV (*.wav)|*.wav"), chosen));
    EXPECT_EQ(chosen, "/x/sound.wav");
    ASSERT_EQ(dialogs.openRequests().size(), 1);
    // The label already shows its pattern in parentheses, so the pattern is not added a second
    // time.
    EXPECT_EQ(dialogs.openRequests()[0].nameFilters, QStringList{"WAV (*.wav)"});
    EXPECT_TRUE(dialogs.openRequests()[0].fileMustExist);

    // An empty caption is replaced by "Select folder", and the last argument decides about the
    // button for new folders. The cancelled request is still recorded as index 0.
    EXPECT_EQ(SelectFolder(QString(), QStringLiteral("/x"), false), "");
    EXPECT_EQ(dialogs.folderRequests()[0].caption, "Select folder");
    EXPECT_FALSE(dialogs.folderRequests()[0].newFolderButton);
    // Folder choices come from the same queue as file names.
    dialogs.queueFileName(QStringLiteral("/chosen"));
    EXPECT_EQ(SelectFolder(QStringLiteral("Select a directory"), QString()), "/chosen");
    EXPECT_EQ(dialogs.folderRequests()[1].caption, "Select a directory");
}

// The bar text is read as pairs of label and pattern. The pattern goes in parentheses behind the
// label, semicolons become blanks, and "*.*" becomes "*", because in Qt "*.*" would demand a dot
// in the name.
TEST(FileDialogs, BarFiltersBecomeQtFilters)
{
    EXPECT_EQ(ConvertBarFilter(QStringLiteral("EXE (*.exe)|*.exe|*.*|*.*")),
              (QStringList{"EXE (*.exe)", "*.* (*)"}));
    EXPECT_EQ(ConvertBarFilter(QStringLiteral("Pictures|*.png;*.JPG")), QStringList{"Pictures (*.png *.JPG)"});
    EXPECT_EQ(ConvertBarFilter(QString()), QStringList());
    // A label without a pattern makes no filter, so the list is empty.
    EXPECT_EQ(ConvertBarFilter(QStringLiteral("dangling")), QStringList());
}

// A message listing thousands of files (conversion problems, failed
// exports) keeps its buttons on the screen; the whole list stays at hand in
// the box's details.
TEST(Messages, ALongMessageKeepsItsButtonsOnTheScreen)
{
    QStringList files;
    for (int i = 1; i <= 3000; ++i)
        files << QStringLiteral("/home/me/notes/file %1.txt: the file could not be read").arg(i);
    MessageRequest request;
    request.title = QStringLiteral("QV-Quorvane");
    request.text = QStringLiteral("Error converting notes\n\n") + files.join(QLatin1Char('\n'));
    QMessageBox box;
    WidgetDialogProvider::prepareMessageBox(box, request);
    // Even at 10 pixels a line, 3000 lines would be 30000 high; the limit holds only if the
    // visible text was cut.
    EXPECT_LT(box.sizeHint().height(), 1200);
    EXPECT_EQ(box.detailedText(), request.text);
    EXPECT_TRUE(box.text().startsWith(QStringLiteral("Error converting notes\n\n/home/me/notes/file 1.txt")));
    // An ellipsis on a line of its own tells the reader that the list goes on.
    EXPECT_TRUE(box.text().endsWith(QStringLiteral("\n\u2026")));

    // A text that fits is shown whole and gets no details, as these would add a button to the box.
    request.text = QStringLiteral("Error: Could not save file: /home/me/notes/a.rvf");
    QMessageBox shortBox;
    WidgetDialogProvider::prepareMessageBox(shortBox, request);
    EXPECT_EQ(shortBox.text(), request.text);
    EXPECT_TRUE(shortBox.detailedText().isEmpty());
}

// A name typed without an extension into the save dialog gets the extension
// of the file type chosen there: "Text" chosen in the export dialog of a
// note writes "name.txt", not an HTML page under "name.htm".
TEST(FileDialogs, ANameWithoutExtensionTakesTheChosenFileType)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList filters = ConvertBarFilter(
        QStringLiteral("HTML (*.htm;*.html)|*.htm;*.html|RTF (*.rtf)|*.rtf|Text (*.txt)|*.txt|"
                       "All files|*.*"));
    struct Case
    {
        const char* typed;
        // Index into the filters, and also the number of Down key presses that reach it from the
        // first entry.
        int filter;
        const char* expected;
    };
    // For "All files" the selection passes RTF and Text on its way, yet the result is "note.htm":
    // a type without a suffix brings back the default of the request, not the one of the last type
    // passed. A name with a dot, such as "my.note", is left alone by the dialog itself.
    const Case cases[] = {
        {"note", 0, "note.htm"}, {"note", 2, "note.txt"},     {"note", 1, "note.rtf"},
        {"note", 3, "note.htm"}, {"note.rtf", 2, "note.rtf"}, {"my.note", 2, "my.note"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " / " + filters[c.filter].toStdString());
        SaveFileRequest request;
        request.initialFolder = folder.path();
        request.proposedName = QStringLiteral("note");
        request.defaultSuffix = QStringLiteral("htm");
        request.nameFilters = filters;
        request.selectedFilter = filters.constFirst();
        QFileDialog dialog(nullptr, QString(), folder.path());
        // The combo box and the name field looked up below exist in Qt's own dialog; a native one
        // has no such child widgets.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        WidgetDialogProvider::prepareSaveDialog(dialog, request);
        dialog.show();
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(types && name);
        // The type chosen from the keyboard, as a person does.
        for (int i = 0; i < c.filter; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        ASSERT_EQ(types->currentIndex(), c.filter);
        name->setText(QString::fromUtf8(c.typed));
        // selectedFiles already applies the default suffix, so the dialog needn't be accepted.
        ASSERT_EQ(dialog.selectedFiles().size(), 1);
        EXPECT_EQ(QFileInfo(dialog.selectedFiles().constFirst()).fileName().toStdString(), c.expected);
    }
    EXPECT_EQ(NameFilterSuffix(QStringLiteral("HTML (*.htm *.html)")), "htm");
    EXPECT_EQ(NameFilterSuffix(QStringLiteral("All files (*)")), "");
    // A pattern with a wildcard in its extension can't serve as a suffix, so "*.zip_?" is passed
    // over and "*.zip" gives "zip".
    EXPECT_EQ(NameFilterSuffix(QStringLiteral("Backups (*.zip_? *.zip)")), "zip");
}

// Thirty failures of an export, each a path with its reason, wrap to two or
// three lines each: the box must still fit the screen with its button.
TEST(Messages, AMessageOfLongWrappingLinesKeepsItsButtonsOnTheScreen)
{
    QStringList lines{QStringLiteral("Some notes could not be exported:"), QString()};
    // With the heading and the blank line this makes just 32 lines. A limit that counted line
    // breaks alone could take that for short enough, so the wrapping has to be part of the
    // measure.
    for (int i = 1; i <= 30; ++i)
        lines << QStringLiteral("/home/me/Documents/Notes/Projects/Customer %1/Meeting notes 2026-03-14.rvf: "
                                "No space left on device")
                     .arg(i);
    MessageRequest request;
    request.title = QStringLiteral("QV-Quorvane");
    request.text = lines.join(QLatin1Char('\n'));
    QMessageBox box;
    WidgetDialogProvider::prepareMessageBox(box, request);
    // Shown for real, since the frame and the wrapped layout are settled only then.
    box.show();
    const QRect screen = box.screen()->availableGeometry();
    EXPECT_LE(box.frameGeometry().height(), screen.height());
    EXPECT_EQ(box.detailedText().toStdString(), request.text.toStdString());
    // The cut takes lines from the end: heading, blank line and the first failure stay complete.
    EXPECT_TRUE(box.text().startsWith(lines.mid(0, 3).join(QLatin1Char('\n')))) << box.text().toStdString();
    EXPECT_TRUE(box.text().endsWith(QStringLiteral("\n\u2026")));
    box.hide();
}
