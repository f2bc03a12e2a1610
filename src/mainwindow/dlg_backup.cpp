/*
 * Runs backup and restore as a wizard of four stacked pages: the choice, the backup options, the
 * restore options and the progress. One Next button drives it: pbNextClick looks at the current
 * page and the radio buttons and either turns the page or starts backupStep or restoreStep. Both
 * hand the work to the engine functions with callbacks that write to the progress page, and
 * FWorking blocks closing and further clicks meanwhile, since events are still handled during the
 * work. The unattended backup uses the same dialog, but starts itself on the first show and closes
 * itself at the end.
 */
#include "dlg_backup.h"

#include "dlg_backup_engine.h"
#include "myHTMLHelp.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytool_start.h"
#include "mytranstext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Progress text and questions are built with this line break; setProgressLines converts it for the
// label.
const QString LB = QStringLiteral("\r\n");
const QString kZipFilter = QStringLiteral("ZIP (*.zip)|*.zip");
constexpr int kHelpContext = 2000;
constexpr int kSkippedShown = 10;

// Returns the widget in its own type, so that creating, naming and assigning fit into one
// statement.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Keeps the closing slash: "/data/b.zip" gives "/data/". A bare file name gives an empty string,
// which FormCreate treats as no backup folder.
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// The question before a restore goes on without the entries it must leave
// out.
bool confirmSkippedEntries(const QStringList& skipped)
{
    // Of 12 skipped entries the first 10 are listed, followed by a line "...", so the message box
    // stays of a readable height.
    QString list = skipped.mid(0, kSkippedShown).join(LB);
    if (skipped.size() > kSkippedShown)
        list += LB + QStringLiteral("...");
    const QString text = QStringLiteral("These entries of the backup lead outside the folder or are links and are "
                                        "not restored:")
                         + LB + LB + list + LB + LB + QStringLiteral("Restore the other files?");
    return AskYesNo(text) == IDYES;
}

// Holds the main window's clock for as long as it lives: the backup lets
// the window handle its events while it packs, and no automatic backup,
// daily clean-up or reminder's full save may run in the middle of it.
class ClockHold
{
public:
    explicit ClockHold(BackupHost& backupHost) : host(backupHost) { host.HoldClock(true); }
    // In the destructor, so the clock is also released when an exception leaves backupStep.
    ~ClockHold() { host.HoldClock(false); }
    // A copy would release the clock a second time, possibly while the backup still runs.
    ClockHold(const ClockHold&) = delete;
    ClockHold& operator=(const ClockHold&) = delete;

private:
    BackupHost& host;
};

} // namespace

// Builds the controls page by page. Widgets created without a parent get one when they are added
// to a layout or to the stack, and are freed with the dialog. FormCreate must come last, because
// it writes into controls of all pages.
TdlgBackup::TdlgBackup(BackupHost& backupHost, QWidget* parent) : QDialog(parent), host(backupHost)
{
    setObjectName(QStringLiteral("dlgBackup"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);

    PageControl1 = named(new QStackedWidget(this), "PageControl1");

    TabSheet1 = named(new QWidget, "TabSheet1");
    LabelBackupOrRestore = named(new QLabel, "LabelBackupOrRestore");
    LabelBackupOrRestore->setWordWrap(true);
    rbBackup = named(new QRadioButton, "rbBackup");
    rbRestore = named(new QRadioButton, "rbRestore");
    {
        auto* layout = new QVBoxLayout(TabSheet1);
        layout->addWidget(LabelBackupOrRestore);
        layout->addSpacing(8);
        layout->addWidget(rbBackup);
        layout->addWidget(rbRestore);
        layout->addStretch();
    }

    tsBackup = named(new QWidget, "tsBackup");
    LabelBackup = named(new QLabel, "LabelBackup");
    LabelBackupFile = named(new QLabel, "LabelBackupFile");
    dfBackupFile = named(new QLineEdit, "dfBackupFile");
    Button1 = named(new QToolButton, "Button1");
    Button1->setText(QStringLiteral("..."));
    cbBackupAddDate = named(new QCheckBox, "cbBackupAddDate");
    GroupBoxBackup = named(new QGroupBox, "GroupBoxBackup");
    cbBookmarks = named(new QCheckBox, "cbBookmarks");
    cbConfig = named(new QCheckBox, "cbConfig");
    dfNoteDir = named(new QLineEdit, "dfNoteDir");
    // Shown for information only, yet backupStep takes the folder to pack from this field.
    dfNoteDir->setReadOnly(true);
    // The label names the file field for screen readers.
    LabelBackupFile->setBuddy(dfBackupFile);
    {
        auto* layout = new QVBoxLayout(tsBackup);
        QFont bold = LabelBackup->font();
        bold.setBold(true);
        LabelBackup->setFont(bold);
        layout->addWidget(LabelBackup);
        layout->addWidget(LabelBackupFile);
        auto* fileRow = new QHBoxLayout;
        fileRow->addWidget(dfBackupFile, 1);
        fileRow->addWidget(Button1);
        layout->addLayout(fileRow);
        layout->addWidget(cbBackupAddDate);
        auto* group = new QVBoxLayout(GroupBoxBackup);
        auto* notesRow = new QHBoxLayout;
        notesRow->addWidget(cbBookmarks);
        notesRow->addWidget(dfNoteDir, 1);
        group->addLayout(notesRow);
        group->addWidget(cbConfig);
        layout->addWidget(GroupBoxBackup);
        layout->addStretch();
    }

    tsRestore = named(new QWidget, "tsRestore");
    LabelRestore = named(new QLabel, "LabelRestore");
    LabelRestoreFile = named(new QLabel, "LabelRestoreFile");
    dfRestoreFile = named(new QLineEdit, "dfRestoreFile");
    // The name can only come from pbRestoreFileClick, so the file shown here has gone through
    // CheckRestoreFile.
    dfRestoreFile->setReadOnly(true);
    pbRestoreFile = named(new QToolButton, "pbRestoreFile");
    pbRestoreFile->setText(QStringLiteral("..."));
    GroupBoxRestore = named(new QGroupBox, "GroupBoxRestore");
    cbRestoreBookmarks = named(new QCheckBox, "cbRestoreBookmarks");
    cbRestoreConfig = named(new QCheckBox, "cbRestoreConfig");
    // Both stay off until CheckRestoreFile finds the matching part in the chosen file.
    cbRestoreBookmarks->setEnabled(false);
    cbRestoreConfig->setEnabled(false);
    dfRestoreBookmarkFile = named(new QLineEdit, "dfRestoreBookmarkFile");
    dfRestoreBookmarkFile->setReadOnly(true);
    LabelRestoreFile->setBuddy(dfRestoreFile);
    {
        auto* layout = new QVBoxLayout(tsRestore);
        QFont bold = LabelRestore->font();
        bold.setBold(true);
        LabelRestore->setFont(bold);
        layout->addWidget(LabelRestore);
        layout->addWidget(LabelRestoreFile);
        auto* fileRow = new QHBoxLayout;
        fileRow->addWidget(dfRestoreFile, 1);
        fileRow->addWidget(pbRestoreFile);
        layout->addLayout(fileRow);
        auto* group = new QVBoxLayout(GroupBoxRestore);
        auto* notesRow = new QHBoxLayout;
        notesRow->addWidget(cbRestoreBookmarks);
        notesRow->addWidget(dfRestoreBookmarkFile, 1);
        group->addLayout(notesRow);
        group->addWidget(cbRestoreConfig);
        layout->addWidget(GroupBoxRestore);
        layout->addStretch();
    }

    tsProgress = named(new QWidget, "tsProgress");
    LabelProgress = named(new QLabel, "LabelProgress");
    LabelProgress2 = named(new QLabel, "LabelProgress2");
    LabelProgress2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text, so that a file name with "<" or "&" in a progress line is not read as markup.
    LabelProgress2->setTextFormat(Qt::PlainText);
    RzProgressBar1 = named(new QProgressBar, "RzProgressBar1");
    RzProgressBar1->setRange(0, 100);
    pbOpenZip = named(new QPushButton, "pbOpenZip");
    // Appears only after a backup that ended with Done.
    pbOpenZip->hide();
    {
        auto* layout = new QVBoxLayout(tsProgress);
        layout->addWidget(LabelProgress);
        layout->addWidget(RzProgressBar1);
        layout->addWidget(LabelProgress2, 1);
        auto* row = new QHBoxLayout;
        row->addWidget(pbOpenZip);
        row->addStretch();
        layout->addLayout(row);
    }

    PageControl1->addWidget(TabSheet1);
    PageControl1->addWidget(tsBackup);
    PageControl1->addWidget(tsRestore);
    PageControl1->addWidget(tsProgress);

    pbNext = named(new QPushButton, "pbNext");
    pbNext->setDefault(true);
    pbCancel = named(new QPushButton, "pbCancel");
    pbHelp = named(new QPushButton, "pbHelp");
    ActionHelp = named(new QAction(this), "ActionHelp");
    ActionHelp->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(ActionHelp);

    auto* main = new QVBoxLayout(this);
    main->addWidget(PageControl1, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(pbNext);
    bar->addWidget(pbCancel);
    bar->addWidget(pbHelp);
    main->addLayout(bar);
    resize(560, 360);

    connect(pbNext, &QPushButton::clicked, this, [this] { pbNextClick(); });
    // reject() ends in done(), which refuses to close during the work.
    connect(pbCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(pbHelp, &QPushButton::clicked, this, [this] { ActionHelpExecute(); });
    connect(ActionHelp, &QAction::triggered, this, [this] { ActionHelpExecute(); });
    connect(Button1, &QToolButton::clicked, this, [this] { Button1Click(); });
    connect(cbBackupAddDate, &QCheckBox::clicked, this, [this](bool checked) { cbBackupAddDateClick(checked); });
    connect(pbRestoreFile, &QToolButton::clicked, this, [this] { pbRestoreFileClick(); });
    connect(pbOpenZip, &QPushButton::clicked, this, [this] { pbOpenZipClick(); });

    FormCreate();
}

void TdlgBackup::FormCreate()
{
    PrepareForm(this);
    // Every dialog starts as an attended one; the free function RunUnattendedBackup switches this
    // on after construction.
    FUnattended = false;
    setWindowTitle(GetText(2198) + QStringLiteral("..."));
    LabelBackupOrRestore->setText(GetText(2199));
    rbBackup->setText(GetText(2200));
    rbRestore->setText(GetText(2201));
    rbBackup->setChecked(true);
    LabelBackup->setText(GetText(2200));
    LabelBackupFile->setText(GetText(2202));
    cbBackupAddDate->setText(GetText(2188));
    GroupBoxBackup->setTitle(GetText(2200));
    cbBookmarks->setText(GetText(2194));
    cbConfig->setText(GetText(2195));
    LabelRestore->setText(GetText(2201));
    LabelRestoreFile->setText(GetText(2202));
    GroupBoxRestore->setTitle(GetText(2201));
    cbRestoreBookmarks->setText(GetText(2196));
    cbRestoreConfig->setText(GetText(2197));
    pbOpenZip->setText(GetText(2203) + QStringLiteral("..."));
    pbNext->setText(GetText(2204) + QStringLiteral(" >"));
    pbCancel->setText(GetText(1004));
    pbHelp->setText(GetText(2026));

    dfNoteDir->setText(AAA.NotesDir);
    LabelProgress->clear();
    setProgressLines(QString());

    cbBookmarks->setChecked(true);
    // The configuration goes with the standard notes folder only.
    cbConfig->setChecked(SameNotesFolder(AAA.NotesDir, AAA.NotesRootDir));

    cbBackupAddDate->setChecked(AAA.BackupAddDate);
    dfBackupFile->setText(ProposedBackupFileName(AAA.DefaultBackupDir, host.NoteLocationCaption()));
    // setChecked does not emit clicked, so the date has to be put into the proposed name by hand
    // here.
    if (cbBackupAddDate->isChecked())
        SetBackupFileDate(true);
    // With no backup folder stored yet, the field starts empty instead of offering a name without
    // a folder.
    if (AAA.DefaultBackupDir.isEmpty())
        dfBackupFile->clear();

    FWorking = false;
    showPage(TabSheet1);
}

void TdlgBackup::showPage(QWidget* page)
{
    PageControl1->setCurrentWidget(page);
}

// progressLines keeps the text with its original line breaks, and only the label gets the
// converted one. appendProgress therefore builds on progressLines, not on what the label shows.
void TdlgBackup::setProgressLines(const QString& text)
{
    progressLines = text;
    QString shown = text;
    shown.replace(LB, QStringLiteral("\n"));
    LabelProgress2->setText(shown);
}

void TdlgBackup::appendProgress(const QString& text)
{
    setProgressLines(progressLines + text);
}

void TdlgBackup::SetBackupFileDate(bool add)
{
    // The leading :: is needed: the member of the same name would otherwise hide the free
    // function.
    dfBackupFile->setText(::SetBackupFileDate(dfBackupFile->text(), add, qvdt::Today()));
}

void TdlgBackup::cbBackupAddDateClick(bool checked)
{
    SetBackupFileDate(checked);
}

void TdlgBackup::Button1Click()
{
    QString chosen;
    // Only the file name is proposed; the folder is passed on its own.
    const QString proposed = QFileInfo(dfBackupFile->text()).fileName();
    if (SaveFileDialog(this, AAA.DefaultBackupDir, proposed, chosen, false, kZipFilter))
        dfBackupFile->setText(ForceZipExtension(chosen));
}

void TdlgBackup::pbRestoreFileClick()
{
    QString chosen;
    if (!OpenFileDialog(this, AAA.DefaultBackupDir, kZipFilter, chosen, true))
        return;
    chosen = ForceZipExtension(chosen);
    // Checked after the extension was forced, since that can turn the picked name into one that
    // does not exist. The earlier choice then stays as it was.
    if (!FileExistsEx(chosen))
        return;
    dfRestoreFile->setText(chosen);
    CheckRestoreFile();
}

void TdlgBackup::pbOpenZipClick()
{
    // backupStep has put the name of the file really written into this field before the button
    // becomes visible.
    QDesktopServices::openUrl(QUrl::fromLocalFile(ForceZipExtension(dfBackupFile->text())));
}

void TdlgBackup::ActionHelpExecute()
{
    ShowHelpContext(kHelpContext);
}

void TdlgBackup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The timer lets the show finish and the event loop take over before the long work starts.
    // unattendedStarted keeps a second show event from starting another backup.
    if (FUnattended && !unattendedStarted) {
        unattendedStarted = true;
        QTimer::singleShot(0, this, [this] { RunUnattendedBackup(); });
    }
}

// Catches the close button of the window frame; Cancel, Escape and accept() are stopped in done().
void TdlgBackup::closeEvent(QCloseEvent* event)
{
    if (FWorking) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TdlgBackup::done(int result)
{
    // The dialog cannot be closed while a backup or restore runs.
    if (FWorking)
        return;
    QDialog::done(result);
}

// Jumps over the choice page: with tsBackup showing and rbBackup checked, pbNextClick goes
// straight to backupStep. The configuration is always included here, unlike the preset in
// FormCreate, which depends on the notes folder.
void TdlgBackup::RunUnattendedBackup()
{
    setWindowTitle(QStringLiteral("QV-Quorvane - ") + GetText(2392));
    rbBackup->setChecked(true);
    showPage(tsBackup);
    cbBookmarks->setChecked(true);
    cbConfig->setChecked(true);
    pbNextClick();
}

void TdlgBackup::pbNextClick()
{
    QWidget* page = PageControl1->currentWidget();
    // FWorking is tested as well as the page, because events are handled while the work runs and a
    // click could arrive then.
    if (page == tsProgress || FWorking)
        return;
    if (rbBackup->isChecked()) {
        if (!FUnattended)
            setWindowTitle(GetText(2200));
        if (page == TabSheet1) {
            showPage(tsBackup);
            pbNext->setText(GetText(2205));
        } else if (page == tsBackup) {
            backupStep();
        }
    } else {
        setWindowTitle(GetText(2201));
        if (page == TabSheet1) {
            showPage(tsRestore);
            pbNext->setText(GetText(2205));
            // Nothing can be restored before a file is chosen; CheckRestoreFile enables the button
            // again.
            pbNext->setEnabled(false);
        } else if (page == tsRestore) {
            // No and Cancel both leave the wizard on the restore page.
            if (AskYesNoCancel(GetText(2206)) == IDYES)
                restoreStep();
        }
    }
}

// Must be paired with endWork on every way out, or the dialog can no longer be closed.
void TdlgBackup::startWork()
{
    showPage(tsProgress);
    FWorking = true;
    SetBusyCursor(1);
    pbNext->hide();
    pbCancel->setText(GetText(1010));
    pbCancel->setEnabled(false);
    // Lets the progress page paint before the work occupies the thread. FWorking is already set,
    // so a click waiting in the queue cannot start a second run.
    QApplication::processEvents();
}

// The Next button stays hidden: after a finished run only closing is left. A refused backup shows
// it again itself.
void TdlgBackup::endWork()
{
    pbCancel->setEnabled(true);
    FWorking = false;
    SetBusyCursor(0);
}

void TdlgBackup::backupStep()
{
    // Taken before startWork, which already handles events and could otherwise let a clock tick
    // in.
    const ClockHold clockHold(host);
    startWork();
    BackupProgress progress;
    progress.stepText = [this](const QString& text) { LabelProgress->setText(text); };
    progress.appendLine = [this](const QString& text) { appendProgress(text); };
    progress.percent = [this](int percent) { RzProgressBar1->setValue(percent); };
    // The engine handles window events as it goes, so the display stays alive; this is what makes
    // the FWorking guards necessary.
    progress.pumpMessages = true;

    TBackupRequest request;
    request.ZipFile = dfBackupFile->text();
    request.NotesDir = dfNoteDir->text();
    request.ConfigDir = AAA.ConfigDir;
    request.Notes = cbBookmarks->isChecked();
    request.Config = cbConfig->isChecked();

    TBackupResult result;
    // On an exception the dialog must become closable again before the error travels on; clockHold
    // releases the clock by itself.
    try {
        result = RunBackup(request, host, progress);
    } catch (...) {
        endWork();
        throw;
    }
    // Folder and date choice are remembered only from a run the user made. An unattended run gets
    // its file name from its caller, which must not replace them.
    if (result.Outcome != TBackupOutcome::Refused && !FUnattended) {
        AAA.DefaultBackupDir = folderOf(result.ZipFile);
        AAA.BackupAddDate = cbBackupAddDate->isChecked();
    }
    switch (result.Outcome) {
    // Nothing was started: back to the options page, with the buttons as they were before
    // startWork, so the user can correct the input and try again.
    case TBackupOutcome::Refused:
        SetBusyCursor(0);
        showPage(tsBackup);
        pbNext->show();
        pbNext->setText(GetText(2205));
        pbCancel->setText(GetText(1004));
        break;
    case TBackupOutcome::Done:
        // The engine's name can differ from the typed one; pbOpenZipClick reads it from this
        // field.
        dfBackupFile->setText(result.ZipFile);
        LabelProgress->clear();
        pbOpenZip->show();
        break;
    case TBackupOutcome::Failed:
        LabelProgress->clear();
        setProgressLines(QStringLiteral("Aborted") + LB + LB + QStringLiteral("No backup created"));
        pbCancel->setText(GetText(1004));
        break;
    // The progress lines stay as they are, and the button that opens the file stays hidden.
    case TBackupOutcome::TestFailed:
        break;
    }
    endWork();
    // Only after endWork, since done() ignores accept() while FWorking is set.
    if (FUnattended)
        accept();
}

// Restores the notes first, then the configuration. Only a successful restore of the configuration
// leads to a restart; after notes alone the wizard stays open with a closing line.
void TdlgBackup::restoreStep()
{
    startWork();
    BackupProgress progress;
    progress.stepText = [this](const QString& text) { LabelProgress->setText(text); };
    progress.appendLine = [this](const QString& text) { appendProgress(text); };
    progress.percent = [this](int percent) { RzProgressBar1->setValue(percent); };
    progress.pumpMessages = true;
    const QString zipFile = dfRestoreFile->text();
    if (!FUnattended)
        AAA.DefaultBackupDir = folderOf(zipFile);

    // From here to the restart no reminder's save, automatic backup or
    // clean-up writes into the folders being restored.
    host.HoldClock(true);
    bool restart = false;
    try {
        // Being checked is not enough: CheckRestoreFile only disables a box and leaves its tick.
        // After a file with notes, a second file with nothing but a configuration still has this
        // box ticked.
        if (cbRestoreBookmarks->isEnabled() && cbRestoreBookmarks->isChecked())
            RestoreNotesFromBackup(zipFile, dfRestoreBookmarkFile->text(), AAA.ConfigDir, AAA.ProgramDir, host,
                                   progress, &confirmSkippedEntries);
        if (cbRestoreConfig->isEnabled() && cbRestoreConfig->isChecked())
            restart = RestoreConfigFromBackup(zipFile, AAA.ConfigDir, progress, &confirmSkippedEntries).Ok;
    } catch (...) {
        host.HoldClock(false);
        endWork();
        throw;
    }
    if (restart) {
        // The program starts again with the restored settings; nothing of
        // this process is saved over them. A note whose save failed (the
        // notes restore stopped for it, or it could not be saved before the
        // wizard opened) would go with this process: it is kept as a copy.
        SetBusyCursor(0);
        host.KeepUnsavedNotes();
        ShowInfoMessage(QStringLiteral("QV-Quorvane must be restarted !"));
        host.HideTrayIcon();
        // Cleared before the restart, because closeEvent and done() would otherwise refuse to
        // close the dialog.
        FWorking = false;
        RestartProgram();
    }
    host.HoldClock(false);
    LabelProgress->clear();
    appendProgress(LB + GetText(1012) + LB);
    endWork();
}

// Reads the markers of the chosen file and offers what it contains. Everything is switched off
// first, so the early return for a damaged file leaves Next disabled and nothing of a previously
// chosen file on offer.
void TdlgBackup::CheckRestoreFile()
{
    SetBusyCursor(1);
    cbRestoreConfig->setEnabled(false);
    cbRestoreBookmarks->setEnabled(false);
    pbNext->setEnabled(false);
    dfRestoreBookmarkFile->clear();

    const TBackupMarkers markers = ReadBackupMarkers(dfRestoreFile->text());
    if (markers.Damaged) {
        SetBusyCursor(0);
        ShowInfoMessage(QStringLiteral("This file isn't a backup file or it is damaged!"));
        return;
    }
    if (markers.HasConfig) {
        cbRestoreConfig->setEnabled(true);
        cbRestoreConfig->setChecked(true);
        pbNext->setEnabled(true);
    }
    if (markers.HasNotes) {
        // The backup was made from another notes folder. The question shows the folder in use and
        // the one from the backup, because the notes would go into the former.
        if (!SameNotesFolder(markers.NoteDir, AAA.NotesDir)) {
            const QString question = GetText(2376) + LB + LB + GetText(2377) + LB + QStringLiteral(" ---> ")
                                     + AAA.NotesDir + LB + LB + GetText(2378) + LB + QStringLiteral(" ---> ")
                                     + markers.NoteDir + LB + LB + GetText(2379) + LB + GetText(2380);
            if (AskYesNo(question) != IDYES) {
                dfRestoreFile->clear();
                dfRestoreBookmarkFile->clear();
                // No rejects the whole file: the configuration offered a few lines above is
                // withdrawn too, and the file name is cleared.
                cbRestoreConfig->setChecked(false);
                cbRestoreConfig->setEnabled(false);
                pbNext->setEnabled(false);
                SetBusyCursor(0);
                return;
            }
        }
        // The notes always go into the notes folder in use.
        dfRestoreBookmarkFile->setText(AAA.NotesDir);
        cbRestoreBookmarks->setEnabled(true);
        cbRestoreBookmarks->setChecked(true);
        pbNext->setEnabled(true);
    }
    SetBusyCursor(0);
    // The archive could be read but holds neither part, so Next has stayed disabled.
    if (!cbRestoreConfig->isEnabled() && !cbRestoreBookmarks->isEnabled())
        ShowInfoMessage(QStringLiteral("No valid export file"));
}

void ShowBackupWizard(QWidget* owner, BackupHost& host)
{
    TdlgBackup dialog(host, owner);
    dialog.exec();
}

// The fields are set between construction and exec(), because FormCreate fills them with its own
// presets. exec() shows the dialog, showEvent starts the backup, and backupStep closes the dialog,
// so the call returns when the run is over.
void RunUnattendedBackup(QWidget* owner, BackupHost& host, const QString& fileName)
{
    TdlgBackup dialog(host, owner);
    dialog.FUnattended = true;
    // The given name is used as it stands. Unticking the box by code does not emit clicked, so no
    // date handling touches the field.
    dialog.cbBackupAddDate->setChecked(false);
    dialog.dfBackupFile->setText(fileName);
    dialog.exec();
}
