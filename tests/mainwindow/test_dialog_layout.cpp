// What a person sees of the dialogs, in English and in German: each fits
// a 1024 x 768 screen, no button text is cut, no button is blank, no
// text is missing from the language file and every list and field has a
// name a screen reader announces; on every page of the dialog.
// Beside it the tab order of a dialog whose rows were put together late.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include "dlg_BugReport.h"
#include "dlg_ListFont.h"
#include "dlg_PlannerEdit.h"
#include "dlg_PlannerYearly.h"
#include "dlg_PlannerYearlyEdit.h"
#include "dlg_RestoreBakFile.h"
#include "dlg_SelectDate.h"
#include "dlg_SpreadSheetFormat.h"
#include "dlg_SpreadSheetPrintPreview.h"
#include "dlg_about.h"
#include "dlg_adredit.h"
#include "dlg_backup.h"
#include "dlg_backup_engine.h"
#include "dlg_bookmark.h"
#include "dlg_exportAll.h"
#include "dlg_filelist.h"
#include "dlg_insert_link.h"
#include "dlg_language.h"
#include "dlg_newnote.h"
#include "dlg_noteFolderPathEdit.h"
#include "dlg_noteFolderPaths.h"
#include "dlg_noteProp.h"
#include "dlg_options.h"
#include "dlg_password.h"
#include "dlg_reminder.h"
#include "dlg_tbcustomize.h"
#include "dlg_todoedit.h"
#include "dlg_tools.h"
#include "dlg_tools_edit.h"
#include "dlg_uninstall.h"
#include "dlg_wecker.h"
#include "dlg_wecker_edit.h"
#include "main_cleanup.h"
#include "mainwindow_fixture.h"
#include "myspell.h"
#include "mytranstext.h"
#include "uAdr.h"
#include "uAlarm.h"
#include "uTodo.h"

namespace {

// Turns a caption into what is painted. "Save && E&xit" becomes "Save \x01 E&xit", then "Save \x01
// Exit", then "Save & Exit". Measured unchanged, the marks of the shortcut letters would add width
// that the button never shows.
QString withoutAccelerators(QString text)
{
    // The pair has to be parked first: the removal below takes out each ampersand and would lose
    // the literal one as well.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// A list, edit or spin box of the dialog's own that a screen reader
// announces by its name (the parts of combo boxes, spin boxes and calendars
// are Qt's and read with their control).
bool isReaderStop(const QWidget* widget, const QWidget* dialog)
{
    const bool field = qobject_cast<const QAbstractItemView*>(widget) ||
                       qobject_cast<const QLineEdit*>(widget) ||
                       qobject_cast<const QAbstractSpinBox*>(widget) ||
                       qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
    // A field that can never take the focus is not a stop on the reader's way, so it needs no
    // name.
    if (!field || widget->focusPolicy() == Qt::NoFocus)
        return false;
    // Climbs from the parent up to the dialog, which is itself not tested. The line edit inside a
    // spin box or the editor inside a table drops out here, while the outer control is still
    // judged by its own call.
    for (const QWidget* at = widget->parentWidget(); at && at != dialog; at = at->parentWidget())
        if (qobject_cast<const QComboBox*>(at) || qobject_cast<const QAbstractSpinBox*>(at) ||
            at->inherits("QCalendarWidget") || qobject_cast<const QAbstractItemView*>(at))
            return false;
    return true;
}

// The faults a person would see on the page of the dialog that shows now.
QStringList faultsInView(QWidget* dialog)
{
    QStringList faults;
    // findChildren goes through all levels, so widgets deep inside group boxes and pages are met
    // too.
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        // Widgets on a page that is not in front count as hidden and are skipped;
        // faultsOnEveryPage therefore has to turn the pages and ask again.
        if (!widget->isVisibleTo(dialog))
            continue;
        const QString name = widget->objectName().isEmpty()
                                 ? QString::fromLatin1(widget->metaObject()->className())
                                 : widget->objectName();
        // Stays empty for anything but labels and buttons, so the search for missing texts at the
        // end of the loop concerns those two kinds.
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        // Check boxes, radio buttons and tool buttons are covered here as well; the width test
        // below is for push buttons alone.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text();
            // The corner button of a table view is Qt's own and has no text.
            if (text.isEmpty() && button->icon().isNull() && !widget->inherits("QTableCornerButton"))
                faults << name + QStringLiteral(": a blank button");
        }
        if (auto* button = qobject_cast<QPushButton*>(widget); button && !text.isEmpty()) {
            // The caption (and icon) within the button's frame.
            const int frame = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            // A caption of 60 pixels with a frame of 6 and an icon of 16 needs 60 + 6 + 16 + 4 =
            // 86 pixels. A button 80 wide is then reported as "80 of 86 pixels"; one of exactly 86
            // passes.
            int needed = button->fontMetrics().horizontalAdvance(withoutAccelerators(text)) + frame;
            if (!button->icon().isNull())
                needed += button->iconSize().width() + 4;
            if (needed > button->width())
                faults << QStringLiteral("%1: \"%2\" cut (%3 of %4 pixels)")
                              .arg(name, withoutAccelerators(text))
                              .arg(button->width())
                              .arg(needed);
        }
        if (isReaderStop(widget, dialog)) {
            // Qt keeps and owns the interface it returns, so it must not be deleted here. It is
            // null for a widget without accessibility support, which counts as having no name.
            QAccessibleInterface* object = QAccessible::queryAccessibleInterface(widget);
            if (!object || object->text(QAccessible::Name).trimmed().isEmpty())
                faults << name + QStringLiteral(": no name for a screen reader");
        }
        if (text.contains(QStringLiteral("Text not found"), Qt::CaseInsensitive))
            faults << name + QStringLiteral(": a text missing from the language file");
    }
    return faults;
}

// The faults on every page of the shown dialog (each page of each page
// control in turn).
QStringList faultsOnEveryPage(QDialog* dialog)
{
    // The first look takes the dialog as it opened, which is all there is to see when it has no
    // pages.
    QStringList faults = faultsInView(dialog);
    // The frame geometry includes the title bar and borders that the window system adds, as they
    // take up screen space too. Exactly 1024 x 768 still passes.
    const QSize frame = dialog->frameGeometry().size();
    if (frame.width() > 1024 || frame.height() > 768)
        faults << QStringLiteral("%1 x %2 pixels").arg(frame.width()).arg(frame.height());
    // A tab control keeps its pages in a stacked widget of its own, so its tabs are found by this
    // search too.
    for (QStackedWidget* pages : dialog->findChildren<QStackedWidget*>()) {
        if (!pages->isVisibleTo(dialog))
            continue;
        // Remembered so that the next page control is examined with this one back on its opening
        // page.
        const int shown = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            // Lets the layout of the page just turned to settle; without it the button widths
            // could be those from before the page was laid out.
            QCoreApplication::processEvents();
            // The page's name goes in front. A fault outside the pages is therefore listed once
            // plain and once for each page, as these strings differ.
            for (const QString& fault : faultsInView(dialog))
                faults << pages->widget(i)->objectName() + QStringLiteral(": ") + fault;
        }
        pages->setCurrentIndex(shown);
    }
    // Removes equal strings only, such as those of two unnamed buttons of one class that are both
    // blank on the same page.
    faults.removeDuplicates();
    return faults;
}

// Fixture for both tests: a started main window with the organizer icons and language files in its
// program folder. It also holds the lists and the backup host that some dialogs take by address or
// reference, so these outlive each dialog built in a test body.
class DialogLayoutTest : public windowfixture::StartedWindowTest
{
protected:
    TAlarmList alarms;
    TTodoList todos;
    TAdrList contacts;
    // Empty until a test fills it, because it is made from the main window, which is not there yet
    // when the fixture is constructed.
    std::unique_ptr<BackupHost> backupHost;

    // The icons lie beside the program as they do in an installation.
    void writeProgramFiles() override
    {
        StartedWindowTest::writeProgramFiles();
        const QString from = testsupport::resourceDir() + QStringLiteral("/icons/organizer");
        // QFile::copy creates no folders, so the target folder must exist before the loop.
        QDir().mkpath(programDir + QStringLiteral("/icons/organizer"));
        for (const QString& name : QDir(from).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + name,
                                    programDir + QStringLiteral("/icons/organizer/") + name));
    }

    // Switches the running program to a language, so "german" loads german.lng. The assertions
    // leave only this function, so the caller has to check HasFatalFailure afterwards.
    void useLanguage(const QString& language)
    {
        const QString file = language + QStringLiteral(".lng");
        // QFile::copy refuses to overwrite, so a language file that is already in place must not
        // be copied again.
        if (!QFileInfo::exists(programDir + QStringLiteral("/lang/") + file)) {
            ASSERT_TRUE(QFile::copy(testsupport::resourceDir() + QStringLiteral("/lang/") + file,
                                    programDir + QStringLiteral("/lang/") + file));
        }
        // Loaded before the setting is changed: if loading fails, AAA.Language still names the
        // previous file.
        ASSERT_TRUE(ReloadLanguageFile(file));
        AAA.Language = file;
    }

    void TearDown() override
    {
        // The loaded texts do not belong to the fixture. Without this, a test that ended in German
        // would hand German texts to the next one.
        ReloadLanguageFile(QStringLiteral("english.lng"));
        StartedWindowTest::TearDown();
    }
};

} // namespace

TEST_F(DialogLayoutTest, EveryDialogFitsASmallScreenShowsItsTextsWholeAndNamesItsFields)
{
    backupHost = NewMainWindowBackupHost(*form);
    TfrmMain* main = form.get();
    // Parents for the two edit dialogs, which are opened from a list. They are never shown here;
    // the table builds its own copies of both lists for checking.
    TdlgNoteFolderPaths folderList(main);
    TdlgTools toolList(main);
    // Functions instead of finished dialogs: each dialog is built anew for each language, after
    // the texts of that language are loaded.
    const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
        {"options", [&] { return new TdlgOptions(main, main); }},
        {"backup", [&] { return new TdlgBackup(*backupHost, main); }},
        {"note folders", [&] { return new TdlgNoteFolderPaths(main); }},
        {"note folder", [&] { return new TdlgNoteFolderPathEdit(&folderList, true); }},
        {"tools", [&] { return new TdlgTools(main); }},
        {"tool", [&] { return new TdlgToolsEdit(&toolList, true); }},
        {"language", [&] { return new TdlgLanguage(main); }},
        {"toolbars", [&] { return new TdlgTBCustomize(main); }},
        {"list font", [&] { return new TdlgListFont(main); }},
        {"about", [&] { return new TdlgAbout(main); }},
        {"bug report", [&] { return new TdlgBugReport(main); }},
        {"uninstall", [&] { return new TdlgUninstall(main); }},
        {"note name", [&] { return new TdlgNewNote(main); }},
        {"new note", [&] { return new TdlgNoteProp(main); }},
        {"notes by date", [&] { return new TdlgLastModifiedNotes(main); }},
        {"backup copies", [&] { return new TdlgRestoreBakFile(main); }},
        {"date", [&] { return new TdlgSelectDate(main); }},
        {"number format", [&] { return new TdlgSpreadsheetFormat(main); }},
        {"table print preview", [&] { return new TdlgSpreadSheetPrintPreview(main); }},
        {"bookmarks", [&] { return new TdlgBookmark(main); }},
        {"export all", [&] { return new TdlgExportAll(main); }},
        {"link", [&] { return new TdlgInsertLink(main); }},
        {"password", [&] { return new TdlgPassword(main); }},
        {"spelling", [&] { return new TdlgSpellOptions(main); }},
        {"alarm list", [&] { return new TdlgWecker(&alarms, main); }},
        {"alarm", [&] { return new TdlgWeckerBearbeiten(main, &alarms); }},
        {"calendar entry", [&] { return new TdlgPlannerEdit(main); }},
        {"yearly entries", [&] { return new TdlgPlannerYearly(main, nullptr); }},
        {"yearly entry", [&] { return new TdlgPlannerYearlyEdit(main); }},
        {"to-do", [&] { return new TdlgTodoEdit(&todos, main); }},
        {"contact", [&] { return new TdlgAdrEdit(&contacts, main); }},
        {"reminder", [&] { return new TdlgReminder(); }},
    };
    for (const QString& language : {QStringLiteral("english"), QStringLiteral("german")}) {
        useLanguage(language);
        if (HasFatalFailure())
            return;
        for (const auto& [what, create] : dialogs) {
            // The dialog is deleted at the end of each round, before its parent window; Qt then
            // takes it off the parent's list of children, so nothing is deleted twice.
            std::unique_ptr<QDialog> dialog(create());
            dialog->show();
            // Sizes and visibility mean little before the window is really on the screen.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get())) << what;
            // Comparing the joined list with an empty text makes a failure print all the faults at
            // once. As it is an EXPECT, the remaining dialogs are still examined.
            EXPECT_EQ(faultsOnEveryPage(dialog.get()).join(QStringLiteral("; ")).toStdString(), "")
                << language.toStdString() << ", " << what;
            dialog->hide();
        }
    }
}

// The note-folder list adds its top rows after the list's own rows; Tab
// still goes through them from the top.
TEST_F(DialogLayoutTest, TabGoesThroughTheNoteFolderListFromTheTop)
{
    TdlgNoteFolderPaths dialog(form.get());
    dialog.show();
    // Only the active window has a focus widget; without this and the wait below, focusWidget
    // could be null.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), dialog.List);
    // The list stands at both ends: the first entry is the starting point, the last proves that
    // the fifth Tab closes the circle.
    const QList<QWidget*> expected = {dialog.List,  dialog.pbNew,     dialog.pbHelp,
                                      dialog.OKBtn, dialog.dfDefault, dialog.List};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        // The key goes to whichever widget has the focus now, so each press continues from the
        // stop really reached, even after a wrong one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected[i]) << "stop " << i;
    }
}
