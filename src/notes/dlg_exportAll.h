#pragma once
// TdlgExportAll: the choices of the export of all notes (which kinds, in
// which format, into which folder). It keeps no settings: every use starts
// from the defaults (everything checked, HTML, PNG, no folder).
#include <QDialog>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TQVEdit;
struct TExportAllRun;

class TdlgExportAll : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgExportAll(QWidget* AOwner = nullptr);
    ~TdlgExportAll() override;

    QGroupBox* GroupBoxNotes = nullptr;
    QCheckBox* cbExportNotes = nullptr;
    QRadioButton* rbHTML = nullptr;
    QRadioButton* rbRTF = nullptr;
    QRadioButton* rbText = nullptr;
    QGroupBox* GroupBoxTables = nullptr;
    QCheckBox* cbExportTables = nullptr;
    QRadioButton* rbTableHTML = nullptr;
    QRadioButton* rbTableXLS = nullptr;
    QRadioButton* rbTableXLSX = nullptr;
    QGroupBox* GroupBoxDiagram = nullptr;
    QCheckBox* cbExportDiagrams = nullptr;
    QRadioButton* rbDiagramPNG = nullptr;
    QLabel* LabelFolder = nullptr;
    TQVEdit* dfFolder = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* pbExport = nullptr;
    QPushButton* CancelBtn = nullptr;

    void FormCreate();
    void FormActivate();
    // The folder chooser; a chosen folder replaces the text of dfFolder.
    void Button1Click();
    // Closes with OK unless the folder is refused (the dialog then stays
    // open after the message).
    void pbExportClick();

    // The folder as typed, trimmed and cleaned; empty when blank.
    QString ExportFolder() const;
    // The run the choices describe (folders of the run not yet set but the
    // export folder).
    TExportAllRun ExportRun() const;

protected:
    void showEvent(QShowEvent* event) override;
};

// Shows the dialog modally and returns its result. Where no user can
// answer (offscreen, no display) it is cancelled unless a runner is
// installed; tests install one that fills the dialog and presses a button.
using ExportAllDialogRunner = std::function<int(TdlgExportAll& dialog)>;
void SetExportAllDialogRunner(ExportAllDialogRunner runner);
int RunExportAllDialog(TdlgExportAll& dialog);
