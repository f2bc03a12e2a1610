#pragma once
// The dialogs of the rich-text editing commands (font, paragraph, border
// and background, lists, symbol, picture properties, paste special, insert
// table and table properties, find and replace) and the routines that show
// one on an editor and apply its values through richtextcommands.h.
//
// Each Execute... routine does nothing for a read-only editor when its
// dialog would change the text (find works on read-only notes, replace
// does not). The dialogs read their texts from the language file.
#include <QDialog>
#include <QPointer>

#include "qvcolor.h"
#include "richtextcommands.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QVRichEdit;

// A button that shows a colour and lets the user pick another; with
// allowNone it also offers "no colour" (clNone).
class ColorPickButton : public QWidget
{
    Q_OBJECT
public:
    ColorPickButton(TColor color, bool allowNone, QWidget* parent = nullptr);
    TColor color() const { return color_; }
    void setColor(TColor color);
    // The user chose a colour at least once.
    bool changed() const { return changed_; }

private:
    void updateSwatch();
    class QPushButton* button_ = nullptr;
    TColor color_;
    bool changed_ = false;
};

class TdlgRichFont : public QDialog
{
    Q_OBJECT
public:
    TdlgRichFont(const QVRichEdit* editor, QWidget* parent = nullptr);
    // Only what the user changed.
    richedit::FontChange Change() const;

    QFontComboBox* cbFontName = nullptr;
    QComboBox* cbFontSize = nullptr;
    QCheckBox* cbBold = nullptr;
    QCheckBox* cbItalic = nullptr;
    QCheckBox* cbUnderline = nullptr;
    QCheckBox* cbStrikeOut = nullptr;
    ColorPickButton* pbColor = nullptr;
    ColorPickButton* pbBackColor = nullptr;
    QComboBox* cbPosition = nullptr;

private:
    richedit::CaretTextState start_;
    int startPosition_ = 0;
};

class TdlgRichParagraph : public QDialog
{
    Q_OBJECT
public:
    TdlgRichParagraph(const richedit::ParagraphSettings& settings, QWidget* parent = nullptr);
    richedit::ParagraphSettings Settings() const;

    QComboBox* cbAlignment = nullptr;
    QDoubleSpinBox* dfLeftIndent = nullptr;
    QDoubleSpinBox* dfRightIndent = nullptr;
    QDoubleSpinBox* dfFirstLine = nullptr;
    QDoubleSpinBox* dfSpaceBefore = nullptr;
    QDoubleSpinBox* dfSpaceAfter = nullptr;
    QComboBox* cbSpacing = nullptr;
    QDoubleSpinBox* dfSpacingValue = nullptr;
};

class TdlgParagraphBorder : public QDialog
{
    Q_OBJECT
public:
    TdlgParagraphBorder(const richedit::ParagraphBorder& border, QWidget* parent = nullptr);
    richedit::ParagraphBorder Border() const;

    ColorPickButton* pbBackground = nullptr;
    QDoubleSpinBox* dfBorderWidth = nullptr;
    ColorPickButton* pbBorderColor = nullptr;
    QDoubleSpinBox* dfPadding = nullptr;
};

class TdlgRichList : public QDialog
{
    Q_OBJECT
public:
    TdlgRichList(QTextListFormat::Style current, QWidget* parent = nullptr);
    // ListStyleUndefined for "no list".
    QTextListFormat::Style Style() const;

    QListWidget* lbStyles = nullptr;
};

class TdlgInsertSymbol : public QDialog
{
    Q_OBJECT
public:
    TdlgInsertSymbol(const QString& fontFamily, QWidget* parent = nullptr);
    // The chosen character (empty when none).
    QString Symbol() const;
    QString FontFamily() const;

    QFontComboBox* cbFont = nullptr;
    QComboBox* cbRange = nullptr;
    QTableWidget* gridSymbols = nullptr;

private:
    void fillGrid();
};

class TdlgPictureProperties : public QDialog
{
    Q_OBJECT
public:
    TdlgPictureProperties(QSizeF size, QSizeF naturalSize, QWidget* parent = nullptr);
    QSizeF PictureSize() const;

    QSpinBox* dfWidth = nullptr;
    QSpinBox* dfHeight = nullptr;
    QCheckBox* cbKeepRatio = nullptr;

private:
    QSizeF natural_;
    bool adjusting_ = false;
};

class TdlgPasteSpecial : public QDialog
{
    Q_OBJECT
public:
    TdlgPasteSpecial(const QList<richedit::PasteForm>& forms, QWidget* parent = nullptr);
    richedit::PasteForm Form() const;

    QListWidget* lbForms = nullptr;

private:
    QList<richedit::PasteForm> forms_;
};

// Insert table (with rows and columns) and table properties (without).
class TdlgRichTable : public QDialog
{
    Q_OBJECT
public:
    TdlgRichTable(const richedit::TableSettings& settings, bool insert, QWidget* parent = nullptr);
    richedit::TableSettings Settings() const;

    QSpinBox* dfRows = nullptr;
    QSpinBox* dfCols = nullptr;
    QComboBox* cbWidthMode = nullptr;
    QSpinBox* dfWidth = nullptr;
    QDoubleSpinBox* dfBorderWidth = nullptr;
    ColorPickButton* pbBorderColor = nullptr;
    QDoubleSpinBox* dfCellSpacing = nullptr;
    QDoubleSpinBox* dfCellPadding = nullptr;
    ColorPickButton* pbBackground = nullptr;
    QComboBox* cbAlignment = nullptr;

private:
    richedit::TableSettings start_;
};

// Find (and, with replace, replace) in one editor. The search text and
// options are kept for Find next.
class TdlgRichFind : public QDialog
{
    Q_OBJECT
public:
    TdlgRichFind(QVRichEdit* editor, bool replace, QWidget* parent = nullptr);

    void FindNextClick();
    void ReplaceClick();
    void ReplaceAllClick();

    QLineEdit* dfFind = nullptr;
    QLineEdit* dfReplace = nullptr;
    QCheckBox* cbMatchCase = nullptr;
    QCheckBox* cbWholeWords = nullptr;
    QCheckBox* cbBackwards = nullptr;

private:
    richedit::FindOptions options() const;
    void remember();
    QPointer<QVRichEdit> editor_;
};

// The search of the last find dialog (text and options).
struct RichFindState
{
    QString text;
    QString replacement;
    richedit::FindOptions options;
};
RichFindState& LastRichFind();

namespace richedit {

bool ExecuteFontDialog(QVRichEdit* editor, QWidget* parent);
bool ExecuteParagraphDialog(QVRichEdit* editor, QWidget* parent);
bool ExecuteParagraphBorderDialog(QVRichEdit* editor, QWidget* parent);
bool ExecuteListDialog(QVRichEdit* editor, QWidget* parent);
bool ExecuteSymbolDialog(QVRichEdit* editor, QWidget* parent);
bool ExecutePicturePropertiesDialog(QVRichEdit* editor, QWidget* parent);
bool ExecutePasteSpecialDialog(QVRichEdit* editor, QWidget* parent);
// The file dialog for a picture, then InsertPictureFile; a file that is no
// picture gets a message.
bool ExecuteInsertPictureDialog(QVRichEdit* editor, QWidget* parent);
// The file dialog, then InsertFile; a file that cannot be inserted gets a
// message naming it.
bool ExecuteInsertFileDialog(QVRichEdit* editor, QWidget* parent);
// The colour dialog, then the text or background colour.
bool ExecuteTextColorDialog(QVRichEdit* editor, QWidget* parent);
bool ExecuteTextBackColorDialog(QVRichEdit* editor, QWidget* parent);
// The insert-table dialog, started with the presets; the new table or none.
QTextTable* ExecuteInsertTableDialog(QVRichEdit* editor, const TableSettings& presets, QWidget* parent);
bool ExecuteTablePropertiesDialog(QVRichEdit* editor, QWidget* parent);
// Find and replace (modal); replace only for an editable editor.
void ExecuteFindDialog(QVRichEdit* editor, QWidget* parent);
void ExecuteReplaceDialog(QVRichEdit* editor, QWidget* parent);
// The last search again; without one the find dialog opens. A search that
// finds nothing says so.
void FindNextAgain(QVRichEdit* editor, QWidget* parent);

} // namespace richedit
