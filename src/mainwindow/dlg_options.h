#pragma once
// TdlgOptions: the modal dialog in which the user edits most of the global
// settings record and the expert settings file "tweak.ini".
//
// The values of the controls reach the record only through OK. The font
// buttons (and the font part of "use default") change the record at once,
// so their changes stay when the dialog is cancelled. The main window's
// global hot key is off while the dialog exists.
//
// Pages: general (tray, hot key, start module), notes (a page book with
// side links: general, favourites, styles, date and time, insert texts,
// spreadsheets, diagrams), to-do, calendar, and miscellaneous (a page book:
// reminders, automatic backup, appearance, the "tweak.ini" text).
#include <QDialog>
#include <QKeyCombination>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QToolButton>

#include <array>
#include <functional>

#include "qvcolor.h"
#include "qvfont.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TMyListFont;
class TQVCheckBox;
class TQVEdit;
class TQVPageBook;
class TQVPanel;
class TfrmMain;
class TqvTabsheetLink;

// A button that shows and picks a colour.
class TColorEdit : public QToolButton
{
    Q_OBJECT
public:
    explicit TColorEdit(QWidget* parent = nullptr);
    TColor SelectedColor() const { return FColor; }
    void SetSelectedColor(TColor color);

private:
    void pick();
    TColor FColor = clWhite;
};

// An entry for one key combination (the global hot key): the next key
// pressed with its modifiers; Backspace or Delete alone clear it.
class THotKeyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit THotKeyEdit(QWidget* parent = nullptr);
    // The settings' 16-bit shortcut value; 0 for none.
    quint16 Key() const { return FKey; }
    void SetKey(quint16 key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    quint16 FKey = 0;
};

// A number field that takes a number typed beyond its range as the nearest
// end of the range, as the settings file's reader does; a field left
// without a number keeps its value.
class TRangeSpinEdit : public QSpinBox
{
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
    void fixup(QString& input) const override;
};

// The colours of the "tweak.ini" text: "=" blue, digits green, from ";" to
// the line end grey, section headers "[...]" on a silver background.
class TTweakHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override;
};

// The dialog's font dialog for a note font (name, size, style and colour)
// and its list-font editor; both replaceable (tests). An empty function
// restores the default.
using OptionsFontChooser = std::function<bool(QWidget* owner, TFont& font)>;
void SetOptionsFontChooser(OptionsFontChooser chooser);
using OptionsListFontEditor = std::function<bool(QWidget* owner, TMyListFont& font)>;
void SetOptionsListFontEditor(OptionsListFontEditor editor);

// The item of cmbTimeScale for a TimeScale ("30" when none has its value),
// and the TimeScale of an item text (30 when it holds no digit).
int TimeScaleItemIndex(const QStringList& items, int timeScale);
int TimeScaleOfItem(const QString& text);
// A folder or file typed as "~" or "~/..." in the home folder, as a shell
// reads it; any other text as it stands. Taken as it stands, "~" would be
// a folder of that name wherever the program was started.
QString PathWithHomeFolder(const QString& path);
// The help topic of the page shown: 2100 for the "tweak.ini" page, else
// 2040.
int OptionsHelpTopic(bool miscPageActive, bool tweakPageShown);

class TdlgOptions : public QDialog
{
    Q_OBJECT
public:
    // The main window lends its hot key, its note tree (the favourite lists)
    // and its colours; without one those steps are left out.
    explicit TdlgOptions(TfrmMain* mainForm, QWidget* owner = nullptr);
    ~TdlgOptions() override;

    QWidget* Panel1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* Panel2 = nullptr;
    QPushButton* pbOK = nullptr;
    QPushButton* pbCancel = nullptr;
    QPushButton* pbHelp = nullptr;
    QAction* ActionHelp = nullptr;

    // General
    QWidget* TabSheetGeneral = nullptr;
    QGroupBox* GroupBoxTrayIcon = nullptr;
    QCheckBox* cbTrayAlways = nullptr;
    QCheckBox* cbTrayOnClose = nullptr;
    TQVCheckBox* cbTrayOnMinimize = nullptr;
    QLabel* LabelHotkey = nullptr;
    THotKeyEdit* AppHotKey1 = nullptr;
    QGroupBox* GroupBoxStartWith = nullptr;
    QRadioButton* rbStartModuleNotes = nullptr;
    QRadioButton* rbStartModuleTodo = nullptr;
    QRadioButton* rbStartModulePlanner = nullptr;
    QRadioButton* rbStartModuleAdr = nullptr;
    QRadioButton* rbStartModuleRememberLast = nullptr;

    // Notes
    QWidget* TabSheetNotes = nullptr;
    TQVPanel* PanelNotesHeader = nullptr;
    TQVPageBook* QVPageControl1 = nullptr;
    TqvTabsheetLink* linkNotesGeneral = nullptr;
    TqvTabsheetLink* linkNotesFavorites = nullptr;
    TqvTabsheetLink* linkNotesStyles = nullptr;
    TqvTabsheetLink* linkNotesDateTime = nullptr;
    TqvTabsheetLink* linkNotesInsert = nullptr;
    TqvTabsheetLink* linkSpreadsheet = nullptr;
    TqvTabsheetLink* linkDiagram = nullptr;
    QWidget* tsNotesGeneral = nullptr;
    QCheckBox* cbAutoUrlDetection = nullptr;
    QCheckBox* cbAskBeforeOpeningUrl = nullptr;
    QCheckBox* cbDblClickOpensLink = nullptr;
    QPushButton* pbNoteDefaultFont = nullptr;
    QGroupBox* GroupBoxRuler = nullptr;
    QRadioButton* rbRulerCm = nullptr;
    QRadioButton* rbRulerInch = nullptr;
    QGroupBox* GroupBoxRulerLineBreak = nullptr;
    QRadioButton* rbLineBreakWindow = nullptr;
    QRadioButton* rbLineBreakPrinter = nullptr;
    QCheckBox* cbCloseEncryptedNoteOnMinimize = nullptr;
    QCheckBox* cbReopenLastTabs = nullptr;
    QCheckBox* cbCloseAllNotesOnMinimize = nullptr;
    QCheckBox* cbMessageWhenOpeningLockedNote = nullptr;
    QCheckBox* cbRememberExpandedStatus = nullptr;
    QCheckBox* cbAlwaysOpenNotesInNewTabs = nullptr;
    QWidget* tsNotesFavorites = nullptr;
    std::array<QComboBox*, 3> cmbFavNote{};
    QWidget* tsNotesStyles = nullptr;
    QLabel* LabelStyleName = nullptr;
    std::array<TQVEdit*, 9> dfStyle{};
    std::array<QPushButton*, 9> pbStyle{};
    QWidget* tsNotesDateTimeFormat = nullptr;
    QLabel* LabelDateFormat = nullptr;
    QLineEdit* dfDateFormat = nullptr;
    QLabel* LabelTimeFormat = nullptr;
    QLineEdit* dfTimeFormat = nullptr;
    QLabel* LabelExamples = nullptr;
    QWidget* tsNotesInsert = nullptr;
    std::array<QLineEdit*, 5> dfTextUser{};
    QLabel* Label9 = nullptr;
    QLabel* LabelLineBreak = nullptr;
    QWidget* tsSpreadsheets = nullptr;
    QCheckBox* cbSpreadsheetHighlightCellsWithFormulas = nullptr;
    QWidget* tsNotesDiagram = nullptr;
    QCheckBox* cbDiagramInsertShowNameDialog = nullptr;

    // To-do
    QWidget* TabSheetTodo = nullptr;
    QLabel* LabelDeleteTodoAfterDays = nullptr;
    QSpinBox* dfDeleteTodosAfterDays = nullptr;
    QLabel* LabelDays = nullptr;

    // Calendar
    QWidget* TabSheetPlanner = nullptr;
    QLabel* LabelDeletePlannerTasksAfterDays = nullptr;
    QSpinBox* dfDeletePlannerTasksAfterDays = nullptr;
    QLabel* LabelDays2 = nullptr;
    QLabel* LabelTimeScale = nullptr;
    QComboBox* cmbTimeScale = nullptr;
    QLabel* LabelMinutes = nullptr;

    // Miscellaneous
    QWidget* tsMisc = nullptr;
    TQVPanel* PanelMiscHeader = nullptr;
    TQVPageBook* QVPageControl2 = nullptr;
    TqvTabsheetLink* linkReminder = nullptr;
    TqvTabsheetLink* linkAutoBackup = nullptr;
    TqvTabsheetLink* linkAppearance = nullptr;
    TqvTabsheetLink* linkTweak = nullptr;
    QWidget* tsGeneralReminder = nullptr;
    QGroupBox* GroupBoxReminderSound = nullptr;
    QLineEdit* dfReminderSound = nullptr;
    QPushButton* pbReminderSound = nullptr;
    QGroupBox* GroupBoxSmartAlerts = nullptr;
    QCheckBox* cbShowSmartAlerts = nullptr;
    QLabel* LabelShowEvery = nullptr;
    QSpinBox* dfSmartAlertsMinutes = nullptr;
    QLabel* LabelSmartAlertsMinutes = nullptr;
    QLabel* LabelSmartBackupSound = nullptr;
    QLineEdit* dfSmartBackupSound = nullptr;
    QPushButton* pbSmartBackupSound = nullptr;
    QWidget* tsGeneralAutoBackup = nullptr;
    QGroupBox* GroupBox1AutoBackup = nullptr;
    QCheckBox* cbAutoBackup = nullptr;
    QLineEdit* dfAutoBackupDirectory = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* LabelAutoBackupKeep = nullptr;
    QSpinBox* dfAutoBackupKeep = nullptr;
    QLabel* LabelAutoBackupDays = nullptr;
    QWidget* tsGeneralAppearance = nullptr;
    QLabel* LabelRestartInfo = nullptr;
    QGroupBox* GroupBoxNoteList = nullptr;
    QLabel* LabelBackground = nullptr;
    TColorEdit* rzColorNoteList = nullptr;
    QPushButton* pbFont = nullptr;
    QGroupBox* GroupBoxNote = nullptr;
    QLabel* LabelBackground1 = nullptr;
    TColorEdit* rzColorNote = nullptr;
    QGroupBox* GroupBoxSpreadsheet = nullptr;
    QPushButton* pbFontSpreadsheets = nullptr;
    QGroupBox* GroupBoxLists = nullptr;
    QPushButton* pbFontLists = nullptr;
    QPushButton* pbLookFeelUseDefault = nullptr;
    QWidget* tsGeneralTweak = nullptr;
    QLabel* LabelRestartInfo2 = nullptr;
    QPlainTextEdit* PlusMemoTweak = nullptr;

    void FormCreate();
    void pbOKClick();
    void pbNoteDefaultFontClick();
    // Style 1 to 9 (pbStyle1Click .. pbStyle9Click).
    void pbStyleClick(int number);
    void pbFontClick();
    void pbFontSpreadsheetsClick();
    void pbFontListsClick();
    void pbLookFeelUseDefaultClick();
    void pbReminderSoundClick();
    void pbSmartBackupSoundClick();
    void Button1Click();
    void ActionHelpExecute();
    void FormDestroy();

    // The file of the expert settings in the configuration folder.
    static QString TweakFileName();

protected:
    // A click on the bottom panel opens the help like the help button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createComponents();
    void createGeneralPage();
    void createNotesPage();
    void createTodoAndPlannerPages();
    void createMiscPage();
    void setCaptions();
    void fillFavouriteLists();
    void copySettingsToControls();
    void chooseSound(QLineEdit* edit);

    TfrmMain* FMainForm = nullptr;
    bool FDestroyed = false;
    // "tweak.ini" exists but could not be read: OK then leaves it alone.
    bool FTweakUnreadable = false;
};
