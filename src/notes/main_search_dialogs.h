#pragma once
// TFindDialog: the find dialog and, in replace mode, the replace dialog of
// table notes. It stays open beside the note (not modal); its buttons send
// Find and Replace, the note's grid does the searching.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFindDialog : public QDialog
{
    Q_OBJECT
public:
    TFindDialog(QWidget* parent, bool replaceMode);
    // Sets the texts from the language texts (also after a change of
    // language: the dialog is kept for the whole run).
    void ApplyLanguage();

    bool ReplaceMode() const { return replaceMode_; }
    QString FindText() const;
    void SetFindText(const QString& text);
    QString ReplaceText() const;
    // Searching downward (the replace dialog always searches downward).
    bool Down() const;
    void SetDown(bool down);
    bool MatchCase() const;
    bool WholeWord() const;

    QLabel* LabelFind = nullptr;
    QLineEdit* dfFind = nullptr;
    QLabel* LabelReplace = nullptr;
    QLineEdit* dfReplace = nullptr;
    QCheckBox* cbWholeWord = nullptr;
    QCheckBox* cbMatchCase = nullptr;
    QCheckBox* cbBackwards = nullptr;
    QPushButton* pbFindNext = nullptr;
    QPushButton* pbReplace = nullptr;
    QPushButton* pbReplaceAll = nullptr;
    QPushButton* pbClose = nullptr;

signals:
    void Find();
    // all: replace every occurrence.
    void Replace(bool all);

private:
    bool replaceMode_ = false;
};
