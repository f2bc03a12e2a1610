/*
 * Lists a note's bookmarks and jumps to or deletes the selected one. Showing the dialog runs
 * FillList, which reads the bookmarks from the editor's document into bookmarks_ and adds one row
 * per entry. From then on a row number is also the index into bookmarks_, so GotoSelected and
 * pbDeleteClick look up their entry by the current row. Note has to be set before the dialog is
 * shown, otherwise the list stays empty and both do nothing.
 */
#include "dlg_bookmark.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "mynote.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "qvrichedit.h"

void ShowBookmarkPosition(QVRichEdit* editor, int position)
{
    if (!editor)
        return;
    editor->showPosition(position, 1.0 / 3.0);
}

TdlgBookmark::TdlgBookmark(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgBookmark"));
    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    pbDelete = new QPushButton(this);
    pbDelete->setObjectName(QStringLiteral("pbDelete"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addSpacing(12);
    buttons->addWidget(pbDelete);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    resize(380, 300);

    PrepareForm(this);
    setWindowTitle(GetText(2217));
    // A screen reader names the list of bookmarks by the dialog.
    ListView1->setAccessibleName(windowTitle());
    OKBtn->setText(GetText(1003));
    CancelBtn->setText(GetText(1004));
    pbDelete->setText(GetText(1009));

    connect(OKBtn, &QPushButton::clicked, this, &TdlgBookmark::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(pbDelete, &QPushButton::clicked, this, &TdlgBookmark::pbDeleteClick);
    connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });
}

void TdlgBookmark::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FillList();
    ListView1->setFocus();
}

void TdlgBookmark::FillList()
{
    ListView1->clear();
    bookmarks_.clear();
    if (!Note || !Note->RichEdit)
        return;
    bookmarks_ = qvrichtext::Bookmarks(*Note->RichEdit->document());
    for (const qvrichtext::Bookmark& bookmark : bookmarks_)
        ListView1->addItem(bookmark.name);
    if (ListView1->count() > 0)
        ListView1->setCurrentRow(0);
}

// currentRow() is -1 in an empty list, which the range check turns into false.
bool TdlgBookmark::GotoSelected()
{
    const int row = ListView1->currentRow();
    if (!Note || !Note->RichEdit || row < 0 || row >= bookmarks_.size())
        return false;
    ShowBookmarkPosition(Note->RichEdit, bookmarks_.at(row).position);
    return true;
}

void TdlgBookmark::OKBtnClick()
{
    GotoSelected();
    accept();
}

void TdlgBookmark::ListView1DblClick()
{
    GotoSelected();
}

void TdlgBookmark::pbDeleteClick()
{
    const int row = ListView1->currentRow();
    if (!Note || !Note->RichEdit || Note->RichEdit->isReadOnly() || row < 0 || row >= bookmarks_.size())
        return;
    const qvrichtext::Bookmark bookmark = bookmarks_.at(row);
    // Only this bookmark goes, not others of the same name.
    QTextDocument* document = Note->RichEdit->document();
    // The bookmark is a name in the format of the single character at its position: for position
    // 10 the selection runs from 10 to 11, and charFormat() then gives the format of character 10.
    QTextCursor cursor(document);
    cursor.setPosition(bookmark.position);
    cursor.setPosition(bookmark.position + 1, QTextCursor::KeepAnchor);
    QTextCharFormat format = cursor.charFormat();
    QStringList names = format.anchorNames();
    names.removeOne(bookmark.name);
    // The anchor flag stays when the character also belongs to a link, since the link needs it.
    if (names.isEmpty()) {
        format.clearProperty(QTextFormat::AnchorName);
        if (format.anchorHref().isEmpty())
            format.setAnchor(false);
    } else {
        format.setAnchorNames(names);
    }
    // Replaces the whole format; a merge would leave the cleared name property in place.
    cursor.setCharFormat(format);
    Note->RichEdit->setModified(true);
    // takeItem hands over the row, so it is deleted here; the entry of the same index goes with it
    // to keep rows and bookmarks_ in step. The other positions stay valid, as only a format
    // changed and no text.
    delete ListView1->takeItem(row);
    bookmarks_.removeAt(row);
    ListView1->setFocus();
}
