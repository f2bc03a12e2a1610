// The page set-up dialog of rich-text prints: header and footer texts with
// their alignment, and the four page margins in millimetres.
#include "main_print.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "qvdialogs.h"

namespace {

// A static inside the function is built on first use, so an early call from another static
// initialiser still finds a constructed runner. Until one is installed it tests false.
PageSetupDialogRunner& installedRunner()
{
    static PageSetupDialogRunner runner;
    return runner;
}

// Works on a copy of the values: Load fills the widgets, exec lets the user edit, and Store writes
// back. The caller's setup stays untouched until Store runs.
class TdlgRichTextPageSetup : public QDialog
{
public:
    explicit TdlgRichTextPageSetup(QWidget* owner) : QDialog(owner)
    {
        setObjectName(QStringLiteral("dlgRichTextPageSetup"));
        setWindowTitle(GetText(2236));
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);

        dfHeader = new QLineEdit(this);
        dfHeader->setObjectName(QStringLiteral("dfHeader"));
        dfFooter = new QLineEdit(this);
        dfFooter->setObjectName(QStringLiteral("dfFooter"));
        cmbHeaderAlign = alignmentBox(QStringLiteral("cmbHeaderAlign"));
        cmbFooterAlign = alignmentBox(QStringLiteral("cmbFooterAlign"));

        auto* texts = new QGridLayout;
        auto* headerLabel = new QLabel(GetText(2957), this);
        headerLabel->setBuddy(dfHeader);
        auto* footerLabel = new QLabel(GetText(2958), this);
        footerLabel->setBuddy(dfFooter);
        texts->addWidget(headerLabel, 0, 0);
        texts->addWidget(dfHeader, 0, 1);
        texts->addWidget(cmbHeaderAlign, 0, 2);
        texts->addWidget(footerLabel, 1, 0);
        texts->addWidget(dfFooter, 1, 1);
        texts->addWidget(cmbFooterAlign, 1, 2);
        texts->setColumnStretch(1, 1);
        auto* hint = new QLabel(GetPlainText(2967), this);
        hint->setWordWrap(true);

        auto* margins = new QGroupBox(GetText(2962), this);
        auto* marginLayout = new QFormLayout(margins);
        // The index order is left, top, right, bottom. The caption numbers, the values array in
        // Load and the reads in Store all rely on it: i = 2 takes caption 2965 and holds
        // MarginRight.
        for (int i = 0; i < 4; ++i) {
            marginBoxes[i] = new QSpinBox(margins);
            // Load's setValue is clamped to this range. A stored margin of 250 shows as 200, and
            // accepting the dialog then stores 200.
            marginBoxes[i]->setRange(0, 200);
            marginBoxes[i]->setSuffix(QStringLiteral(" mm"));
            marginLayout->addRow(GetText(2963 + i), marginBoxes[i]);
        }

        auto* ok = new QPushButton(GetText(1003), this);
        ok->setDefault(true);
        auto* cancel = new QPushButton(GetText(1004), this);
        // Without this, Cancel would become the default button when it gets the focus. Now Enter
        // accepts the dialog even then.
        cancel->setAutoDefault(false);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(texts);
        layout->addWidget(hint);
        layout->addWidget(margins);
        layout->addLayout(buttons);
        dfHeader->setMinimumWidth(320);

        PrepareForm(this);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }

    void Load(const TRichTextPrintSetup& setup)
    {
        dfHeader->setText(setup.Header);
        dfFooter->setText(setup.Footer);
        cmbHeaderAlign->setCurrentIndex(alignmentIndex(setup.HeaderAlignment));
        cmbFooterAlign->setCurrentIndex(alignmentIndex(setup.FooterAlignment));
        const int values[4] = {setup.MarginLeft, setup.MarginTop, setup.MarginRight, setup.MarginBottom};
        for (int i = 0; i < 4; ++i)
            marginBoxes[i]->setValue(values[i]);
    }

    // Reads the widgets whether or not the dialog was accepted, so the caller must check the
    // result of exec first.
    void Store(TRichTextPrintSetup& setup) const
    {
        setup.Header = dfHeader->text();
        setup.Footer = dfFooter->text();
        setup.HeaderAlignment = alignmentOf(cmbHeaderAlign->currentIndex());
        setup.FooterAlignment = alignmentOf(cmbFooterAlign->currentIndex());
        setup.MarginLeft = marginBoxes[0]->value();
        setup.MarginTop = marginBoxes[1]->value();
        setup.MarginRight = marginBoxes[2]->value();
        setup.MarginBottom = marginBoxes[3]->value();
    }

private:
    QComboBox* alignmentBox(const QString& name)
    {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        box->addItems({GetText(2959), GetText(2960), GetText(2961)});
        return box;
    }
    // Tests single flags, so extra vertical flags do no harm: AlignHCenter with AlignVCenter still
    // gives 1. Anything neither centred nor right, justified text included, falls back to 0, left.
    static int alignmentIndex(Qt::Alignment alignment)
    {
        if (alignment & Qt::AlignHCenter)
            return 1;
        return (alignment & Qt::AlignRight) ? 2 : 0;
    }
    // The inverse of alignmentIndex for the three entries; index -1, an empty choice, also gives
    // left. Flags beyond the horizontal one are not kept on a round trip through the dialog.
    static Qt::Alignment alignmentOf(int index)
    {
        return index == 1 ? Qt::AlignHCenter : index == 2 ? Qt::AlignRight : Qt::AlignLeft;
    }

    QLineEdit* dfHeader = nullptr;
    QLineEdit* dfFooter = nullptr;
    QComboBox* cmbHeaderAlign = nullptr;
    QComboBox* cmbFooterAlign = nullptr;
    QSpinBox* marginBoxes[4] = {};
};

} // namespace

// Replaces the runner set before. One that tests false brings the built-in dialog back.
void SetPageSetupDialogRunner(PageSetupDialogRunner runner)
{
    installedRunner() = std::move(runner);
}

// An installed runner takes over completely, and its result is returned as it is. Otherwise the
// built-in dialog changes setup only when accepted.
bool RunPageSetupDialog(TRichTextPrintSetup& setup)
{
    if (installedRunner())
        return installedRunner()(setup);
    // Checked before any widget is built. The caller gets the same false as for a cancelled
    // dialog.
    if (!WidgetDialogProvider::canShowDialogs())
        return false;
    TdlgRichTextPageSetup dialog(MainFormWidget());
    dialog.Load(setup);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Store(setup);
    return true;
}
