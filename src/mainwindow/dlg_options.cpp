// The options dialog: the settings into the controls, back on OK, the
// buttons that act at once, and the main window's command around it.
#include "dlg_options.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDialog>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <vector>

#include "QVCheckBox.h"
#include "QVEdit.h"
#include "QVHotKey.h"
#include "QVPageBook.h"
#include "dlg_ListFont.h"
#include "main.h"
#include "main2.h"
#include "myHTMLHelp.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "myvt.h"
#include "notetree.h"
#include "qvFormStyler.h"
#include "qvTabsheetLink.h"

namespace {

// Replacements for the two font dialogs, set through the functions below and kept for the life of
// the process. While one is empty, the real dialog is shown. A replacement follows the same
// contract: it changes the font it is given and returns true, or returns false when nothing was
// chosen.
OptionsFontChooser fontChooser;
OptionsListFontEditor listFontEditor;

// Name, size and style from the font dialog, and the colour from a button
// it gets beside OK and Cancel (the system's font dialog has none).
bool chooseFontWithDialog(QWidget* owner, TFont& font)
{
    QFont chosen = font;
    TColorEdit* colour = nullptr;
    const bool ok = ChooseFontInDialog(owner, chosen, QString(), [&](QFontDialog& dialog) {
        // The button goes into the dialog's own button row.
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        // The system's dialog would hold no Qt widgets to find, hence the option above. If the row
        // is missing all the same, the dialog opens without the colour button and the font keeps
        // its colour.
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        if (!buttons)
            return;
        colour = new TColorEdit(&dialog);
        colour->setObjectName(QStringLiteral("pbFontColor"));
        colour->setText(GetText(2255) + QStringLiteral("..."));
        colour->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        colour->SetSelectedColor(font.Color);
        buttons->addButton(colour, QDialogButtonBox::ActionRole);
    });
    // Cancel leaves the caller's font untouched, since the dialog worked on a copy.
    if (!ok)
        return false;
    font = TFont(chosen, colour ? colour->SelectedColor() : font.Color);
    return true;
}

bool chooseFont(QWidget* owner, TFont& font)
{
    return fontChooser ? fontChooser(owner, font) : chooseFontWithDialog(owner, font);
}

bool editListFont(QWidget* owner, TMyListFont& font)
{
    return listFontEditor ? listFontEditor(owner, font) : font.Execute(owner);
}

// The colours that the "use default" button puts into the two colour fields.
constexpr TColor DefaultNotelistColor = clWhite;
constexpr TColor DefaultNoteColor = TColor(0xE1FFFF); // RRGGBB ffffe1

} // namespace

void SetOptionsFontChooser(OptionsFontChooser chooser)
{
    fontChooser = std::move(chooser);
}

void SetOptionsListFontEditor(OptionsListFontEditor editor)
{
    listFontEditor = std::move(editor);
}

int TimeScaleItemIndex(const QStringList& items, int timeScale)
{
    // The whole text has to match, so 5 does not find "15". A scale that is not offered falls back
    // to the entry "30"; if that is missing too, the result is -1, which selects nothing.
    const int index = int(items.indexOf(QString::number(timeScale)));
    return index >= 0 ? index : int(items.indexOf(QStringLiteral("30")));
}

int TimeScaleOfItem(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    // Takes the first run of digits, so "15 min" gives 15; a text without digits gives 30, the
    // same fallback as in TimeScaleItemIndex.
    const QRegularExpressionMatch match = digits.match(text);
    return match.hasMatch() ? match.captured(0).toInt() : 30;
}

QString PathWithHomeFolder(const QString& path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    // Cutting off just the "~" keeps the slash: "~/a.wav" becomes the home folder plus "/a.wav". A
    // form such as "~name/a.wav" passes unchanged.
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

int OptionsHelpTopic(bool miscPageActive, bool tweakPageShown)
{
    // Both conditions are needed because the inner page book keeps its current page while another
    // outer tab is in front.
    return miscPageActive && tweakPageShown ? 2100 : 2040;
}

// ---------------------------------------------------------------------------
// TColorEdit
// ---------------------------------------------------------------------------

TColorEdit::TColorEdit(QWidget* parent) : QToolButton(parent)
{
    // The icon size has to be set before the first SetSelectedColor, which makes its picture in
    // that size.
    setIconSize(QSize(40, 14));
    connect(this, &QToolButton::clicked, this, &TColorEdit::pick);
    SetSelectedColor(clWhite);
}

void TColorEdit::SetSelectedColor(TColor color)
{
    FColor = color;
    QPixmap swatch(iconSize());
    swatch.fill(qvcolor::ToQColor(color));
    QPainter painter(&swatch);
    painter.setPen(Qt::gray);
    // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's width and
    // height. For the 40 x 14 picture a rectangle of 39 x 13 therefore runs along the outermost
    // pixels; the full size would lose its right and bottom edges.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    setIcon(QIcon(swatch));
    setToolTip(qvcolor::ToHexRGB(color));
}

void TColorEdit::pick()
{
    // A cancelled colour dialog returns an invalid colour, and the present one stays.
    const QColor chosen = QColorDialog::getColor(qvcolor::ToQColor(FColor), this);
    if (chosen.isValid())
        SetSelectedColor(qvcolor::FromQColor(chosen));
}

// ---------------------------------------------------------------------------
// THotKeyEdit
// ---------------------------------------------------------------------------

THotKeyEdit::THotKeyEdit(QWidget* parent) : QLineEdit(parent)
{
    // Read-only keeps the line edit from taking typed text; the key presses are turned into a
    // shortcut in keyPressEvent, and only SetKey changes what is shown.
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void THotKeyEdit::SetKey(quint16 key)
{
    // The value is kept even if no Qt key corresponds to it; the field then looks empty, but the
    // stored key is not lost.
    FKey = key;
    const QKeyCombination combination = ShortCutToKeyCombination(key);
    setText(key == 0 || combination.key() == Qt::Key(0)
                ? QString()
                : QKeySequence(combination).toString(QKeySequence::NativeText));
}

// Turns one key press into a shortcut. It waits for a main key, leaves the dialog's own keys
// alone, lets Backspace or Delete clear the field, and adds Alt where neither Ctrl nor Alt is
// held. K gives Alt+K, Shift+K gives Shift+Alt+K, and Ctrl+K stays as it is.
void THotKeyEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    switch (key) {
    // A modifier pressed by itself is only the start of a combination, so the field keeps its
    // value until the main key arrives.
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_unknown:
        return;
    default:
        break;
    }
    // Meta is masked out here, so Meta+K is treated like K alone.
    Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
    const bool withCtrlOrAlt = modifiers & (Qt::ControlModifier | Qt::AltModifier);
    // Enter and Escape alone are the dialog's (OK and Cancel).
    if (!withCtrlOrAlt && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
        // An ignored key event goes on to the parent, which is how the dialog gets to see it.
        // Ctrl+Enter or Alt+Escape do not come here and can be chosen as hot keys.
        event->ignore();
        return;
    }
    // The keypad flag is left out of the test, so the Delete key of the number pad clears as well.
    // With Shift, Ctrl or Alt these two keys count as ordinary main keys.
    if ((modifiers & ~Qt::KeypadModifier) == Qt::NoModifier && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        SetKey(0);
        return;
    }
    // A key alone or with Shift only would be taken from every program on
    // the desktop; as in the system's hot-key entry, it gets Alt.
    if (!withCtrlOrAlt)
        modifiers |= Qt::AltModifier;
    // Zero means that the combination has no shortcut value; the previous key then stays instead
    // of being cleared.
    const TShortCut shortCut = KeyCombinationToShortCut(QKeyCombination(modifiers, Qt::Key(key)));
    if (shortCut != 0)
        SetKey(shortCut);
}

// ---------------------------------------------------------------------------
// TRangeSpinEdit
// ---------------------------------------------------------------------------

void TRangeSpinEdit::fixup(QString& input) const
{
    // Qt calls this when editing ends on a text the validator does not yet accept. The base class
    // first removes group separators, so that the rest can be read as a number.
    QSpinBox::fixup(input);
    // Left as it is, a number below the range (the validator refuses only
    // numbers beyond it) would give way to the value shown before.
    bool ok = false;
    // Read as 64 bits and clamped before the cast to int, so the cast cannot overflow. With a
    // minimum of 5, a typed 2 becomes 5. Text that is no number is left to the base class's
    // handling.
    const qlonglong number = locale().toLongLong(input.trimmed(), &ok);
    if (ok)
        input = textFromValue(int(std::clamp<qlonglong>(number, minimum(), maximum())));
}

// ---------------------------------------------------------------------------
// TTweakHighlighter
// ---------------------------------------------------------------------------

void TTweakHighlighter::highlightBlock(const QString& text)
{
    // Each later setFormat replaces the earlier format of the same characters, so the order is the
    // priority: digits and equals signs first, then the section header, then the comment. In
    // "Key=12 ; old=3" the first "=" is blue and 12 green, while everything from position 7 on is
    // grey.
    QTextCharFormat digit;
    digit.setForeground(Qt::darkGreen);
    QTextCharFormat equals;
    equals.setForeground(Qt::blue);
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isDigit())
            setFormat(i, 1, digit);
        else if (text.at(i) == QLatin1Char('='))
            setFormat(i, 1, equals);
    }
    const int open = int(text.indexOf(QLatin1Char('[')));
    // Only blanks may stand before the bracket, so a "[" inside a value starts no section.
    if (open >= 0 && text.left(open).trimmed().isEmpty()) {
        const int close = int(text.indexOf(QLatin1Char(']'), open));
        QTextCharFormat section;
        section.setBackground(QColor(0xC0, 0xC0, 0xC0));
        // Covers both brackets: in "  [Main] x" they stand at 2 and 7, which gives 6 characters.
        // While the closing bracket is still missing, the whole rest of the line is marked.
        setFormat(open, (close >= 0 ? close + 1 : int(text.size())) - open, section);
    }
    const int comment = int(text.indexOf(QLatin1Char(';')));
    if (comment >= 0) {
        QTextCharFormat grey;
        grey.setForeground(Qt::gray);
        setFormat(comment, int(text.size()) - comment, grey);
    }
}

// ---------------------------------------------------------------------------
// TdlgOptions
// ---------------------------------------------------------------------------

TdlgOptions::TdlgOptions(TfrmMain* mainForm, QWidget* owner) : QDialog(owner), FMainForm(mainForm)
{
    // The widgets have to exist before they can be connected, and FormCreate, called last, fills
    // them.
    createComponents();
    connect(pbOK, &QPushButton::clicked, this, &TdlgOptions::pbOKClick);
    connect(pbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pbHelp, &QPushButton::clicked, this, &TdlgOptions::ActionHelpExecute);
    connect(ActionHelp, &QAction::triggered, this, &TdlgOptions::ActionHelpExecute);
    Panel2->installEventFilter(this);
    connect(pbNoteDefaultFont, &QPushButton::clicked, this, &TdlgOptions::pbNoteDefaultFontClick);
    connect(pbFont, &QPushButton::clicked, this, &TdlgOptions::pbFontClick);
    connect(pbFontSpreadsheets, &QPushButton::clicked, this, &TdlgOptions::pbFontSpreadsheetsClick);
    connect(pbFontLists, &QPushButton::clicked, this, &TdlgOptions::pbFontListsClick);
    connect(pbLookFeelUseDefault, &QPushButton::clicked, this, &TdlgOptions::pbLookFeelUseDefaultClick);
    connect(pbReminderSound, &QPushButton::clicked, this, &TdlgOptions::pbReminderSoundClick);
    connect(pbSmartBackupSound, &QPushButton::clicked, this, &TdlgOptions::pbSmartBackupSoundClick);
    connect(Button1, &QPushButton::clicked, this, &TdlgOptions::Button1Click);
    FormCreate();
}

TdlgOptions::~TdlgOptions()
{
    // Runs after OK and after Cancel alike, so the hot key switched off in FormCreate comes back
    // in both cases.
    FormDestroy();
}

QString TdlgOptions::TweakFileName()
{
    return IncludeTrailingBackslash(AAA.ConfigDir) + QStringLiteral("tweak.ini");
}

// Completes the dialog once its widgets exist. Captions come before the column widths, which are
// measured from them, and the favourite lists are filled before the settings are copied in.
void TdlgOptions::FormCreate()
{
    PrepareForm(this);
    Panel1->layout()->setContentsMargins(ScaleToDpi(5), ScaleToDpi(5), ScaleToDpi(5), ScaleToDpi(5));
    setCaptions();
    // A side column is as wide as its widest link needs, so no caption of
    // the chosen language is cut short.
    QHash<QWidget*, int> columnWidths;
    // Links with the same parent form one column, and the largest need wins: widths of 120 and 150
    // give 150 plus the scaled margin of 6.
    for (TqvTabsheetLink* link : findChildren<TqvTabsheetLink*>()) {
        link->Loaded();
        int& width = columnWidths[link->parentWidget()];
        width = std::max(width, link->NeededWidth() + ScaleToDpi(6));
    }
    // A column whose minimum width already suffices is left alone.
    for (auto column = columnWidths.cbegin(); column != columnWidths.cend(); ++column)
        if (column.key()->minimumWidth() < column.value())
            column.key()->setFixedWidth(column.value());
    QVPageControl1->Loaded();
    QVPageControl2->Loaded();
    (new TqvFormStyler(this))->Loaded();

    // The global hot key rests while the dialog exists.
    if (FMainForm && FMainForm->QVHotKey1)
        FMainForm->QVHotKey1->SetEnabled(false);

    // Adding items to an empty combo box selects the first one and puts it into the edit line.
    // Done after the copying, this would overwrite the stored favourites.
    fillFavouriteLists();
    copySettingsToControls();

    linkReminder->SetActive(true);
    linkNotesGeneral->SetActive(true);
    // This is the starting page; ShowOptions can still switch to another one, because all this
    // happens inside the constructor.
    PageControl1->setCurrentWidget(TabSheetGeneral);

    QString tweak;
    // A missing file is no error: the memo starts empty and OK creates the file. Only a file that
    // exists but cannot be read locks the memo, and pbOKClick then skips the saving.
    if (FileExistsEx(TweakFileName()) && !LoadTextFile(TweakFileName(), tweak)) {
        // An empty memo written back would wipe the file.
        FTweakUnreadable = true;
        PlusMemoTweak->setReadOnly(true);
    }
    PlusMemoTweak->setPlainText(tweak);
}

void TdlgOptions::fillFavouriteLists()
{
    // The notes directly below the root of the note tree, in tree order.
    QStringList names;
    // Without a main window or a note tree the lists stay empty. Folders are passed over and not
    // searched, so notes inside them are not offered.
    if (FMainForm && FMainForm->FRootNode)
        for (const auto& child : FMainForm->FRootNode->Children)
            if (!child->IsFolder())
                names << child->Data.Name;
    for (QComboBox* box : cmbFavNote)
        box->addItems(names);
}

// The counterpart of step 1 and 4 in pbOKClick: a setting added here has to be read back there,
// and with the same sense where a box is inverted.
void TdlgOptions::copySettingsToControls()
{
    // A text field holds 32767 characters unless told otherwise: a longer
    // user text or path would come back cut short with OK.
    std::vector<QLineEdit*> texts = {dfDateFormat, dfTimeFormat, dfReminderSound, dfAutoBackupDirectory,
                                     dfSmartBackupSound};
    texts.insert(texts.end(), dfTextUser.begin(), dfTextUser.end());
    texts.insert(texts.end(), dfStyle.begin(), dfStyle.end());
    for (QComboBox* box : cmbFavNote)
        texts.push_back(box->lineEdit());
    for (QLineEdit* edit : texts)
        if (edit)
            edit->setMaxLength(std::numeric_limits<int>::max());

    dfDateFormat->setText(AAA.DateFormat);
    dfTimeFormat->setText(AAA.TimeFormat);
    const QString userTexts[5] = {AAA.UserdefText1, AAA.UserdefText2, AAA.UserdefText3, AAA.UserdefText4,
                                  AAA.UserdefText5};
    for (int k = 0; k < 5; ++k)
        dfTextUser[k]->setText(userTexts[k]);
    // Sets the text itself, not a list entry, so a favourite that is not among the offered notes
    // is still shown and survives OK.
    cmbFavNote[0]->setEditText(AAA.FavNote1);
    cmbFavNote[1]->setEditText(AAA.FavNote2);
    cmbFavNote[2]->setEditText(AAA.FavNote3);
    for (int k = 0; k < 9; ++k)
        dfStyle[k]->setText(AAA.Styles[k].Name);

    cbTrayAlways->setChecked(AAA.Tray);
    cbTrayOnClose->setChecked(AAA.MinimizeOnClose);
    cbTrayOnMinimize->SetChecked(AAA.TrayOnMinimize);
    cbCloseEncryptedNoteOnMinimize->setChecked(AAA.CloseEncryptedNoteOnMinimize);
    cbCloseAllNotesOnMinimize->setChecked(AAA.CloseAllNotesOnMinimize);
    cbReopenLastTabs->setChecked(AAA.ReopenLastTabs);
    // The box states the opposite of the field.
    cbRememberExpandedStatus->setChecked(!AAA.RememberExpandedStatus);
    cbAskBeforeOpeningUrl->setChecked(AAA.AskBeforeOpeningAnUrl);
    cbAutoUrlDetection->setChecked(AAA.AutoURLDetection);
    cbDblClickOpensLink->setChecked(AAA.DblClickOpensNote);
    cbMessageWhenOpeningLockedNote->setChecked(AAA.MessageOpenLockedNote);
    cbAlwaysOpenNotesInNewTabs->setChecked(AAA.AlwaysOpenNotesInNewTabs);
    cbSpreadsheetHighlightCellsWithFormulas->setChecked(AAA.HighlightCellsWithFormulas);
    cbDiagramInsertShowNameDialog->setChecked(AAA.InsertShowNameDialog);

    // Any value outside 1 to 4 selects "remember last", and OK writes it back as 0.
    switch (AAA.StartWithModule) {
    case 1:
        rbStartModuleNotes->setChecked(true);
        break;
    case 2:
        rbStartModuleTodo->setChecked(true);
        break;
    case 3:
        rbStartModulePlanner->setChecked(true);
        break;
    case 4:
        rbStartModuleAdr->setChecked(true);
        break;
    default:
        rbStartModuleRememberLast->setChecked(true);
        break;
    }
    rbRulerInch->setChecked(AAA.RulerInInch);
    rbRulerCm->setChecked(!AAA.RulerInInch);
    rbLineBreakWindow->setChecked(AAA.LineBreakWindow);
    rbLineBreakPrinter->setChecked(!AAA.LineBreakWindow);

    QStringList scales;
    for (int i = 0; i < cmbTimeScale->count(); ++i)
        scales << cmbTimeScale->itemText(i);
    // A stored scale that the box does not offer shows as "30", and OK then stores 30.
    cmbTimeScale->setCurrentIndex(TimeScaleItemIndex(scales, AAA.TimeScale));

    rzColorNoteList->SetSelectedColor(AAA.NotelistBackgroundColor);
    rzColorNote->SetSelectedColor(AAA.NoteBackgroundColor);

    dfDeleteTodosAfterDays->setValue(AAA.DeleteTodosAfterDays);
    dfDeletePlannerTasksAfterDays->setValue(AAA.DeleteTasksAfterDays);
    dfReminderSound->setText(AAA.ReminderWAV);
    cbAutoBackup->setChecked(AAA.AutoBackupEnabled);
    dfAutoBackupDirectory->setText(AAA.AutoBackupDirectory);
    dfAutoBackupKeep->setValue(AAA.AutoBackupDelAfterDays);
    cbShowSmartAlerts->setChecked(AAA.SmartAlert);
    dfSmartAlertsMinutes->setValue(AAA.SmartAlertMinutes);
    dfSmartBackupSound->setText(AAA.SmartAlertSound);
    AppHotKey1->SetKey(AAA.HotKey);
}

// Copies the controls into AAA and applies what belongs to the hot key, the expert settings and
// the colours. Apart from the expert settings nothing is written to disk here; ShowOptions saves
// the record after the dialog has closed.
void TdlgOptions::pbOKClick()
{
    // 1. The controls into the record.
    AAA.DateFormat = dfDateFormat->text();
    AAA.TimeFormat = dfTimeFormat->text();
    AAA.UserdefText1 = dfTextUser[0]->text();
    AAA.UserdefText2 = dfTextUser[1]->text();
    AAA.UserdefText3 = dfTextUser[2]->text();
    AAA.UserdefText4 = dfTextUser[3]->text();
    AAA.UserdefText5 = dfTextUser[4]->text();
    AAA.FavNote1 = cmbFavNote[0]->currentText();
    AAA.FavNote2 = cmbFavNote[1]->currentText();
    AAA.FavNote3 = cmbFavNote[2]->currentText();
    AAA.Tray = cbTrayAlways->isChecked();
    AAA.MinimizeOnClose = cbTrayOnClose->isChecked();
    AAA.TrayOnMinimize = cbTrayOnMinimize->Checked();
    AAA.CloseEncryptedNoteOnMinimize = cbCloseEncryptedNoteOnMinimize->isChecked();
    AAA.CloseAllNotesOnMinimize = cbCloseAllNotesOnMinimize->isChecked();
    AAA.ReopenLastTabs = cbReopenLastTabs->isChecked();
    AAA.RememberExpandedStatus = !cbRememberExpandedStatus->isChecked();
    AAA.AskBeforeOpeningAnUrl = cbAskBeforeOpeningUrl->isChecked();
    AAA.NotelistBackgroundColor = rzColorNoteList->SelectedColor();
    AAA.NoteBackgroundColor = rzColorNote->SelectedColor();
    AAA.MessageOpenLockedNote = cbMessageWhenOpeningLockedNote->isChecked();
    // Typed paths may begin with "~", which is a shell notation that file functions do not
    // resolve; the record gets the full path. The backup folder and the other sound are treated
    // alike.
    AAA.ReminderWAV = PathWithHomeFolder(dfReminderSound->text());
    AAA.TimeScale = TimeScaleOfItem(cmbTimeScale->currentText());
    AAA.AlwaysOpenNotesInNewTabs = cbAlwaysOpenNotesInNewTabs->isChecked();
    // The last branch also covers the case that no button is checked; 0 leads back to the default
    // branch in copySettingsToControls.
    if (rbStartModuleNotes->isChecked())
        AAA.StartWithModule = 1;
    else if (rbStartModuleTodo->isChecked())
        AAA.StartWithModule = 2;
    else if (rbStartModulePlanner->isChecked())
        AAA.StartWithModule = 3;
    else if (rbStartModuleAdr->isChecked())
        AAA.StartWithModule = 4;
    else
        AAA.StartWithModule = 0;
    AAA.HighlightCellsWithFormulas = cbSpreadsheetHighlightCellsWithFormulas->isChecked();
    AAA.InsertShowNameDialog = cbDiagramInsertShowNameDialog->isChecked();
    for (int k = 0; k < 9; ++k)
        AAA.Styles[k].Name = dfStyle[k]->text();
    AAA.DeleteTodosAfterDays = dfDeleteTodosAfterDays->value();
    AAA.DeleteTasksAfterDays = dfDeletePlannerTasksAfterDays->value();
    AAA.AutoBackupEnabled = cbAutoBackup->isChecked();
    AAA.AutoBackupDirectory = PathWithHomeFolder(dfAutoBackupDirectory->text());
    AAA.AutoBackupDelAfterDays = dfAutoBackupKeep->value();
    AAA.SmartAlert = cbShowSmartAlerts->isChecked();
    AAA.SmartAlertMinutes = dfSmartAlertsMinutes->value();
    AAA.SmartAlertSound = PathWithHomeFolder(dfSmartBackupSound->text());
    AAA.HotKey = AppHotKey1->Key();

    // 2. The new hot key registers when the dialog goes.
    if (FMainForm && FMainForm->QVHotKey1)
        FMainForm->QVHotKey1->SetKey(AAA.HotKey);

    // 3. The expert settings, every time.
    if (!FTweakUnreadable && !SaveTextFile(TweakFileName(), PlusMemoTweak->toPlainText(), false))
        ShowInfoMessage(QStringLiteral("Error: Could not save file: ") + TweakFileName());

    // 4.
    AAA.AutoURLDetection = cbAutoUrlDetection->isChecked();
    AAA.DblClickOpensNote = cbDblClickOpensLink->isChecked();
    AAA.RulerInInch = rbRulerInch->isChecked();
    AAA.LineBreakWindow = rbLineBreakWindow->isChecked();

    // 5. The colours of the note tree and of every open note.
    if (FMainForm) {
        if (FMainForm->vtNotes) {
            // The palette is copied, changed and set again, so its remaining colours stay as they
            // were.
            QPalette palette = FMainForm->vtNotes->palette();
            qvcolor::SetBaseKeepingTextLegible(palette, qvcolor::ToQColor(AAA.NotelistBackgroundColor));
            FMainForm->vtNotes->setPalette(palette);
        }
        FMainForm->ApplyEditorColors();
    }
    accept();
}

void TdlgOptions::pbNoteDefaultFontClick()
{
    // The chooser works on a copy, and a confirmed choice goes into the record at once. Cancel in
    // the options dialog does not take it back; the same holds for the style fonts.
    TFont font = AAA.DefFont;
    if (chooseFont(this, font))
        AAA.DefFont = font;
}

void TdlgOptions::pbStyleClick(int number)
{
    // Styles are numbered from 1 while the array starts at 0: number 9 is Styles[8]. Other numbers
    // are ignored.
    if (number < 1 || number > 9)
        return;
    TFont& style = AAA.Styles[number - 1].Font;
    TFont font = style;
    if (chooseFont(this, font))
        CopyFont(font, style);
}

void TdlgOptions::pbFontClick()
{
    // The chain stops at a missing font or when the editor returns false. After a confirmed edit
    // with "use default" set, the default values replace whatever was entered. The spreadsheet
    // font differs from the other two in passing true to SetDefaults, here and in
    // pbLookFeelUseDefaultClick.
    if (AAA.NotelistFont && editListFont(this, *AAA.NotelistFont) && AAA.NotelistFont->UseDefaultFont)
        AAA.NotelistFont->SetDefaults(false);
}

void TdlgOptions::pbFontSpreadsheetsClick()
{
    if (AAA.SpreadsheetFont && editListFont(this, *AAA.SpreadsheetFont) && AAA.SpreadsheetFont->UseDefaultFont)
        AAA.SpreadsheetFont->SetDefaults(true);
}

void TdlgOptions::pbFontListsClick()
{
    if (AAA.ListsFont && editListFont(this, *AAA.ListsFont) && AAA.ListsFont->UseDefaultFont)
        AAA.ListsFont->SetDefaults(false);
}

void TdlgOptions::pbLookFeelUseDefaultClick()
{
    // The colours reach the record with OK; the fonts are reset at once.
    rzColorNoteList->SetSelectedColor(DefaultNotelistColor);
    rzColorNote->SetSelectedColor(DefaultNoteColor);
    if (AAA.NotelistFont)
        AAA.NotelistFont->SetDefaults(false);
    if (AAA.ListsFont)
        AAA.ListsFont->SetDefaults(false);
    if (AAA.SpreadsheetFont)
        AAA.SpreadsheetFont->SetDefaults(true);
}

// Shared by both sound buttons. The file goes only into the field, so it reaches the record with
// OK; without a choice the field keeps its text.
void TdlgOptions::chooseSound(QLineEdit* edit)
{
    QString fileName;
    if (OpenFileDialog(this, AAA.ProgramDir, QStringLiteral("WAV (*.wav)|*.wav"), fileName, true) &&
        !fileName.isEmpty())
        edit->setText(fileName);
}

void TdlgOptions::pbReminderSoundClick()
{
    chooseSound(dfReminderSound);
}

void TdlgOptions::pbSmartBackupSoundClick()
{
    chooseSound(dfSmartBackupSound);
}

void TdlgOptions::Button1Click()
{
    // The present folder is handed over with the request, and an empty result leaves the field as
    // it is.
    const QString folder =
        SelectFolder(QStringLiteral("Select Auto-Backup folder"), dfAutoBackupDirectory->text(), true);
    if (!folder.isEmpty())
        dfAutoBackupDirectory->setText(folder);
}

void TdlgOptions::ActionHelpExecute()
{
    ShowHelpContext(OptionsHelpTopic(PageControl1->currentWidget() == tsMisc,
                                     QVPageControl2->currentWidget() == tsGeneralTweak));
}

bool TdlgOptions::eventFilter(QObject* watched, QEvent* event)
{
    // The panel acts like a button: the release counts only inside its area, so dragging the
    // pointer off before letting go cancels the click. The event then goes on to the base class
    // and is not swallowed.
    if (watched == Panel2 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        Panel2->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        ActionHelpExecute();
    return QDialog::eventFilter(watched, event);
}

void TdlgOptions::FormDestroy()
{
    // The flag makes a second call harmless, should the method have run before the destructor
    // calls it.
    if (FDestroyed)
        return;
    FDestroyed = true;
    // Registers the (new) hot key.
    if (FMainForm && FMainForm->QVHotKey1)
        FMainForm->QVHotKey1->SetEnabled(true);
}

// ---------------------------------------------------------------------------
// The main window's command
// ---------------------------------------------------------------------------

void TfrmMain::ShowOptions(const QString& page)
{
    {
        // The inner block ends the dialog's life before the settings are saved and applied, so its
        // destructor has already put the hot key back in force.
        TdlgOptions dialog(this, this);
        // The comparison ignores case; any other page name leaves the dialog on the page that
        // FormCreate chose.
        if (page.compare(QLatin1String("styles"), Qt::CaseInsensitive) == 0) {
            dialog.PageControl1->setCurrentWidget(dialog.TabSheetNotes);
            dialog.linkNotesStyles->SetActive(true);
            // The page opens to be typed in: the first style's name.
            dialog.dfStyle[0]->setFocus();
        }
        dialog.exec();
    }
    // Whatever the result: the font buttons changed the record at once.
    SaveSettings();
    // The lines from here on bring the open main window in step with the record: the font of the
    // note list, the menus that show user texts and style names, and the planner's scale.
    if (AAA.NotelistFont)
        VtApplyFont(this, vtNotes, AAA.NotelistFont->FontName, AAA.NotelistFont->FontSize,
                    AAA.NotelistFont->IncreaseRowSize + 16);
    UpdateUserTextMenu();
    UpdateStyleMenus();
    ApplyPlannerTimeScale();
    // The icon appears only if the desktop has a tray. With the setting off it is removed only
    // while the main window is visible; a hidden window keeps its icon, which is then its visible
    // trace on the desktop.
    if (AAA.Tray && IsTrayAvailable())
        showTrayIcon();
    else if (!AAA.Tray && isVisible())
        TrayIcon1->hide();
}

void TfrmMain::mnuOptionGeneralClick()
{
    // Asks for no particular page, so the dialog opens on the general one.
    ShowOptions(QString());
}
