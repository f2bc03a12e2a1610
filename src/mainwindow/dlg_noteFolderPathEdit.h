#pragma once
// The editor of one further note folder: name, folder and whether its
// notes close when the main window is minimized.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TQVEdit;
class TdlgNoteFolderPaths;

class TdlgNoteFolderPathEdit : public QDialog
{
    Q_OBJECT
public:
    // newEntry: the editor adds a line; else it changes the selected one.
    TdlgNoteFolderPathEdit(TdlgNoteFolderPaths* list, bool newEntry);

    const bool NewEntry;
    QLineEdit* dfName = nullptr;
    TQVEdit* dfDirectory = nullptr;
    QPushButton* pbProgram = nullptr;
    QGroupBox* GroupBoxNetworkOptions = nullptr;
    QCheckBox* cbCloseNotesOnMinimize = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* pbHelp = nullptr;

    void pbProgramClick();
    // Refuses an empty name or folder (text 2102, the dialog stays open);
    // else stores the line in the list and closes. The folder need not
    // exist (it may be a network folder that is not mounted now).
    void OKBtnClick();
    void ActionHelpExecute();

private:
    TdlgNoteFolderPaths* FList;
};
