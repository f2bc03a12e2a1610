#pragma once
// The backup wizard: backs up the notes folder and the configuration folder
// into one ZIP file and restores them from it. The work is done by the
// routines of dlg_backup_engine.h; the wizard collects the choices, shows
// the progress and guards itself while the work runs.
//
// Pages: TabSheet1 (backup or restore) -> tsBackup or tsRestore ->
// tsProgress. In the unattended mode (the automatic backup) the wizard backs
// up both folders into the name put into dfBackupFile as soon as it is
// shown, asks nothing, leaves DefaultBackupDir and BackupAddDate alone and
// closes itself.
#include <QDialog>
#include <QString>

class BackupHost;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QWidget;

class TdlgBackup : public QDialog
{
    Q_OBJECT

public:
    explicit TdlgBackup(BackupHost& host, QWidget* parent = nullptr);

    // Set by the automatic backup before the dialog is shown.
    bool FUnattended = false;

    QStackedWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* tsBackup = nullptr;
    QWidget* tsRestore = nullptr;
    QWidget* tsProgress = nullptr;

    QLabel* LabelBackupOrRestore = nullptr;
    QRadioButton* rbBackup = nullptr;
    QRadioButton* rbRestore = nullptr;

    QLabel* LabelBackup = nullptr;
    QLabel* LabelBackupFile = nullptr;
    QLineEdit* dfBackupFile = nullptr;
    QToolButton* Button1 = nullptr;
    QCheckBox* cbBackupAddDate = nullptr;
    QGroupBox* GroupBoxBackup = nullptr;
    QCheckBox* cbBookmarks = nullptr;
    QCheckBox* cbConfig = nullptr;
    QLineEdit* dfNoteDir = nullptr;

    QLabel* LabelRestore = nullptr;
    QLabel* LabelRestoreFile = nullptr;
    QLineEdit* dfRestoreFile = nullptr;
    QToolButton* pbRestoreFile = nullptr;
    QGroupBox* GroupBoxRestore = nullptr;
    QCheckBox* cbRestoreBookmarks = nullptr;
    QCheckBox* cbRestoreConfig = nullptr;
    QLineEdit* dfRestoreBookmarkFile = nullptr;

    QLabel* LabelProgress = nullptr;
    QLabel* LabelProgress2 = nullptr;
    QProgressBar* RzProgressBar1 = nullptr;
    QPushButton* pbOpenZip = nullptr;

    QPushButton* pbNext = nullptr;
    QPushButton* pbCancel = nullptr;
    QPushButton* pbHelp = nullptr;
    QAction* ActionHelp = nullptr;

    // The wizard's steps (the default button).
    void pbNextClick();
    // Reads the markers of the file in dfRestoreFile and enables what it
    // holds.
    void CheckRestoreFile();
    // Adds or removes today's date in dfBackupFile.
    void SetBackupFileDate(bool add);
    // The unattended backup (started when the dialog is shown).
    void RunUnattendedBackup();

    bool IsWorking() const { return FWorking; }
    // The list of finished steps as written, with its CR LF breaks.
    const QString& ProgressLines() const { return progressLines; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    BackupHost& host;
    bool FWorking = false;
    bool unattendedStarted = false;
    QString progressLines;

    void FormCreate();
    void Button1Click();
    void cbBackupAddDateClick(bool checked);
    void pbRestoreFileClick();
    void pbOpenZipClick();
    void ActionHelpExecute();

    void backupStep();
    void restoreStep();
    void showPage(QWidget* page);
    void appendProgress(const QString& text);
    void setProgressLines(const QString& text);
    void startWork();
    void endWork();
};

// TfrmMain::ActionBackupExecute after its checks and its SaveAll: the
// wizard, shown modally over owner.
void ShowBackupWizard(QWidget* owner, BackupHost& host);
// The automatic backup's run (the AutoBackupRunner of main_cleanup.h): the
// wizard in its unattended mode, writing fileName, shown modally until it
// closes itself.
void RunUnattendedBackup(QWidget* owner, BackupHost& host, const QString& fileName);
