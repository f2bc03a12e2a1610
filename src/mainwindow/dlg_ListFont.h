#pragma once
// The font of a list (note tree, table notes, organizer lists): TMyListFont
// keeps the choice, TdlgListFont edits it. The dialog's texts are fixed
// English texts of the form.
#include <QDialog>
#include <QFont>
#include <QString>

#include <functional>

class QFontDialog;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;
class TAnsiIniFile;
class TQVCheckBox;

// Runs the font dialog on font; true and the chosen font on OK. A family
// this system lacks is drawn by a stand-in; the dialog opens at that
// stand-in in the font's own style, and when it is kept the font keeps its
// own family. prepare may add to the dialog before it shows.
bool ChooseFontInDialog(QWidget* owner, QFont& font, const QString& title = QString(),
                        const std::function<void(QFontDialog&)>& prepare = {});

class TMyListFont
{
public:
    // The list uses its default font; name and size then are the defaults.
    bool UseDefaultFont = true;
    QString FontName;
    int FontSize = 0;
    // Pixels added to the list's row height, -5 to 20.
    int IncreaseRowSize = 0;

    // UseDefaultFont on, no row increase, and the default font: "Arial" 9
    // for the spreadsheet font, the user-interface font otherwise.
    void SetDefaults(bool isSpreadsheet);
    // Reads the four keys of the section; when UseDefaultFont is then on,
    // SetDefaults replaces the stored name and size.
    void LoadFromIni(const TAnsiIniFile& ini, const QString& section, bool isSpreadsheet);
    void SaveToIni(TAnsiIniFile& ini, const QString& section) const;
    // Edits the object in TdlgListFont; true when the user pressed OK.
    bool Execute(QWidget* owner = nullptr);
};

// Lets the settings record create its three list fonts (each with its
// defaults). Called before the record is filled.
void RegisterListFontFactory();

class TdlgListFont : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgListFont(QWidget* owner = nullptr);

    TQVCheckBox* cbUseDefault = nullptr;
    QLabel* LabelFont = nullptr;
    QPushButton* pbFont = nullptr;
    QLabel* LabelLineHeight = nullptr;
    QSpinBox* dfIncreaseLineHeight = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // The font of the font dialog FontDialog1 (only its name and size count).
    QFont FontDialogFont;

    void FormCreate();
    void FormShow();
    void pbFontClick();
    void cbUseDefaultClick();
    // LabelFont from the font dialog's font: name, ",  ", size.
    void UpdateFontLabel();

protected:
    void showEvent(QShowEvent* event) override;
};
