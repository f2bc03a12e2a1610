#pragma once
// TdlgSpreadsheetFormat: picks the number-format code for the selected cells
// of a table. A kind of format (text, numbers, date, time, currency, mixed)
// fills the list with its codes and a sample of each; a click puts the code
// into the edit, where any other code may be typed. The result is the modal
// result and the text of dfFormatCode (empty: no format).
#include <QDialog>
#include <QStringList>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class TdlgSpreadsheetFormat : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgSpreadsheetFormat(QWidget* AOwner = nullptr);
    ~TdlgSpreadsheetFormat() override;

    QRadioButton* rbText = nullptr;
    QRadioButton* rbNumbers = nullptr;
    QRadioButton* rbDate = nullptr;
    QRadioButton* rbTime = nullptr;
    QRadioButton* rbCurrency = nullptr;
    QRadioButton* rbMixed = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLineEdit* dfFormatCode = nullptr;
    QLabel* LabelFormatCode = nullptr;
    QPushButton* pbOK = nullptr;
    QPushButton* pbCancel = nullptr;
    QAction* ActionClose = nullptr;

    // Fills the list for the checked kind of format.
    void ActionFillList();
    void ListBox1Click();
    // The codes shown in the list (entry i + 1 shows code i).
    const QStringList& FormatCodes() const { return FCodes; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList FCodes;
};
