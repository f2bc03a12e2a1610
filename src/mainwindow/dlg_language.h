#pragma once
// The choice of the user-interface language among the language files in
// the "lang" folder of the program folder. The dialog's own texts are
// fixed, so it reads the same whatever language is active.
#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class TQVComboBox;

// The names of the "*.lng" files of the folder (extension in any case),
// without the extension, in lower case, sorted, each once.
QStringList LanguageChoices(const QString& folder);
// The entry to preselect for the language file name in use: that name
// without ".lng" (any case) in lower case, else "english", else none.
QString PreselectedLanguage(const QStringList& choices, const QString& language);
// The language file for the chosen entry; "english.lng" for none.
QString LanguageFileForChoice(const QString& choice);
// The "lang" folder of the program, with a trailing "/".
QString LanguageFolder();

class TdlgLanguage : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgLanguage(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    TQVComboBox* cmbLanguage = nullptr;
    QPushButton* OKBtn = nullptr;

    // Stores the choice in AAA.Language and closes.
    void OKBtnClick();
};
