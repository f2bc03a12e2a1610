/*
 * Loads a list file into Lines, shows one row per line and writes the lines back when the dialog
 * closes. Row and line indexes must stay equal, since editing and deleting use the selected row's
 * index on Lines. Subclasses supply the column texts and the line editor, which reports back
 * through AddLine or ReplaceSelectedLine. Closing by any route passes through done, which saves
 * once. FUnreadable blocks both editing and saving.
 */
#include "listfiledialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "main_listfiles.h"
#include "mytool.h"
#include "mytranstext.h"
#include "myvt.h"

TListFileDialog::TListFileDialog(QWidget* parent, const QString& fileName, const QStringList& columns)
    : QDialog(parent), FFileName(fileName)
{
    bool readable = true;
    Lines = LoadListForEditing(fileName, &readable);
    FUnreadable = !readable;

    auto* layout = new QVBoxLayout(this);
    List = new QTreeWidget(this);
    List->setRootIsDecorated(false);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    if (columns.isEmpty()) {
        List->setColumnCount(1);
        List->setHeaderHidden(true);
    } else {
        List->setColumnCount(int(columns.size()));
        List->setHeaderLabels(columns);
        // The last column is left out because the header stretches it over the remaining width:
        // with three columns, 0 and 1 get 200 pixels.
        for (int c = 0; c + 1 < columns.size(); ++c)
            List->setColumnWidth(c, 200);
    }
    layout->addWidget(List, 1);

    buttonRow = new QHBoxLayout;
    pbNew = new QPushButton(GetText(1002), this);
    pbEdit = new QPushButton(GetText(1008), this);
    pbDelete = new QPushButton(GetText(1009), this);
    OKBtn = new QPushButton(GetText(1010), this);
    OKBtn->setDefault(true);
    buttonRow->addWidget(pbNew);
    buttonRow->addWidget(pbEdit);
    buttonRow->addWidget(pbDelete);
    buttonRow->addStretch(1);
    buttonRow->addWidget(OKBtn);
    layout->addLayout(buttonRow);

    connect(pbNew, &QPushButton::clicked, this, &TListFileDialog::pbNewClick);
    connect(pbEdit, &QPushButton::clicked, this, &TListFileDialog::pbEditClick);
    connect(pbDelete, &QPushButton::clicked, this, &TListFileDialog::pbDeleteClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(List, &QTreeWidget::itemSelectionChanged, this, &TListFileDialog::UpdateButtons);
    connect(List, &QTreeWidget::itemDoubleClicked, this, [this] { pbEditClick(); });
    resize(500, 300);
    // A list that is there but cannot be read is not saved over: it would
    // be replaced by the empty list shown.
    if (FUnreadable) {
        // Edit and Delete are kept disabled by UpdateButtons, which tests the same flag.
        pbNew->setEnabled(false);
        ShowInfoMessage(GetText(3404) + QStringLiteral("\r\n\r\n") + fileName);
    }
}

void TListFileDialog::fillList()
{
    VtApplyDefaultFont(this, List);
    // Clearing also drops the selection, so a caller that wants to keep it must note the index
    // first and select it again.
    List->clear();
    for (const QString& line : Lines) {
        auto* item = new QTreeWidgetItem(List);
        const QStringList texts = columnTexts(line);
        for (int c = 0; c < texts.size(); ++c)
            item->setText(c, texts.at(c));
    }
    UpdateButtons();
}

int TListFileDialog::SelectedIndex() const
{
    const QList<QTreeWidgetItem*> selected = List->selectedItems();
    return selected.isEmpty() ? -1 : List->indexOfTopLevelItem(selected.first());
}

void TListFileDialog::SelectIndex(int index)
{
    List->clearSelection();
    // An index outside the list gives no item and leaves nothing selected.
    if (QTreeWidgetItem* item = List->topLevelItem(index)) {
        item->setSelected(true);
        List->setCurrentItem(item);
    }
    UpdateButtons();
}

void TListFileDialog::UpdateButtons()
{
    const bool selected = !FUnreadable && !Lines.isEmpty() && SelectedIndex() >= 0;
    pbEdit->setEnabled(selected);
    pbDelete->setEnabled(selected);
}

void TListFileDialog::AddLine(const QString& line)
{
    Lines.append(line);
    fillList();
}

void TListFileDialog::ReplaceSelectedLine(const QString& line)
{
    // Taken before fillList, which loses the selection; SelectIndex then restores it on the same
    // row.
    const int index = SelectedIndex();
    if (index < 0 || index >= Lines.size())
        return;
    Lines[index] = line;
    fillList();
    SelectIndex(index);
}

void TListFileDialog::pbNewClick()
{
    editLine(true);
    UpdateButtons();
}

void TListFileDialog::pbEditClick()
{
    // A double click arrives here without going through the Edit button, so its disabled state is
    // no protection.
    if (SelectedIndex() < 0)
        return;
    editLine(false);
    UpdateButtons();
}

void TListFileDialog::pbDeleteClick()
{
    const int index = SelectedIndex();
    if (index < 0 || index >= Lines.size())
        return;
    if (AskYesNoCancel(GetText(1006)) != IDYES)
        return;
    // Line and row go together, without refilling the list. takeTopLevelItem hands over ownership
    // of the row, hence the delete.
    Lines.removeAt(index);
    delete List->takeTopLevelItem(index);
    UpdateButtons();
}

void TListFileDialog::FormClose()
{
    if (FClosed)
        return;
    // Set before saving, so a second call neither writes again nor repeats the message after a
    // failure.
    FClosed = true;
    if (FUnreadable)
        return;
    if (!SaveEditedList(FFileName, Lines))
        ShowInfoMessage(GetText(3400) + QStringLiteral("\r\n\r\n") + FFileName);
}

void TListFileDialog::done(int result)
{
    // accept and reject both end in done, and closing the window or pressing Escape leads to
    // reject, so the edits are saved then as well. A failed save shows its message while the
    // dialog is still open, and the dialog closes all the same.
    FormClose();
    QDialog::done(result);
}
