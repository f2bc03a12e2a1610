#pragma once
// The editor of one external tool: name, program file and parameters.
#include <QDialog>

class QLineEdit;
class QPushButton;
class TQVEdit;
class TdlgTools;

class TdlgToolsEdit : public QDialog
{
    Q_OBJECT
public:
    // newTool: the editor adds a line; else it changes the list's selected one.
    TdlgToolsEdit(TdlgTools* list, bool newTool);

    const bool NewTool;
    QLineEdit* dfName = nullptr;
    TQVEdit* dfProgram = nullptr;
    QPushButton* pbProgram = nullptr;
    QLineEdit* dfParameter = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void pbProgramClick();
    // Refuses an empty name or program (text 2102, the dialog stays open);
    // else stores the line in the list and closes.
    void OKBtnClick();

private:
    TdlgTools* FList;
};
