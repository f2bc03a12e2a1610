#pragma once
// The common form of the two list dialogs of the TAB-separated list files
// (external tools, note folders): a list of the lines, New, Edit, Delete and
// Close. Every close sorts the lines and writes the file with its backups.
#include <QDialog>
#include <QStringList>

class QHBoxLayout;
class QPushButton;
class QTreeWidget;

class TListFileDialog : public QDialog
{
    Q_OBJECT
public:
    // Loads the file (sorted, blank lines dropped); columns: the headers of
    // a list with several columns, none for a plain list.
    TListFileDialog(QWidget* parent, const QString& fileName, const QStringList& columns);

    // The lines of the file as edited.
    QStringList Lines;
    QTreeWidget* List = nullptr;
    QPushButton* pbNew = nullptr;
    QPushButton* pbEdit = nullptr;
    QPushButton* pbDelete = nullptr;
    QPushButton* OKBtn = nullptr;

    // The index of the selected line, -1 for none.
    int SelectedIndex() const;
    void SelectIndex(int index);
    // Appends a line (shown at the end until the dialog opens again) or
    // replaces the selected one.
    void AddLine(const QString& line);
    void ReplaceSelectedLine(const QString& line);

    void pbNewClick();
    void pbEditClick();
    // Asks text 1006; on Yes the selected line goes.
    void pbDeleteClick();
    // Rotates the backups, sorts and writes the file (every close), unless
    // the file was there but could not be read: then it stays as it is.
    void FormClose();
    void UpdateButtons();

    void done(int result) override;

protected:
    // Runs the editor of one line (isNew: a new line).
    virtual void editLine(bool isNew) = 0;
    // The texts of a line's columns.
    virtual QStringList columnTexts(const QString& line) const = 0;
    // The row of buttons, for dialogs that add their own.
    QHBoxLayout* buttonRow = nullptr;
    // Fills the list from Lines; call at the end of a subclass constructor.
    void fillList();

private:
    QString FFileName;
    bool FClosed = false;
    bool FUnreadable = false;
};
