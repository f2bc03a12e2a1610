#pragma once
// The uninstall dialog the main window shows for the switch UNINSTALL: it
// removes the program's configuration and notes folders on request and the
// program's shortcuts. The process ends after it.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

struct TUninstallChoice
{
    bool DeleteConfig = false;
    bool DeleteNotes = false;
};

// The work of the dialog's button, without the dialog:
//  1. with DeleteConfig, ConfigDir with everything in it;
//  2. with DeleteNotes, NotesRootDir with everything in it;
//  3. with either, TrashDir and then (when that worked) TempDir;
//  4. with both, the folders the program created above ConfigDir, each
//     only when it is now empty: its parent when that is named
//     "QV-Quorvane", then that one's parent when it is named "tulvek";
//  5. outside portable mode, the program's shortcut in "STARTUP",
//     "DESKTOP" and "START MENU" where it exists.
// Each failure is shown as an information box and the work goes on.
void RunUninstall(const TUninstallChoice& choice);

class TdlgUninstall : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgUninstall(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* cbDeleteConfig = nullptr;
    QCheckBox* cbDeleteBookmarks = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* LabelPleaseWait = nullptr;
    QPushButton* OKBtn = nullptr;

    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
};
