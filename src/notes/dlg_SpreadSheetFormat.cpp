// The number-format dialog of table cells.
#include "dlg_SpreadSheetFormat.h"

#include <QAction>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "myglobal.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "qvdatetime.h"
#include "qvnumberformat.h"

// Builds the dialog with the numbers kind checked and its list filled. The widgets are made in an
// order that matters: ActionFillList uses the radio buttons, ListBox1 and dfFormatCode, so it runs
// last.
TdlgSpreadsheetFormat::TdlgSpreadsheetFormat(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("dlgSpreadsheetFormat"));
    setWindowTitle(GetText(2505));

    rbText = new QRadioButton(GetText(2506), this);
    rbNumbers = new QRadioButton(GetText(2507), this);
    rbDate = new QRadioButton(GetText(2021), this);
    rbTime = new QRadioButton(GetText(2022), this);
    rbCurrency = new QRadioButton(EnglishOrGerman(QStringLiteral("Currency"), QStringLiteral("Währung")), this);
    rbMixed = new QRadioButton(GetText(2508), this);
    // Checked before the toggled signals are connected below; otherwise ActionFillList would run
    // here while ListBox1 and dfFormatCode are still null.
    rbNumbers->setChecked(true);
    auto* kinds = new QVBoxLayout;
    for (QRadioButton* b : {rbText, rbNumbers, rbDate, rbTime, rbCurrency, rbMixed}) {
        kinds->addWidget(b);
        // Changing the kind toggles two buttons, the old one off and the new one on. Only the one
        // going on fills the list, so it is filled once per change.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ActionFillList();
        });
    }
    kinds->addStretch();

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // A screen reader names the list of formats by the dialog.
    ListBox1->setAccessibleName(windowTitle());
    // Both signals are needed: currentRowChanged follows the arrow keys, and itemClicked also
    // reports a click on the row that is already current, which brings its code back after
    // something else was typed into the edit.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    LabelFormatCode = new QLabel(GetText(2509), this);
    dfFormatCode = new QLineEdit(this);
    dfFormatCode->setObjectName(QStringLiteral("dfFormatCode"));
    LabelFormatCode->setBuddy(dfFormatCode);

    pbOK = new QPushButton(GetText(1003), this);
    pbCancel = new QPushButton(GetText(1004), this);
    pbOK->setDefault(true);
    connect(pbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(pbCancel, &QPushButton::clicked, this, &QDialog::reject);
    ActionClose = new QAction(this);
    ActionClose->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(ActionClose, &QAction::triggered, this, &QDialog::reject);
    // The shortcut of an action works only once the action belongs to a widget, so it is added to
    // the dialog although no menu or button shows it.
    addAction(ActionClose);

    auto* top = new QHBoxLayout;
    top->addLayout(kinds);
    top->addWidget(ListBox1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pbOK);
    buttons->addWidget(pbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(LabelFormatCode);
    layout->addWidget(dfFormatCode);
    layout->addLayout(buttons);
    resize(460, 360);

    PrepareForm(this);
    ActionFillList();
}

TdlgSpreadsheetFormat::~TdlgSpreadsheetFormat() = default;

// Each show puts the cursor into the code edit, so a code can be typed at once without passing the
// list.
void TdlgSpreadsheetFormat::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    dfFormatCode->setFocus();
}

// Rebuilds FCodes and the list together from the checked kind, formatting one sample value with
// each code. Row 0 is the "Standard" entry without a code, so the list has one row more than
// FCodes; for the text kind it is the only row.
void TdlgSpreadsheetFormat::ActionFillList()
{
    FCodes.clear();
    // Held to the end of the method: clearing the list and setting the current row would otherwise
    // run ListBox1Click while the rows and FCodes do not match yet.
    const QSignalBlocker blocker(ListBox1);
    ListBox1->clear();
    double sample = 0;
    if (rbText->isChecked()) {
        // only "Standard"
    } else if (rbNumbers->isChecked()) {
        FCodes = {"0", "0.00", "#,##0", "#,##0.0", "#,##0.00"};
        // A negative sample with thousands and decimals makes the codes differ visibly in sign,
        // grouping and rounding.
        sample = -1234.12;
    } else if (rbCurrency->isChecked()) {
        FCodes = {QStringLiteral("0 €"),     QStringLiteral("0.00 €"),    QStringLiteral("#,##0 €"),
                  QStringLiteral("#,##0.0 €"), QStringLiteral("#,##0.00 €"), QStringLiteral("0 $"),
                  QStringLiteral("0.00 $"),  QStringLiteral("#,##0 $"),   QStringLiteral("#,##0.0 $"),
                  QStringLiteral("#,##0.00 $")};
        sample = -1234.12;
    } else if (rbDate->isChecked()) {
        FCodes = {"DD.MM.YY",          "DD.MM.YYYY",         "DD. MMMM YYYY",     "D. MMM YY",
                  "D. MMM YYYY",       "D. MMM. YYYY",       "D. MMMM YYYY",      "DDD, D. MMM YY",
                  "DDD, DD.MMM YY",    "DDD, D. MMMM YYYY",  "DDDD, D. MMMM YYYY", "MM-DD",
                  "YY-MM-DD",          "YYYY-MM-DD",         "MM.YY",             "DD.MMM",
                  "MMMM",              "DD.MM.YY HH:MM",     "DD.MM.YYYY HH:MM:SS"};
        // The current moment serves as sample, so the rows show today's date; it is taken once per
        // fill and does not tick on.
        sample = qvdt::Now();
    } else if (rbTime->isChecked()) {
        FCodes = {"HH:MM", "HH:MM:SS", "DD.MM.YY HH:MM", "DD.MM.YYYY HH:MM:SS"};
        sample = qvdt::Now();
    } else if (rbMixed->isChecked()) {
        FCodes = {"0%", "0.00%", "0.00E+000", "0.00E+00"};
        sample = 13;
    } else {
        return; // no kind checked: an empty list
    }
    ListBox1->addItem(QStringLiteral("Standard"));
    for (const QString& code : FCodes)
        ListBox1->addItem(FormatNumberWithCode(sample, code));
    // The signals are still blocked here, so selecting "Standard" does not reach the edit; the
    // next line empties it by hand to match.
    ListBox1->setCurrentRow(0);
    dfFormatCode->clear();
}

// Copies the code of the current row into the edit, replacing what was typed there. The row is -1
// when the list has no current entry, and then the edit is left alone.
void TdlgSpreadsheetFormat::ListBox1Click()
{
    const int row = ListBox1->currentRow();
    if (row < 0)
        return;
    // Rows are shifted by one against FCodes: with the numbers kind, row 3 gives FCodes[2],
    // "#,##0". Row 0 gives an empty text, which means no format, and value() also yields an empty
    // text for an index out of range.
    dfFormatCode->setText(row == 0 ? QString() : FCodes.value(row - 1));
}
