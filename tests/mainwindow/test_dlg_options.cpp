// The options dialog: each kind of control into the record on OK, written to
// "quorvane.ini" and applied; Cancel keeps the fields but not the fonts
// changed at once; the small rules of the pages.
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "QVCheckBox.h"
#include "QVEdit.h"
#include "QVHotKey.h"
#include "QVPageBook.h"
#include "QVPanel.h"
#include "dlg_ListFont.h"
#include "dlg_options.h"
#include "myHTMLHelp.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "myvt.h"
#include "notetree.h"
#include "qvAnsiIniFiles.h"
#include "qvTabsheetLink.h"
#include "test_main_support.h"

using namespace maintest;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

class OptionsTest : public MainWindowTest
{
protected:
    QList<TFont> chosenFonts;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The font dialogs answer from the list (a cancel when it is empty).
        SetOptionsFontChooser([this](QWidget*, TFont& font) {
            if (chosenFonts.isEmpty())
                return false;
            font = chosenFonts.takeFirst();
            return true;
        });
    }
    void TearDown() override
    {
        SetOptionsFontChooser({});
        SetOptionsListFontEditor({});
        SetHelpUrlOpener({});
        SetUIFontSizeOverride(0);
        MainWindowTest::TearDown();
    }

    // Runs the main window's options command; step acts on the open dialog
    // and closes it.
    static void runOptions(TfrmMain& form, const QString& page, const std::function<void(TdlgOptions&)>& step)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TdlgOptions*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ran = true;
            step(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        form.ShowOptions(page);
        EXPECT_TRUE(ran);
    }

    TAnsiIniFile savedSettings() const { return TAnsiIniFile(iniFile()); }
};

} // namespace

TEST_F(OptionsTest, OkTakesEveryKindOfControlIntoTheRecordWritesAndAppliesIt)
{
    auto form = createWindow();
    AAA.TimeScale = 30;
    AAA.RememberExpandedStatus = true;
    AAA.StartWithModule = 2;
    const TShortCut hotKey = scCtrl | scAlt | 0x51; // Ctrl+Alt+Q
    runOptions(*form, QString(), [&](TdlgOptions& dialog) {
        EXPECT_FALSE(form->QVHotKey1->Enabled());
        EXPECT_TRUE(dialog.rbStartModuleTodo->isChecked());
        EXPECT_FALSE(dialog.cbRememberExpandedStatus->isChecked());
        dialog.cbTrayOnMinimize->SetChecked(true);
        dialog.cbRememberExpandedStatus->setChecked(true);
        dialog.rbStartModuleRememberLast->setChecked(true);
        dialog.rbRulerInch->setChecked(true);
        dialog.dfDeleteTodosAfterDays->setValue(77);
        dialog.dfSmartAlertsMinutes->setValue(5); // below its range
        dialog.cmbTimeScale->setCurrentText(QStringLiteral("15"));
        dialog.dfDateFormat->setText(QStringLiteral("dd.mm.yyyy"));
        dialog.dfTextUser[1]->setText(QStringLiteral("second text"));
        dialog.cmbFavNote[0]->setEditText(QStringLiteral("Not in the list"));
        dialog.dfStyle[3]->setText(QStringLiteral("Quote"));
        dialog.rzColorNoteList->SetSelectedColor(TColor(0x00EEDD));
        dialog.AppHotKey1->SetKey(hotKey);
        dialog.PlusMemoTweak->setPlainText(QStringLiteral("[Settings]\nBakFiles=2\n"));
        dialog.pbOK->click();
    });

    EXPECT_TRUE(AAA.TrayOnMinimize);
    EXPECT_FALSE(AAA.RememberExpandedStatus);
    EXPECT_EQ(AAA.StartWithModule, 0);
    EXPECT_TRUE(AAA.RulerInInch);
    EXPECT_EQ(AAA.DeleteTodosAfterDays, 77);
    EXPECT_EQ(AAA.SmartAlertMinutes, 10);
    EXPECT_EQ(AAA.TimeScale, 15);
    EXPECT_EQ(AAA.DateFormat, "dd.mm.yyyy");
    EXPECT_EQ(AAA.UserdefText2, "second text");
    EXPECT_EQ(AAA.FavNote1, "Not in the list");
    EXPECT_EQ(AAA.Styles[3].Name, "Quote");
    EXPECT_EQ(AAA.NotelistBackgroundColor, TColor(0x00EEDD));
    EXPECT_EQ(AAA.HotKey, hotKey);

    // Written to the settings file ...
    const TAnsiIniFile ini = savedSettings();
    EXPECT_EQ(ini.ReadInteger("TODO", "DeleteTodosAfterDays", 0), 77);
    EXPECT_EQ(ini.ReadInteger("Planner", "TimeScale", 0), 15);
    EXPECT_EQ(ini.ReadInteger("General", "StartWithModule", -1), 0);
    EXPECT_EQ(ini.ReadInteger("General", "HotKey", 0), hotKey);
    EXPECT_EQ(ini.ReadString("Styles", "Name4", QString()), "Quote");
    EXPECT_EQ(readBytes(configDir() + "/tweak.ini"), QByteArray("[Settings]\nBakFiles=2\n"));
    // ... and applied: the hot key is back on with its new key, the tree
    // has its colour, the user-text item its caption.
    EXPECT_TRUE(form->QVHotKey1->Enabled());
    EXPECT_EQ(form->QVHotKey1->Key(), hotKey);
    EXPECT_EQ(form->vtNotes->palette().color(QPalette::Base), qvcolor::ToQColor(TColor(0x00EEDD)));
    EXPECT_EQ(form->findChild<QAction*>("mnuTextUserDef2")->text(), "&2: second text\tCtrl+2");
}

TEST_F(OptionsTest, OkKeepsTextsLongerThanATextFieldHoldsByDefault)
{
    // A text field keeps 32767 characters unless told otherwise; OK then cut
    // every longer setting short, though nobody had touched it.
    auto form = createWindow();
    const QString longText = QString(40000, QLatin1Char('x')) + QStringLiteral("end");
    const QString longPath =
        QStringLiteral("/") + QString(40000, QLatin1Char('d')) + QStringLiteral("/sound.wav");
    AAA.UserdefText3 = longText;
    AAA.DateFormat = longText;
    AAA.FavNote2 = longText;
    AAA.Styles[5].Name = longText;
    AAA.ReminderWAV = longPath;
    AAA.SmartAlertSound = longPath;
    AAA.AutoBackupDirectory = longPath;
    runOptions(*form, QString(), [&](TdlgOptions& dialog) { dialog.pbOK->click(); });
    EXPECT_EQ(AAA.UserdefText3, longText);
    EXPECT_EQ(AAA.DateFormat, longText);
    EXPECT_EQ(AAA.FavNote2, longText);
    EXPECT_EQ(AAA.Styles[5].Name, longText);
    EXPECT_EQ(AAA.ReminderWAV, longPath);
    EXPECT_EQ(AAA.SmartAlertSound, longPath);
    EXPECT_EQ(AAA.AutoBackupDirectory, longPath);
    EXPECT_EQ(savedSettings().ReadString("General", "UserdefText3", QString()), "[" + longText + "]");
}

TEST_F(OptionsTest, AFolderOrSoundTypedFromTheHomeFolderIsTakenThere)
{
    // Typed "~/Backups", the automatic backups went into a folder named "~"
    // wherever the program had been started, and the sounds never played.
    const QByteArray oldHome = qgetenv("HOME");
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
    const QString home = root.path() + "/home";
    qputenv("HOME", home.toUtf8());
    auto form = createWindow();
    runOptions(*form, QString(), [&](TdlgOptions& dialog) {
        dialog.dfAutoBackupDirectory->setText(QStringLiteral("~/Backups/quorvane"));
        dialog.dfReminderSound->setText(QStringLiteral("~/sounds/bell.wav"));
        dialog.dfSmartBackupSound->setText(QStringLiteral("~"));
        dialog.pbOK->click();
    });
    EXPECT_EQ(AAA.AutoBackupDirectory, home + "/Backups/quorvane");
    EXPECT_EQ(AAA.ReminderWAV, home + "/sounds/bell.wav");
    EXPECT_EQ(AAA.SmartAlertSound, home);

    for (const QString& typed : {QStringLiteral("~other/backups"), QStringLiteral("/srv/~/backups"),
                                 QStringLiteral("backups~"), QString()})
        EXPECT_EQ(PathWithHomeFolder(typed), typed);
}

// The hot-key entry takes combinations; a key alone or with Shift only gets
// Alt, so no plain key is taken from every program; Enter and Escape alone
// go to the dialog.
TEST(HotKeyEntry, TakesCombinationsAndLeavesEnterAndEscapeToTheDialog)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new THotKeyEdit(&dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(edit);
    layout->addWidget(ok);

    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        TShortCut expected;
    } cases[] = {
        {Qt::Key_N, Qt::ControlModifier | Qt::AltModifier, TShortCut(scCtrl | scAlt | 'N')},
        {Qt::Key_F5, Qt::ControlModifier, TShortCut(scCtrl | 0x74)},
        {Qt::Key_N, Qt::NoModifier, TShortCut(scAlt | 'N')},
        {Qt::Key_F12, Qt::NoModifier, TShortCut(scAlt | 0x7B)},
        {Qt::Key_Space, Qt::ShiftModifier, TShortCut(scShift | scAlt | 0x20)},
        {Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier, TShortCut(scCtrl | scAlt | 0x0D)},
    };
    for (const auto& c : cases) {
        edit->SetKey(0);
        QTest::keyClick(edit, c.key, c.modifiers);
        EXPECT_EQ(edit->Key(), c.expected)
            << QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString();
    }
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->Key(), 0);

    edit->SetKey(scCtrl | scAlt | 'Q');
    dialog.show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(edit->Key(), TShortCut(scCtrl | scAlt | 'Q'));
}

TEST_F(OptionsTest, CancelKeepsTheFieldsButTheFontsChangedAtOnceAreSaved)
{
    auto form = createWindow();
    const bool tray = AAA.Tray;
    TFont chosen(QFont(QStringLiteral("Courier New"), 17), clRed);
    chosen.setBold(true);
    chosenFonts = {chosen};
    runOptions(*form, QString(), [&](TdlgOptions& dialog) {
        dialog.cbTrayAlways->setChecked(!tray);
        dialog.pbStyle[2]->click();
        dialog.pbCancel->click();
    });
    EXPECT_EQ(AAA.Tray, tray);
    EXPECT_EQ(AAA.Styles[2].Font.family(), "Courier New");
    EXPECT_EQ(AAA.Styles[2].Font.pointSize(), 17);
    EXPECT_EQ(AAA.Styles[2].Font.Color, clRed);
    const TAnsiIniFile ini = savedSettings();
    EXPECT_TRUE(ini.ReadString("Styles", "Font3", QString()).startsWith("Courier New\t17\t1"));
    EXPECT_TRUE(form->QVHotKey1->Enabled());

    // A cancelled font dialog changes nothing; "use default" resets the list
    // fonts at once but the colours only with OK.
    AAA.NotelistFont->UseDefaultFont = false;
    AAA.NotelistFont->FontName = QStringLiteral("Serif");
    const TColor noteColour = AAA.NoteBackgroundColor;
    runOptions(*form, QString(), [&](TdlgOptions& dialog) {
        dialog.pbNoteDefaultFont->click();
        dialog.pbLookFeelUseDefault->click();
        EXPECT_EQ(dialog.rzColorNote->SelectedColor(), TColor(0xE1FFFF));
    });
    EXPECT_TRUE(AAA.NotelistFont->UseDefaultFont);
    EXPECT_EQ(AAA.NoteBackgroundColor, noteColour);
}

// Numbers typed from the keyboard: one below the range is taken as its
// lower end (the validator lets it through, as more digits could follow),
// one beyond it cannot be typed, and a field emptied keeps its value.
TEST_F(OptionsTest, NumbersTypedBeyondTheRangeOfAFieldTakeItsNearestEnd)
{
    auto form = createWindow();
    AAA.SmartAlertMinutes = 60;
    AAA.AutoBackupDelAfterDays = 7;
    AAA.DeleteTodosAfterDays = 30;
    AAA.DeleteTasksAfterDays = 365;
    runOptions(*form, QString(), [&](TdlgOptions& dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        const struct
        {
            QWidget* page;
            QSpinBox* field;
            const char* typed;
            int shown;
        } cases[] = {
            {dialog.tsMisc, dialog.dfSmartAlertsMinutes, "5", 10},
            {dialog.tsMisc, dialog.dfAutoBackupKeep, "045", 4},
            {dialog.TabSheetTodo, dialog.dfDeleteTodosAfterDays, "", 30},
            {dialog.TabSheetPlanner, dialog.dfDeletePlannerTasksAfterDays, "0", 1},
        };
        for (const auto& c : cases) {
            dialog.PageControl1->setCurrentWidget(c.page);
            if (c.page == dialog.tsMisc)
                (c.field == dialog.dfAutoBackupKeep ? dialog.linkAutoBackup : dialog.linkReminder)
                    ->SetActive(true);
            c.field->setFocus(Qt::TabFocusReason);
            QTest::keyClick(c.field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(c.field, Qt::Key_Delete);
            QTest::keyClicks(c.field, QLatin1String(c.typed));
            // Leaving the field shows what it holds.
            QTest::keyClick(c.field, Qt::Key_Tab);
            EXPECT_EQ(c.field->value(), c.shown) << c.field->objectName().toStdString() << " " << c.typed;
            EXPECT_EQ(c.field->text().toStdString(), std::to_string(c.shown));
        }
        // Enter in a field takes its number and closes with OK.
        dialog.PageControl1->setCurrentWidget(dialog.tsMisc);
        dialog.linkReminder->SetActive(true);
        dialog.dfSmartAlertsMinutes->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dialog.dfSmartAlertsMinutes, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog.dfSmartAlertsMinutes, QStringLiteral("7"));
        QTest::keyClick(dialog.dfSmartAlertsMinutes, Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(AAA.SmartAlertMinutes, 10);
    EXPECT_EQ(AAA.AutoBackupDelAfterDays, 4);
    EXPECT_EQ(AAA.DeleteTodosAfterDays, 30);
    EXPECT_EQ(AAA.DeleteTasksAfterDays, 1);
    EXPECT_EQ(savedSettings().ReadInteger("General", "SmartAlertMinutes", 0), 10);
}

// The font dialog of a style whose family this system lacks (the built-in
// styles name "Verdana" and "Courier New") opens in the style's own bold
// and italic; where only the size changes, the style keeps its family and
// style; another family chosen is taken.
TEST_F(OptionsTest, AStyleFontOfAFamilyThisSystemLacksKeepsItsFamilyAndStyleWhenOnlyTheSizeChanges)
{
    auto form = createWindow();
    SetOptionsFontChooser({});
    TFont missing(QFont(QStringLiteral("Quorvane Missing Mono"), 10), clRed);
    missing.setBold(true);
    missing.setItalic(true);
    missing.setUnderline(true);
    AAA.Styles[0].Font = TFont(QFont(QStringLiteral("Quorvane Missing Sans"), 10));
    AAA.Styles[1].Font = missing;
    AAA.Styles[2].Font = missing;
    QString other;
    runOptions(*form, QStringLiteral("styles"), [&](TdlgOptions& dialog) {
        for (int style : {0, 1, 2}) {
            QTimer::singleShot(0, [&, style] {
                auto* fonts = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(fonts, nullptr);
                QFont font = fonts->currentFont();
                EXPECT_EQ(font.bold(), style > 0);
                EXPECT_EQ(font.italic(), style > 0);
                if (style == 2) {
                    for (const QString& family : QFontDatabase::families())
                        if (other.isEmpty() && family != font.family())
                            other = family;
                    font.setFamily(other);
                }
                font.setPointSize(14);
                fonts->setCurrentFont(font);
                fonts->accept();
            });
            dialog.pbStyle[style]->click();
        }
        dialog.pbOK->click();
    });
    const TFont& plain = AAA.Styles[0].Font;
    EXPECT_EQ(plain.family().toStdString(), "Quorvane Missing Sans");
    EXPECT_FALSE(plain.bold());
    EXPECT_FALSE(plain.italic());
    const TFont& kept = AAA.Styles[1].Font;
    EXPECT_EQ(kept.family().toStdString(), "Quorvane Missing Mono");
    EXPECT_EQ(kept.pointSize(), 14);
    EXPECT_TRUE(kept.bold());
    EXPECT_TRUE(kept.italic());
    EXPECT_TRUE(kept.underline());
    EXPECT_EQ(kept.Color, clRed);
    EXPECT_TRUE(savedSettings()
                    .ReadString("Styles", "Font2", QString())
                    .startsWith("Quorvane Missing Mono\t14\t111"));
    ASSERT_FALSE(other.isEmpty());
    EXPECT_EQ(AAA.Styles[2].Font.family(), other);
}

// The colour of a style and of the default note font is chosen in their
// font dialog, beside OK and Cancel, and taken with its OK only.
TEST_F(OptionsTest, TheFontDialogOfAStyleChoosesItsColourToo)
{
    auto form = createWindow();
    SetOptionsFontChooser({});
    const TColor before = AAA.Styles[0].Font.Color;
    const TColor chosen = qvcolor::FromQColor(QColor(0x33, 0x66, 0x99));
    // In the font dialog: the colour button picks the colour, then OK or
    // Cancel closes the dialog.
    auto pickColourAnd = [&](bool accept) {
        QTimer::singleShot(0, [&, accept] {
            auto* fonts = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(fonts, nullptr);
            auto* button = fonts->findChild<TColorEdit*>("pbFontColor");
            if (!button) {
                fonts->reject();
                FAIL() << "the font dialog has no colour button";
            }
            EXPECT_EQ(button->text(), "Text colour...");
            EXPECT_EQ(button->SelectedColor(), before);
            QTimer::singleShot(0, [&] {
                auto* colours = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(colours, nullptr);
                colours->setCurrentColor(qvcolor::ToQColor(chosen));
                colours->accept();
            });
            button->click();
            EXPECT_EQ(button->SelectedColor(), chosen);
            if (accept)
                fonts->accept();
            else
                fonts->reject();
        });
    };
    runOptions(*form, QStringLiteral("styles"), [&](TdlgOptions& dialog) {
        pickColourAnd(false);
        dialog.pbStyle[0]->click();
        EXPECT_EQ(AAA.Styles[0].Font.Color, before);
        pickColourAnd(true);
        dialog.pbStyle[0]->click();
        EXPECT_EQ(AAA.Styles[0].Font.Color, chosen);
        AAA.DefFont.Color = before;
        pickColourAnd(true);
        dialog.pbNoteDefaultFont->click();
    });
    EXPECT_EQ(AAA.DefFont.Color, chosen);
    EXPECT_TRUE(savedSettings().ReadString("Styles", "Font1", QString()).endsWith("\t336699"));
}

// The note tree's rows are as high after the options dialog as at the
// start: a small list font with a row increase gives the least height.
TEST_F(OptionsTest, TheNoteTreeRowsKeepTheirHeightWhenTheDialogCloses)
{
    ASSERT_TRUE(writeBytes(iniFile(),
                           "[Notelist]\r\nUseDefaultFont=0\r\nFontName=DejaVu Sans\r\nFontSize=6\r\n"
                           "IncreaseRowSize=12\r\n"));
    auto form = createWindow();
    const int atStart = VtNodeHeight(form->vtNotes);
    EXPECT_EQ(atStart, ScaleToDpi(16 + 12));
    runOptions(*form, QString(), [](TdlgOptions& dialog) { dialog.pbCancel->click(); });
    EXPECT_EQ(VtNodeHeight(form->vtNotes), atStart);
}

TEST_F(OptionsTest, PagesShowTheRecordByTheirRules)
{
    ASSERT_TRUE(QDir().mkpath(notesDir() + "/Sub"));
    ASSERT_TRUE(writeBytes(notesDir() + "/Top note.rvf", ""));
    ASSERT_TRUE(writeBytes(notesDir() + "/Sub/Deep note.rvf", ""));
    auto form = createWindow();
    AAA.TimeScale = 45;
    AAA.StartWithModule = 4;
    SetOptionsListFontEditor([](QWidget*, TMyListFont& font) {
        font.UseDefaultFont = true;
        font.FontName = QStringLiteral("Changed");
        return true;
    });
    QList<int> topics;
    SetHelpUrlOpener([&topics](const QUrl& url) {
        topics << url.fragment().remove(QRegularExpression("\\D")).toInt();
        return true;
    });

    runOptions(*form, QStringLiteral("styles"), [&](TdlgOptions& dialog) {
        EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheetNotes);
        EXPECT_EQ(dialog.QVPageControl1->currentWidget(), dialog.tsNotesStyles);
        EXPECT_TRUE(dialog.linkNotesStyles->Active());
        EXPECT_FALSE(dialog.linkNotesGeneral->Active());
        // The styles page opens to be typed in.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(QApplication::focusWidget(), dialog.dfStyle[0]);
        EXPECT_EQ(dialog.cmbTimeScale->currentText(), "30");
        EXPECT_TRUE(dialog.rbStartModuleAdr->isChecked());
        // Top-level notes only.
        QStringList favourites;
        for (int i = 0; i < dialog.cmbFavNote[0]->count(); ++i)
            favourites << dialog.cmbFavNote[0]->itemText(i);
        EXPECT_TRUE(favourites.contains("Top note"));
        EXPECT_FALSE(favourites.contains("Deep note"));
        EXPECT_FALSE(favourites.contains("Sub"));

        // The list font editor's "use default" brings back the defaults.
        dialog.pbFontLists->click();
        EXPECT_NE(AAA.ListsFont->FontName, "Changed");

        dialog.ActionHelpExecute();
        dialog.PageControl1->setCurrentWidget(dialog.tsMisc);
        dialog.linkTweak->SetActive(true);
        dialog.ActionHelpExecute();
        // The bottom panel takes a click like the help button.
        QTest::mouseClick(dialog.Panel2, Qt::LeftButton);
        dialog.pbOK->click();
    });
    EXPECT_EQ(AAA.TimeScale, 30);
    EXPECT_EQ(AAA.StartWithModule, 4);
    EXPECT_EQ(topics, QList<int>({2040, 2100, 2100}));
    // OK writes "tweak.ini" even when it was absent and the text is empty.
    EXPECT_TRUE(QFileInfo::exists(configDir() + "/tweak.ini"));

    EXPECT_EQ(TimeScaleOfItem("60"), 60);
    EXPECT_EQ(TimeScaleOfItem("none"), 30);
    EXPECT_EQ(TimeScaleItemIndex({"5", "10", "15", "30", "60"}, 10), 1);
}

// Without the mouse: Tab goes from the page's tab to the links of its side
// bar, then into the page shown; the arrow keys choose another page.
TEST_F(OptionsTest, TheSideBarPagesAreChosenWithTheKeyboard)
{
    auto form = createWindow();
    runOptions(*form, QString(), [&](TdlgOptions& dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        struct Case
        {
            QWidget* tab;
            TqvTabsheetLink* first;
            TqvTabsheetLink* second;
            TQVPageBook* book;
            QWidget* secondPage;
        };
        const Case cases[] = {
            {dialog.TabSheetNotes, dialog.linkNotesGeneral, dialog.linkNotesFavorites, dialog.QVPageControl1,
             dialog.tsNotesFavorites},
            {dialog.tsMisc, dialog.linkReminder, dialog.linkAutoBackup, dialog.QVPageControl2,
             dialog.tsGeneralAutoBackup},
        };
        for (const Case& c : cases) {
            dialog.PageControl1->setCurrentWidget(c.tab);
            dialog.PageControl1->tabBar()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), c.first) << c.tab->objectName().toStdString();
            QTest::keyClick(c.first, Qt::Key_Down);
            EXPECT_EQ(QApplication::focusWidget(), c.second);
            EXPECT_TRUE(c.second->Active());
            EXPECT_EQ(c.book->currentWidget(), c.secondPage);
            // Past the last link Tab enters the page shown.
            QWidget* focus = c.second;
            for (int links = 0; links < 10 && qobject_cast<TqvTabsheetLink*>(focus); ++links) {
                QTest::keyClick(focus, Qt::Key_Tab);
                focus = QApplication::focusWidget();
            }
            ASSERT_NE(focus, nullptr);
            EXPECT_TRUE(c.book->isAncestorOf(focus) || focus == c.book) << focus->objectName().toStdString();
        }
    });
}

// Ctrl+Tab steps the dialog's tabs from any field, also from a drop-down
// list, which took the key as a letter to look for and did nothing; on a
// side-bar page the page book passes it on to the same tabs.
TEST_F(OptionsTest, CtrlTabStepsTheTabsFromADropDownList)
{
    auto form = createWindow();
    runOptions(*form, QString(), [&](TdlgOptions& dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTabWidget* tabs = dialog.PageControl1;
        struct Case
        {
            QWidget* tab;
            QWidget* field;
        } cases[] = {
            {dialog.TabSheetPlanner, dialog.cmbTimeScale},
            {dialog.TabSheetNotes, dialog.cmbFavNote[0]},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field->objectName().toStdString());
            tabs->setCurrentWidget(c.tab);
            if (c.tab == dialog.TabSheetNotes)
                dialog.linkNotesFavorites->SetActive(true);
            const int tab = tabs->currentIndex();
            const auto* list = qobject_cast<QComboBox*>(c.field);
            const int choice = list->currentIndex();
            c.field->setFocus();
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus == c.field || c.field->isAncestorOf(focus));
            QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(tabs->currentIndex(), (tab + 1) % tabs->count());
            tabs->setCurrentIndex(tab);
            c.field->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                            Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(tabs->currentIndex(), (tab + tabs->count() - 1) % tabs->count());
            EXPECT_EQ(list->currentIndex(), choice);
        }
    });
}

// The longer German captions of the side-bar links are shown whole: each
// side bar is as wide as its widest link needs.
TEST_F(OptionsTest, TheSideBarLinksShowTheirWholeCaptionsInGerman)
{
    ASSERT_TRUE(
        QFile::copy(testsupport::resourceDir() + "/lang/german.lng", programDir + "/lang/german.lng"));
    auto form = createWindow();
    ASSERT_TRUE(ReloadLanguageFile("german.lng"));
    runOptions(*form, QString(), [&](TdlgOptions& dialog) {
        const QList<TqvTabsheetLink*> links = dialog.findChildren<TqvTabsheetLink*>();
        ASSERT_EQ(links.size(), 11);
        for (TqvTabsheetLink* link : links) {
            EXPECT_LE(link->NeededWidth(), link->parentWidget()->minimumWidth())
                << link->text().toStdString();
            // The dialog still fits a small screen.
            EXPECT_LE(dialog.frameGeometry().width(), 1024);
        }
    });
    ASSERT_TRUE(ReloadLanguageFile("english.lng"));
}

// A desktop with a large font: the links of the side bars stand one below
// the other without running into each other, and the header above each
// page is as high as its caption.
TEST_F(OptionsTest, AtALargeFontTheSideBarLinksAndHeadersShowTheirCaptionsWhole)
{
    SetUIFontSizeOverride(20);
    auto form = createWindow();
    runOptions(*form, QString(), [&](TdlgOptions& dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (QWidget* tab : {dialog.TabSheetNotes, dialog.tsMisc}) {
            dialog.PageControl1->setCurrentWidget(tab);
            QCoreApplication::processEvents();
            QList<TqvTabsheetLink*> links = tab->findChildren<TqvTabsheetLink*>();
            ASSERT_GE(links.size(), 2);
            std::sort(links.begin(), links.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
            for (qsizetype i = 0; i < links.size(); ++i) {
                const std::string caption = links[i]->text().toStdString();
                EXPECT_GE(links[i]->height(), links[i]->fontMetrics().height()) << caption;
                if (i > 0) {
                    EXPECT_GT(links[i]->y(), links[i - 1]->geometry().bottom()) << caption;
                }
            }
            for (TQVPanel* header : tab->findChildren<TQVPanel*>()) {
                if (header->MyTheme() == ptHeader) {
                    EXPECT_GE(header->height(), header->HeaderTextBandHeight())
                        << header->MyHeaderCaption().toStdString();
                }
            }
        }
    });
}
