/*
 * Builds a small dialog whose list comes from the language files on disk and whose result goes
 * into the shared record AAA. The constructor scans the folder, fills the box and preselects the
 * entry for AAA.Language; the button turns the shown entry back into a file name. The free
 * functions do the name handling without touching any widget.
 */
#include "dlg_language.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "QVComboBox.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_forms.h"

QString LanguageFolder()
{
    const QString programDir = AAA.ProgramDir.isEmpty() ? ProgramFolder() : AAA.ProgramDir;
    return IncludeTrailingSlash(programDir) + QStringLiteral("lang/");
}

QStringList LanguageChoices(const QString& folder)
{
    QStringList choices;
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        // The length test drops a file named just ".lng", so no entry is ever empty; "German.LNG"
        // gives "german".
        if (name.size() > 4 && name.right(4).toLower() == QLatin1String(".lng"))
            choices.append(name.left(name.size() - 4).toLower());
    }
    std::sort(choices.begin(), choices.end());
    // Names that differ only in letter case are one language.
    choices.removeDuplicates();
    return choices;
}

QString PreselectedLanguage(const QStringList& choices, const QString& language)
{
    const QString current = StringReplaceEx(language, QStringLiteral(".lng"), QString(), true).toLower();
    if (choices.contains(current))
        return current;
    if (choices.contains(QStringLiteral("english")))
        return QStringLiteral("english");
    return {};
}

QString LanguageFileForChoice(const QString& choice)
{
    return choice.isEmpty() ? QStringLiteral("english.lng") : choice + QStringLiteral(".lng");
}

TdlgLanguage::TdlgLanguage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgLanguage"));
    setWindowTitle(QStringLiteral("Language..."));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Select Language:"), this);
    cmbLanguage = new TQVComboBox(this);
    cmbLanguage->setEditable(false);
    layout->addWidget(Label1);
    layout->addWidget(cmbLanguage);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("Close"), this);
    OKBtn->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &TdlgLanguage::OKBtnClick);
    PrepareForm(this);

    const QStringList choices = LanguageChoices(LanguageFolder());
    cmbLanguage->addItems(choices);
    // With no match the empty name is not in the list, so the index is -1 and nothing is selected;
    // the button then reads an empty text and stores "english.lng".
    cmbLanguage->setCurrentIndex(int(choices.indexOf(PreselectedLanguage(choices, AAA.Language))));
}

void TdlgLanguage::OKBtnClick()
{
    // Only this button writes the record; leaving with Escape keeps the old language.
    AAA.Language = LanguageFileForChoice(cmbLanguage->currentText());
    accept();
}
