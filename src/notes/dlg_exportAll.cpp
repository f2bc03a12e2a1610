/*
 * Builds the form for exporting many notes at once, checks the target folder and turns the choices
 * into a TExportAllRun. pbExportClick closes the dialog with OK only after the folder has passed
 * both checks, so ExportRun is meant to be read after an accepted result. Both take the folder
 * from ExportFolder, so the folder that was checked is the one put into the run.
 * RunExportAllDialog shows the form, or hands it to the runner that SetExportAllDialogRunner
 * installed for the whole process.
 */
#include "dlg_exportAll.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "QVEdit.h"
#include "main_export.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "qvdialogs.h"

namespace {

// The one runner, created on first use and empty until one is set; an empty std::function tests as
// false in RunExportAllDialog.
ExportAllDialogRunner& installedRunner()
{
    static ExportAllDialogRunner runner;
    return runner;
}

template <class Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A group of one check box and its format buttons; the buttons follow the
// check box's state.
QGroupBox* formatGroup(QWidget* parent, const char* name, QCheckBox* check,
                       const QList<QRadioButton*>& buttons)
{
    auto* group = named(new QGroupBox(parent), name);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(check);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 0, 0, 0);
    // The button group keeps the choice exclusive within this list alone, so picking XLS for
    // tables does not touch the format of the notes.
    auto* exclusive = new QButtonGroup(group);
    for (QRadioButton* button : buttons) {
        row->addWidget(button);
        exclusive->addButton(button);
        QObject::connect(check, &QCheckBox::toggled, button, &QWidget::setEnabled);
    }
    row->addStretch(1);
    layout->addLayout(row);
    check->setChecked(true);
    // The list of buttons must not be empty; its first entry becomes the default format.
    buttons.first()->setChecked(true);
    return group;
}

} // namespace

TdlgExportAll::TdlgExportAll(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("dlgExportAll"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    cbExportNotes = named(new QCheckBox(this), "cbExportNotes");
    rbHTML = named(new QRadioButton(QStringLiteral("HTML"), this), "rbHTML");
    rbRTF = named(new QRadioButton(QStringLiteral("RTF"), this), "rbRTF");
    rbText = named(new QRadioButton(QStringLiteral("Text"), this), "rbText");
    GroupBoxNotes = formatGroup(this, "GroupBoxNotes", cbExportNotes, {rbHTML, rbRTF, rbText});

    cbExportTables = named(new QCheckBox(this), "cbExportTables");
    rbTableHTML = named(new QRadioButton(QStringLiteral("HTML"), this), "rbTableHTML");
    rbTableXLS = named(new QRadioButton(QStringLiteral("Excel (XLS)"), this), "rbTableXLS");
    rbTableXLSX = named(new QRadioButton(QStringLiteral("Excel 2007 (XLSX)"), this), "rbTableXLSX");
    GroupBoxTables =
        formatGroup(this, "GroupBoxTables", cbExportTables, {rbTableHTML, rbTableXLS, rbTableXLSX});

    cbExportDiagrams = named(new QCheckBox(this), "cbExportDiagrams");
    rbDiagramPNG = named(new QRadioButton(QStringLiteral("PNG"), this), "rbDiagramPNG");
    GroupBoxDiagram = formatGroup(this, "GroupBoxDiagram", cbExportDiagrams, {rbDiagramPNG});

    LabelFolder = named(new QLabel(this), "LabelFolder");
    dfFolder = named(new TQVEdit(this), "dfFolder");
    dfFolder->setMinimumWidth(320);
    LabelFolder->setBuddy(dfFolder);
    Button1 = named(new QPushButton(QStringLiteral("..."), this), "Button1");
    // Without this the button would become the default one while it has the focus, and Enter would
    // open the folder chooser instead of starting the export.
    Button1->setAutoDefault(false);
    Button1->setAccessibleName(QStringLiteral("Select a directory"));
    dfFolder->SetMyNextControl(1, Button1);

    pbExport = named(new QPushButton(this), "pbExport");
    pbExport->setDefault(true);
    CancelBtn = named(new QPushButton(this), "CancelBtn");
    CancelBtn->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxNotes);
    layout->addWidget(GroupBoxTables);
    layout->addWidget(GroupBoxDiagram);
    layout->addSpacing(6);
    layout->addWidget(LabelFolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(dfFolder, 1);
    folderRow->addWidget(Button1);
    layout->addLayout(folderRow);
    layout->addSpacing(10);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pbExport);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    // Each call places the second widget right after the first, so the pairs have to form an
    // unbroken chain in this order.
    setTabOrder(cbExportNotes, rbHTML);
    setTabOrder(rbHTML, rbRTF);
    setTabOrder(rbRTF, rbText);
    setTabOrder(rbText, cbExportTables);
    setTabOrder(cbExportTables, rbTableHTML);
    setTabOrder(rbTableHTML, rbTableXLS);
    setTabOrder(rbTableXLS, rbTableXLSX);
    setTabOrder(rbTableXLSX, cbExportDiagrams);
    setTabOrder(cbExportDiagrams, rbDiagramPNG);
    setTabOrder(rbDiagramPNG, dfFolder);
    setTabOrder(dfFolder, Button1);
    setTabOrder(Button1, pbExport);
    setTabOrder(pbExport, CancelBtn);

    connect(Button1, &QPushButton::clicked, this, &TdlgExportAll::Button1Click);
    connect(pbExport, &QPushButton::clicked, this, &TdlgExportAll::pbExportClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Last, because it sets texts on the widgets created above.
    FormCreate();
}

TdlgExportAll::~TdlgExportAll() = default;

void TdlgExportAll::FormCreate()
{
    PrepareForm(this);
    setWindowTitle(GetText(2393));
    GroupBoxNotes->setTitle(GetText(2173));
    cbExportNotes->setText(GetText(2394));
    GroupBoxTables->setTitle(GetText(2395));
    cbExportTables->setText(GetText(2396));
    GroupBoxDiagram->setTitle(GetText(2535));
    cbExportDiagrams->setText(GetText(2536));
    LabelFolder->setText(GetText(2397) + QLatin1Char(':'));
    pbExport->setText(GetText(2237));
    CancelBtn->setText(GetText(1004));
}

void TdlgExportAll::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TdlgExportAll::FormActivate()
{
    // The folder is the one choice without a default, and the export is refused while it is blank.
    dfFolder->setFocus();
}

void TdlgExportAll::Button1Click()
{
    // The chooser starts at the typed folder, or at the root when the field is blank; an empty
    // answer leaves the field as it is.
    const QString current = ExportFolder();
    const QString chosen =
        SelectFolder(QStringLiteral("Select a directory"), current.isEmpty() ? QStringLiteral("/") : current);
    if (!chosen.isEmpty())
        dfFolder->setText(chosen);
}

// For example " /data/old/../out/ " becomes "/data/out".
QString TdlgExportAll::ExportFolder() const
{
    const QString text = dfFolder->text().trimmed();
    return text.isEmpty() ? QString() : QDir::cleanPath(text);
}

void TdlgExportAll::pbExportClick()
{
    const QString folder = ExportFolder();
    // A relative folder would depend on the program's working folder.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
        ShowInfoMessage(GetText(2398));
        // Only stores the result; the dialog stays open because neither accept() nor reject() is
        // called.
        setResult(0);
        return;
    }
    // Gets an absolute, cleaned path, since blank and relative ones were turned away above.
    if (ExportAllFolderRefused(folder, AAA.NotesDir, AAA.NotesRootDir, AAA.ProgramDir, AAA.ConfigDir)) {
        ShowInfoMessage(QStringLiteral("Cannot export to setup folder or note folder"));
        setResult(0);
        return;
    }
    accept();
}

// HTML is the fallback when neither of the other two buttons is checked. The formats are filled in
// even for a kind that is switched off, so ExportNotes and ExportTables have to be looked at
// first.
TExportAllRun TdlgExportAll::ExportRun() const
{
    TExportAllRun run;
    run.ExportNotes = cbExportNotes->isChecked();
    run.NotesFormat = rbRTF->isChecked()    ? TRichTextExportFormat::Rtf
                      : rbText->isChecked() ? TRichTextExportFormat::Text
                                            : TRichTextExportFormat::Html;
    run.ExportTables = cbExportTables->isChecked();
    run.TablesFormat = rbTableXLS->isChecked()    ? TTableExportFormat::Xls
                       : rbTableXLSX->isChecked() ? TTableExportFormat::Xlsx
                                                  : TTableExportFormat::Html;
    // PNG is the only format offered, so its button is a second condition instead of a choice of
    // format.
    run.ExportDiagrams = cbExportDiagrams->isChecked() && rbDiagramPNG->isChecked();
    run.ExportDir = ExportFolder();
    return run;
}

// An empty runner brings back the normal behaviour.
void SetExportAllDialogRunner(ExportAllDialogRunner runner)
{
    installedRunner() = std::move(runner);
}

int RunExportAllDialog(TdlgExportAll& dialog)
{
    // Comes before the display check, so that a runner also works where no dialog can be shown.
    if (installedRunner())
        return installedRunner()(dialog);
    if (!WidgetDialogProvider::canShowDialogs())
        return QDialog::Rejected;
    return dialog.exec();
}
