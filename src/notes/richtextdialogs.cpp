/*
 * Builds the dialogs for formatting, inserting, pasting and searching in a QVRichEdit, together
 * with the routines that run them. A typical routine checks that the editor can be changed, fills
 * a dialog from the state at the caret, runs it modally, and passes the values read back to a
 * function that edits the document. Cancelling leaves the document alone and returns false or a
 * null pointer. Find and replace works differently: its dialog acts on the editor while it is open
 * and keeps its last input in one shared state, which FindNextAgain reuses without a dialog.
 * Captions come from GetText by number, so a number and the control it labels must stay together.
 */
#include "richtextdialogs.h"

#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "qvrichedit.h"
#include "richtextcommands_p.h"

#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextList>
#include <QTextTable>
#include <QVBoxLayout>

namespace {

// Gives a dialog its confirm and cancel buttons with texts from GetText instead of Qt's standard
// captions. The roles decide which signal a button raises, and those signals end exec() with
// Accepted or Rejected. The box is a child of the dialog, which deletes it.
QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(GetText(1003), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(GetText(1004), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Makes a spin box for whole pixels. With zero decimals setValue rounds, so 12.6 becomes 13, and a
// value outside the range is pulled to the nearer limit. Reading the box back can therefore differ
// from the value passed in, even if nobody touched it.
QDoubleSpinBox* lengthBox(QWidget* parent, double value, double minimum = 0, double maximum = 2000)
{
    auto* box = new QDoubleSpinBox(parent);
    // The range has to be set before the value: a new spin box ends at 99.99, so a value of 300
    // would be cut down if it were set first.
    box->setRange(minimum, maximum);
    box->setDecimals(0);
    box->setSuffix(QStringLiteral(" px"));
    box->setValue(value);
    return box;
}

// Stores the Qt alignment flag as item data, so callers read currentData() and do not depend on
// the order of the entries.
QComboBox* alignmentBox(QWidget* parent, Qt::Alignment alignment, bool withJustify)
{
    auto* box = new QComboBox(parent);
    box->addItem(GetText(3237), int(Qt::AlignLeft));
    box->addItem(GetText(3238), int(Qt::AlignHCenter));
    box->addItem(GetText(3239), int(Qt::AlignRight));
    if (withJustify)
        box->addItem(GetText(3240), int(Qt::AlignJustify));
    // The mask drops vertical flags, so AlignRight | AlignVCenter still finds the AlignRight
    // entry. A value with no entry, such as AlignJustify when withJustify is false, gives -1 and
    // falls back to the first entry, left.
    const int index = box->findData(int(alignment & Qt::AlignHorizontal_Mask));
    box->setCurrentIndex(index < 0 ? 0 : index);
    return box;
}

} // namespace

// ---------------------------------------------------------------------------
// Colour button
// ---------------------------------------------------------------------------

ColorPickButton::ColorPickButton(TColor color, bool allowNone, QWidget* parent)
    : QWidget(parent), color_(color)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new QPushButton(this);
    // Push buttons in a dialog are auto-default, so Enter could press this one while it has the
    // focus. Turning that off leaves Enter to the dialog's default button.
    button_->setAutoDefault(false);
    layout->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, [this] {
        const QColor start = qvcolor::ToQColor(color_);
        // clNone has no valid QColor to start from, so the picker then opens on black. A cancelled
        // picker returns an invalid colour, and in that case neither color_ nor changed_ is
        // touched.
        const QColor chosen = QColorDialog::getColor(start.isValid() ? start : QColor(Qt::black), this);
        if (chosen.isValid()) {
            color_ = qvcolor::FromQColor(chosen);
            changed_ = true;
            updateSwatch();
        }
    });
    // The extra button is the way for the user to get back to clNone, as the colour picker can
    // return just real colours. Callers pass true where "no colour" is a meaningful value, as for
    // backgrounds.
    if (allowNone) {
        auto* none = new QPushButton(GetText(3233), this);
        none->setAutoDefault(false);
        layout->addWidget(none);
        connect(none, &QPushButton::clicked, this, [this] {
            color_ = clNone;
            changed_ = true;
            updateSwatch();
        });
    }
    updateSwatch();
}

// Sets the colour from code. It leaves changed_ as it is, because that flag records a choice made
// by the user through one of the buttons.
void ColorPickButton::setColor(TColor color)
{
    color_ = color;
    updateSwatch();
}

// Redraws the button from color_ and has to run after each change to it. A colour without a valid
// QColor shows as text with no icon; the icon is cleared so that an earlier swatch does not
// remain.
void ColorPickButton::updateSwatch()
{
    const QColor color = qvcolor::ToQColor(color_);
    if (!color.isValid()) {
        button_->setText(GetText(3233));
        button_->setIcon(QIcon());
        return;
    }
    QPixmap swatch(24, 14);
    swatch.fill(color);
    // A mid-grey frame: a black or a white colour stays visible on a dark
    // as on a light button.
    QPainter painter(&swatch);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // A one-pixel pen draws the right and bottom edges one pixel outside the given rectangle.
    // Shrinking it by one keeps the frame inside the 24 by 14 pixmap.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    // Painting must end before the pixmap is handed to the icon, since a pixmap should not be
    // copied while a painter is still active on it.
    painter.end();
    button_->setIcon(QIcon(swatch));
    button_->setText(GetText(3232));
}

// ---------------------------------------------------------------------------
// Font
// ---------------------------------------------------------------------------

TdlgRichFont::TdlgRichFont(const QVRichEdit* editor, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgRichFont"));
    setWindowTitle(GetText(3220));
    // start_ keeps the values the dialog opens with. Change() compares the controls against it, so
    // it must not be altered later.
    start_ = richedit::CaretText(editor);
    const QTextCharFormat format = richedit::detail::CaretCharFormat(editor);
    auto* layout = new QFormLayout(this);
    cbFontName = new QFontComboBox(this);
    cbFontName->setCurrentFont(QFont(start_.fontFamily));
    layout->addRow(GetText(3221), cbFontName);
    cbFontSize = new QComboBox(this);
    cbFontSize->setEditable(true);
    for (int size : QFontDatabase::standardSizes())
        cbFontSize->addItem(QString::number(size));
    // The box is editable, so a size that is not among the standard ones, such as 13, still
    // appears as plain text.
    cbFontSize->setCurrentText(QString::number(start_.fontSize));
    layout->addRow(GetText(3222), cbFontSize);
    cbBold = new QCheckBox(GetText(3223), this);
    cbBold->setChecked(start_.bold);
    cbItalic = new QCheckBox(GetText(3224), this);
    cbItalic->setChecked(start_.italic);
    cbUnderline = new QCheckBox(GetText(3225), this);
    cbUnderline->setChecked(start_.underline);
    cbStrikeOut = new QCheckBox(GetText(3226), this);
    cbStrikeOut->setChecked(start_.strikeOut);
    auto* styles = new QHBoxLayout;
    for (QCheckBox* box : {cbBold, cbItalic, cbUnderline, cbStrikeOut})
        styles->addWidget(box);
    layout->addRow(styles);
    pbColor = new ColorPickButton(start_.color, false, this);
    layout->addRow(GetText(3227), pbColor);
    const QBrush background = format.background();
    // A format without a background brush is shown as clNone. Its brush colour would otherwise
    // read as black, as if the text had a black background.
    pbBackColor = new ColorPickButton(
        background.style() == Qt::NoBrush ? clNone : qvcolor::FromQColor(background.color()), true, this);
    layout->addRow(GetText(3228), pbBackColor);
    cbPosition = new QComboBox(this);
    cbPosition->addItem(GetText(3229), int(QTextCharFormat::AlignNormal));
    cbPosition->addItem(GetText(3230), int(QTextCharFormat::AlignSuperScript));
    cbPosition->addItem(GetText(3231), int(QTextCharFormat::AlignSubScript));
    // A vertical alignment that is not in the list, such as AlignMiddle, gives -1 and is shown as
    // the first entry. Keeping the corrected index rather than the format's own value means that
    // an untouched box still counts as unchanged.
    startPosition_ = qMax(0, cbPosition->findData(int(format.verticalAlignment())));
    cbPosition->setCurrentIndex(startPosition_);
    layout->addRow(cbPosition);
    layout->addRow(okCancel(this));
    PrepareForm(this);
}

// Returns just what differs from the opening state and leaves the other members of FontChange as
// they are by default. A selection with mixed formatting thus keeps the attributes the user did
// not touch: changing bold alone does not force one font or size on all of the text.
richedit::FontChange TdlgRichFont::Change() const
{
    richedit::FontChange change;
    if (cbFontName->currentFont().family() != start_.fontFamily)
        change.family = cbFontName->currentFont().family();
    bool ok = false;
    const double size = cbFontSize->currentText().toDouble(&ok);
    // An accepted size is held between 1 and 1638 points, so 2000 becomes 1638 and 0.6 becomes 1.
    if (ok && size > 0 && qRound(size) != start_.fontSize)
        change.pointSize = qBound(1.0, size, 1638.0);
    if (cbBold->isChecked() != start_.bold)
        change.bold = cbBold->isChecked();
    if (cbItalic->isChecked() != start_.italic)
        change.italic = cbItalic->isChecked();
    if (cbUnderline->isChecked() != start_.underline)
        change.underline = cbUnderline->isChecked();
    if (cbStrikeOut->isChecked() != start_.strikeOut)
        change.strikeOut = cbStrikeOut->isChecked();
    // Colours go by the changed flag, not by comparison. Picking the colour that is already shown
    // still counts as a change, which lets the user apply the caret's colour to a selection with
    // several colours.
    if (pbColor->changed())
        change.color = pbColor->color();
    if (pbBackColor->changed())
        change.backColor = pbBackColor->color();
    if (cbPosition->currentIndex() != startPosition_)
        change.verticalAlignment = cbPosition->currentData().toInt();
    return change;
}

// ---------------------------------------------------------------------------
// Paragraph
// ---------------------------------------------------------------------------

TdlgRichParagraph::TdlgRichParagraph(const richedit::ParagraphSettings& settings, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgRichParagraph"));
    setWindowTitle(GetText(3235));
    auto* layout = new QFormLayout(this);
    cbAlignment = alignmentBox(this, settings.alignment, true);
    layout->addRow(GetText(3236), cbAlignment);
    dfLeftIndent = lengthBox(this, settings.leftIndent);
    layout->addRow(GetText(3241), dfLeftIndent);
    dfRightIndent = lengthBox(this, settings.rightIndent);
    layout->addRow(GetText(3242), dfRightIndent);
    // The first line may start to the left of the other lines, as in a hanging indent, so this is
    // the one length here that accepts negative values.
    dfFirstLine = lengthBox(this, settings.firstLineIndent, -2000);
    layout->addRow(GetText(3243), dfFirstLine);
    dfSpaceBefore = lengthBox(this, settings.spaceBefore);
    layout->addRow(GetText(3244), dfSpaceBefore);
    dfSpaceAfter = lengthBox(this, settings.spaceAfter);
    layout->addRow(GetText(3245), dfSpaceAfter);
    cbSpacing = new QComboBox(this);
    using Spacing = richedit::ParagraphSettings::Spacing;
    cbSpacing->addItem(GetText(3247), int(Spacing::Single));
    cbSpacing->addItem(GetText(3248), int(Spacing::OneAndHalf));
    cbSpacing->addItem(GetText(3249), int(Spacing::Double));
    cbSpacing->addItem(GetText(3250), int(Spacing::Percent));
    cbSpacing->addItem(GetText(3251), int(Spacing::Fixed));
    // An unknown spacing kind gives -1 and falls back to the first entry. The item data holds the
    // enum value, and Settings() casts it back.
    cbSpacing->setCurrentIndex(qMax(0, cbSpacing->findData(int(settings.spacing))));
    dfSpacingValue = new QDoubleSpinBox(this);
    // The lower limit of 1 also applies to the value passed in: a stored spacing value of 0 is
    // shown, and read back, as 1.
    dfSpacingValue->setRange(1, 1000);
    dfSpacingValue->setDecimals(0);
    dfSpacingValue->setValue(settings.spacingValue);
    auto* spacing = new QHBoxLayout;
    spacing->addWidget(cbSpacing);
    spacing->addWidget(dfSpacingValue);
    layout->addRow(GetText(3246), spacing);
    // The number has a meaning for Percent and Fixed; for the other kinds the field is disabled
    // but keeps its value, so switching back brings it up again.
    auto updateValue = [this] {
        const auto kind = Spacing(cbSpacing->currentData().toInt());
        dfSpacingValue->setEnabled(kind == Spacing::Percent || kind == Spacing::Fixed);
    };
    connect(cbSpacing, &QComboBox::currentIndexChanged, this, updateValue);
    // The connection was made after the index was set, so no signal has run the lambda yet. This
    // call sets the enabled state for the opening value.
    updateValue();
    layout->addRow(okCancel(this));
    PrepareForm(this);
}

// Reads each control, changed or not, so the lengths come back as whole pixels.
// ExecuteParagraphDialog calls it once before and once after exec() to find out what the user
// really changed.
richedit::ParagraphSettings TdlgRichParagraph::Settings() const
{
    richedit::ParagraphSettings settings;
    settings.alignment = Qt::Alignment(cbAlignment->currentData().toInt());
    settings.leftIndent = dfLeftIndent->value();
    settings.rightIndent = dfRightIndent->value();
    settings.firstLineIndent = dfFirstLine->value();
    settings.spaceBefore = dfSpaceBefore->value();
    settings.spaceAfter = dfSpaceAfter->value();
    settings.spacing = richedit::ParagraphSettings::Spacing(cbSpacing->currentData().toInt());
    settings.spacingValue = dfSpacingValue->value();
    return settings;
}

// ---------------------------------------------------------------------------
// Border and background
// ---------------------------------------------------------------------------

TdlgParagraphBorder::TdlgParagraphBorder(const richedit::ParagraphBorder& border, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgParagraphBorder"));
    setWindowTitle(GetText(3252));
    auto* layout = new QFormLayout(this);
    pbBackground = new ColorPickButton(border.background, true, this);
    layout->addRow(GetText(3228), pbBackground);
    // Values above the limits of these fields are reduced on opening: a border width of 25 shows
    // as 20, and 20 is what Border() returns.
    dfBorderWidth = lengthBox(this, border.borderWidth, 0, 20);
    layout->addRow(GetText(3253), dfBorderWidth);
    pbBorderColor = new ColorPickButton(border.borderColor, false, this);
    layout->addRow(GetText(3254), pbBorderColor);
    dfPadding = lengthBox(this, border.padding, 0, 50);
    layout->addRow(GetText(3255), dfPadding);
    layout->addRow(okCancel(this));
    PrepareForm(this);
}

// Returns the complete border rather than a set of differences, so accepting the dialog hands over
// all four values even when nothing was edited.
richedit::ParagraphBorder TdlgParagraphBorder::Border() const
{
    richedit::ParagraphBorder border;
    border.background = pbBackground->color();
    border.borderWidth = dfBorderWidth->value();
    border.borderColor = pbBorderColor->color();
    border.padding = dfPadding->value();
    return border;
}

// ---------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------

TdlgRichList::TdlgRichList(QTextListFormat::Style current, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgRichList"));
    setWindowTitle(GetText(3256));
    auto* layout = new QVBoxLayout(this);
    lbStyles = new QListWidget(this);
    // Pairs a caption number with a list style. The order here is the order on screen, and the
    // first row doubles as the fallback selection.
    const std::pair<int, QTextListFormat::Style> styles[] = {
        {3257, QTextListFormat::ListStyleUndefined}, {3258, QTextListFormat::ListDisc},
        {3259, QTextListFormat::ListCircle},         {3260, QTextListFormat::ListSquare},
        {3261, QTextListFormat::ListDecimal},        {3262, QTextListFormat::ListLowerAlpha},
        {3263, QTextListFormat::ListUpperAlpha},     {3264, QTextListFormat::ListLowerRoman},
        {3265, QTextListFormat::ListUpperRoman},
    };
    for (const auto& [text, style] : styles) {
        // Passing the list widget to the constructor both appends the item and gives the widget
        // ownership of it.
        auto* item = new QListWidgetItem(GetText(text), lbStyles);
        item->setData(Qt::UserRole, int(style));
        if (style == current)
            lbStyles->setCurrentItem(item);
    }
    // A current style that is not in the table selects no row, so the first one is chosen. This
    // way the dialog opens with a valid selection that Enter can accept.
    if (!lbStyles->currentItem())
        lbStyles->setCurrentRow(0);
    connect(lbStyles, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(lbStyles);
    layout->addWidget(okCancel(this));
    PrepareForm(this);
}

// The style is read from the item data, not from the row number, so the table can be reordered
// freely. With no current item the result is ListStyleUndefined.
QTextListFormat::Style TdlgRichList::Style() const
{
    const QListWidgetItem* item = lbStyles->currentItem();
    return item ? QTextListFormat::Style(item->data(Qt::UserRole).toInt())
                : QTextListFormat::ListStyleUndefined;
}

// ---------------------------------------------------------------------------
// Symbol
// ---------------------------------------------------------------------------

namespace {

// A run of Unicode code points with both ends included, so its size is last - first + 1.
struct SymbolRange
{
    int text;
    char32_t first;
    char32_t last;
};

// Ranges of the symbol grid; the text numbers name them.
const SymbolRange symbolRanges[] = {
    {3340, 0x0020, 0x00FF}, {3341, 0x0100, 0x024F}, {3342, 0x0370, 0x03FF}, {3343, 0x0400, 0x04FF},
    {3344, 0x2000, 0x206F}, {3345, 0x20A0, 0x20CF}, {3346, 0x2100, 0x214F}, {3347, 0x2190, 0x21FF},
    {3348, 0x2200, 0x22FF}, {3349, 0x2500, 0x257F}, {3350, 0x25A0, 0x25FF}, {3351, 0x2600, 0x26FF},
    {3352, 0x2700, 0x27BF},
};
constexpr int SymbolColumns = 16;

} // namespace

TdlgInsertSymbol::TdlgInsertSymbol(const QString& fontFamily, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgInsertSymbol"));
    setWindowTitle(GetText(3266));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    cbFont = new QFontComboBox(this);
    cbFont->setCurrentFont(QFont(fontFamily));
    top->addRow(GetText(3221), cbFont);
    cbRange = new QComboBox(this);
    // The entries are added in array order and carry no item data. fillGrid() uses the combo index
    // directly as the index into symbolRanges, so the two must stay in the same order.
    for (const SymbolRange& range : symbolRanges)
        cbRange->addItem(GetText(range.text));
    top->addRow(GetText(3267), cbRange);
    layout->addLayout(top);
    gridSymbols = new QTableWidget(this);
    gridSymbols->setColumnCount(SymbolColumns);
    gridSymbols->horizontalHeader()->hide();
    gridSymbols->verticalHeader()->hide();
    gridSymbols->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    gridSymbols->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridSymbols->setSelectionMode(QAbstractItemView::SingleSelection);
    gridSymbols->setMinimumSize(520, 300);
    layout->addWidget(gridSymbols);
    // okCancel() is not used here because the confirm button carries its own caption; the roles
    // and connections are the same.
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(GetText(3268), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(GetText(1004), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // These connections come after the grid has been created. Filling the range box already
    // changes its current index, and a connection made before that would run fillGrid() without a
    // grid.
    connect(cbFont, &QFontComboBox::currentFontChanged, this, [this] { fillGrid(); });
    connect(cbRange, &QComboBox::currentIndexChanged, this, [this] { fillGrid(); });
    // Double-clicking a symbol accepts the dialog at once. A cell without a symbol is ignored, so
    // the dialog stays open.
    connect(gridSymbols, &QTableWidget::cellDoubleClicked, this, [this] {
        if (!Symbol().isEmpty())
            accept();
    });
    fillGrid();
    PrepareForm(this);
}

// Rebuilds the grid for the chosen range and font. It runs once at construction and again whenever
// either box changes; the old items are deleted by clearContents() and the table owns the new
// ones.
void TdlgInsertSymbol::fillGrid()
{
    // The bounds keep the index inside the array, so a combo box without a selection (-1) shows
    // the first range.
    const SymbolRange& range =
        symbolRanges[qBound(0, cbRange->currentIndex(), int(std::size(symbolRanges)) - 1)];
    const int count = int(range.last - range.first + 1);
    gridSymbols->clearContents();
    // Rounds up so that a partly filled last row still gets its place. The range 0x0020 to 0x00FF
    // has 224 code points, and (224 + 15) / 16 gives 14 rows.
    gridSymbols->setRowCount((count + SymbolColumns - 1) / SymbolColumns);
    QFont font = cbFont->currentFont();
    font.setPointSize(14);
    for (int i = 0; i < count; ++i) {
        const char32_t code = range.first + char32_t(i);
        // Building the text from a UCS-4 value also works for code points above 0xFFFF, which a
        // single QChar could not hold.
        auto* item = new QTableWidgetItem(QString::fromUcs4(&code, 1));
        item->setFont(font);
        item->setTextAlignment(Qt::AlignCenter);
        // The code is padded to four hexadecimal digits and put in capitals, so 0xE9 reads U+00E9.
        item->setToolTip(QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper());
        // Cells fill from left to right, then downwards: item 35 lands in row 2, column 3.
        gridSymbols->setItem(i / SymbolColumns, i % SymbolColumns, item);
    }
}

// Returns an empty string when no cell is current. The confirm button does not check for that, so
// a caller must test the result even after the dialog was accepted.
QString TdlgInsertSymbol::Symbol() const
{
    const QTableWidgetItem* item = gridSymbols->currentItem();
    return item ? item->text() : QString();
}

QString TdlgInsertSymbol::FontFamily() const
{
    return cbFont->currentFont().family();
}

// ---------------------------------------------------------------------------
// Picture properties
// ---------------------------------------------------------------------------

TdlgPictureProperties::TdlgPictureProperties(QSizeF size, QSizeF naturalSize, QWidget* parent)
    : QDialog(parent), natural_(naturalSize)
{
    setObjectName(QStringLiteral("dlgPictureProperties"));
    setWindowTitle(GetText(3269));
    auto* layout = new QFormLayout(this);
    dfWidth = new QSpinBox(this);
    dfWidth->setRange(1, 20000);
    dfWidth->setSuffix(QStringLiteral(" px"));
    dfWidth->setValue(qRound(size.width()));
    layout->addRow(GetText(3270), dfWidth);
    dfHeight = new QSpinBox(this);
    dfHeight->setRange(1, 20000);
    dfHeight->setSuffix(QStringLiteral(" px"));
    dfHeight->setValue(qRound(size.height()));
    layout->addRow(GetText(3271), dfHeight);
    cbKeepRatio = new QCheckBox(GetText(3272), this);
    cbKeepRatio->setChecked(true);
    layout->addRow(cbKeepRatio);
    auto* original = new QPushButton(GetText(3273), this);
    original->setAutoDefault(false);
    layout->addRow(original);
    layout->addRow(okCancel(this));
    // The proportions come from the natural size, not from the current one, so editing a distorted
    // picture brings it back to its original shape. A natural height of zero would divide by zero;
    // 1.0 is used instead.
    const double ratio = natural_.height() > 0 ? natural_.width() / natural_.height() : 1.0;
    // Both handlers are connected after the starting values are set, so opening the dialog does
    // not alter the size of a picture that is out of proportion.
    connect(dfWidth, &QSpinBox::valueChanged, this, [this, ratio](int width) {
        // adjusting_ stops the two handlers from answering each other. With a ratio of 3, typing
        // width 100 sets height 33; without the flag the height handler would then set the width
        // to 99 and overwrite what was typed. A ratio of zero, from a natural width of zero, is
        // excluded because it is the divisor here.
        if (adjusting_ || !cbKeepRatio->isChecked() || ratio <= 0)
            return;
        adjusting_ = true;
        // For a very wide picture the result can round to 0, so it is raised to 1, the smallest
        // size the field accepts.
        dfHeight->setValue(qMax(1, qRound(width / ratio)));
        adjusting_ = false;
    });
    connect(dfHeight, &QSpinBox::valueChanged, this, [this, ratio](int height) {
        if (adjusting_ || !cbKeepRatio->isChecked())
            return;
        adjusting_ = true;
        dfWidth->setValue(qMax(1, qRound(height * ratio)));
        adjusting_ = false;
    });
    // Both sides are set with the flag raised, so each gets its own natural value instead of one
    // worked out, with rounding, from the other. This holds whether or not the ratio box is
    // checked.
    connect(original, &QPushButton::clicked, this, [this] {
        adjusting_ = true;
        dfWidth->setValue(qRound(natural_.width()));
        dfHeight->setValue(qRound(natural_.height()));
        adjusting_ = false;
    });
    PrepareForm(this);
}

QSizeF TdlgPictureProperties::PictureSize() const
{
    return QSizeF(dfWidth->value(), dfHeight->value());
}

// ---------------------------------------------------------------------------
// Paste special
// ---------------------------------------------------------------------------

TdlgPasteSpecial::TdlgPasteSpecial(const QList<richedit::PasteForm>& forms, QWidget* parent)
    : QDialog(parent), forms_(forms)
{
    setObjectName(QStringLiteral("dlgPasteSpecial"));
    setWindowTitle(GetText(3274));
    auto* layout = new QVBoxLayout(this);
    lbForms = new QListWidget(this);
    // Adds one row per form in the order of forms_. Form() turns the row number back into an
    // index, so no form may be skipped and the list must not be sorted.
    for (richedit::PasteForm form : forms_) {
        // A form without a case of its own gets this caption, so it still has a row.
        int text = 3277;
        switch (form) {
        case richedit::PasteForm::Formatted:
            text = 3275;
            break;
        case richedit::PasteForm::Rtf:
            text = 3276;
            break;
        case richedit::PasteForm::Picture:
            text = 3278;
            break;
        default:
            break;
        }
        lbForms->addItem(GetText(text));
    }
    lbForms->setCurrentRow(0);
    connect(lbForms, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(lbForms);
    layout->addWidget(okCancel(this));
    PrepareForm(this);
}

// Falls back to PasteForm::Best when no row is current, for example when the dialog was built with
// an empty list.
richedit::PasteForm TdlgPasteSpecial::Form() const
{
    const int row = lbForms->currentRow();
    return row >= 0 && row < forms_.size() ? forms_.at(row) : richedit::PasteForm::Best;
}

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

TdlgRichTable::TdlgRichTable(const richedit::TableSettings& settings, bool insert, QWidget* parent)
    : QDialog(parent), start_(settings)
{
    setObjectName(insert ? QStringLiteral("dlgInsertRichTable") : QStringLiteral("dlgRichTableProperties"));
    setWindowTitle(GetText(insert ? 3279 : 3280));
    auto* layout = new QFormLayout(this);
    // The number of rows and columns can be chosen on insertion alone. For an existing table these
    // two fields are not created, and Settings() tests the pointers to tell the cases apart.
    if (insert) {
        dfRows = new QSpinBox(this);
        dfRows->setRange(1, 1000);
        dfRows->setValue(qBound(1, settings.rows, 1000));
        layout->addRow(GetText(3281), dfRows);
        dfCols = new QSpinBox(this);
        dfCols->setRange(1, 64);
        dfCols->setValue(qBound(1, settings.cols, 64));
        layout->addRow(GetText(3282), dfCols);
    }
    cbWidthMode = new QComboBox(this);
    // The three width modes are known by their position: 0 for no set width, 1 for a positive
    // bestWidth, 2 for a negative one. The entries carry no item data, so a new order would also
    // need changes below and in Settings().
    cbWidthMode->addItem(GetText(3284));
    cbWidthMode->addItem(GetText(3285));
    cbWidthMode->addItem(GetText(3286));
    dfWidth = new QSpinBox(this);
    dfWidth->setRange(1, 20000);
    // The sign of bestWidth selects the mode and its magnitude fills the field: 350 opens mode 1
    // with 350, -50 opens mode 2 with 50, and 0 opens mode 0 with 100 waiting in the disabled
    // field.
    if (settings.bestWidth > 0) {
        cbWidthMode->setCurrentIndex(1);
        dfWidth->setValue(settings.bestWidth);
    } else if (settings.bestWidth < 0) {
        cbWidthMode->setCurrentIndex(2);
        dfWidth->setValue(qMin(100, -settings.bestWidth));
    } else {
        dfWidth->setValue(100);
    }
    // Lowering the maximum also lowers the value: going from mode 1 with 350 to mode 2 leaves 100,
    // and going back does not restore the 350.
    auto updateWidth = [this] {
        dfWidth->setEnabled(cbWidthMode->currentIndex() != 0);
        dfWidth->setMaximum(cbWidthMode->currentIndex() == 2 ? 100 : 20000);
    };
    connect(cbWidthMode, &QComboBox::currentIndexChanged, this, updateWidth);
    // Called by hand because the connection was made after the opening mode was set; otherwise the
    // field would keep its first range and enabled state.
    updateWidth();
    auto* width = new QHBoxLayout;
    width->addWidget(cbWidthMode);
    width->addWidget(dfWidth);
    layout->addRow(GetText(3283), width);
    dfBorderWidth = lengthBox(this, settings.borderWidth, 0, 20);
    layout->addRow(GetText(3253), dfBorderWidth);
    pbBorderColor = new ColorPickButton(settings.borderColor, false, this);
    layout->addRow(GetText(3254), pbBorderColor);
    dfCellSpacing = lengthBox(this, settings.cellSpacing, 0, 50);
    layout->addRow(GetText(3287), dfCellSpacing);
    dfCellPadding = lengthBox(this, settings.cellPadding, 0, 50);
    layout->addRow(GetText(3288), dfCellPadding);
    pbBackground = new ColorPickButton(settings.background, true, this);
    layout->addRow(GetText(3228), pbBackground);
    cbAlignment = alignmentBox(this, settings.alignment, false);
    layout->addRow(GetText(3236), cbAlignment);
    layout->addRow(okCancel(this));
    PrepareForm(this);
}

richedit::TableSettings TdlgRichTable::Settings() const
{
    // Starting from a copy of the opening settings carries over what the dialog does not show,
    // such as the rows and columns of an existing table.
    richedit::TableSettings settings = start_;
    if (dfRows)
        settings.rows = dfRows->value();
    if (dfCols)
        settings.cols = dfCols->value();
    switch (cbWidthMode->currentIndex()) {
    case 1:
        settings.bestWidth = dfWidth->value();
        break;
    case 2:
        // Stores mode 2 as a negative number, the reverse of the reading in the constructor: 50 in
        // the field becomes -50.
        settings.bestWidth = -qMin(100, dfWidth->value());
        break;
    default:
        settings.bestWidth = 0;
        break;
    }
    settings.borderWidth = dfBorderWidth->value();
    settings.borderColor = pbBorderColor->color();
    settings.cellSpacing = dfCellSpacing->value();
    settings.cellPadding = dfCellPadding->value();
    settings.background = pbBackground->color();
    settings.alignment = Qt::Alignment(cbAlignment->currentData().toInt());
    return settings;
}

// ---------------------------------------------------------------------------
// Find and replace
// ---------------------------------------------------------------------------

RichFindState& LastRichFind()
{
    // One state for the whole program, created on the first call and shared by reference. A search
    // in one editor therefore supplies the text and options offered in the next.
    static RichFindState state;
    return state;
}

TdlgRichFind::TdlgRichFind(QVRichEdit* editor, bool replace, QWidget* parent)
    : QDialog(parent), editor_(editor)
{
    setObjectName(replace ? QStringLiteral("dlgRichReplace") : QStringLiteral("dlgRichFind"));
    setWindowTitle(GetText(replace ? 3290 : 3289));
    const RichFindState& last = LastRichFind();
    auto* layout = new QHBoxLayout(this);
    auto* fields = new QFormLayout;
    dfFind = new QLineEdit(this);
    // A selection within one line becomes the search text, as the user most likely wants to find
    // it again. One that contains a line break, or no selection at all, leaves the text of the
    // last search.
    dfFind->setText(editor && editor->hasSelection() &&
                            !editor->selectedPlainText().contains(QLatin1Char('\n'))
                        ? editor->selectedPlainText()
                        : last.text);
    fields->addRow(GetText(3291), dfFind);
    // dfReplace and the two replace buttons exist in replace mode only. The slots that use
    // dfReplace are reached through those buttons, so they can do without a null test, while
    // remember() needs one.
    if (replace) {
        dfReplace = new QLineEdit(this);
        dfReplace->setText(last.replacement);
        fields->addRow(GetText(3292), dfReplace);
    }
    cbMatchCase = new QCheckBox(GetText(3293), this);
    cbMatchCase->setChecked(last.options.matchCase);
    fields->addRow(cbMatchCase);
    cbWholeWords = new QCheckBox(GetText(3294), this);
    cbWholeWords->setChecked(last.options.wholeWords);
    fields->addRow(cbWholeWords);
    cbBackwards = new QCheckBox(GetText(3295), this);
    cbBackwards->setChecked(last.options.backwards);
    fields->addRow(cbBackwards);
    layout->addLayout(fields);
    auto* buttons = new QVBoxLayout;
    auto* findNext = new QPushButton(GetText(3296), this);
    // Enter in a field starts the search; the other buttons give up auto-default so that they do
    // not take the key over.
    findNext->setDefault(true);
    connect(findNext, &QPushButton::clicked, this, &TdlgRichFind::FindNextClick);
    buttons->addWidget(findNext);
    if (replace) {
        auto* one = new QPushButton(GetText(3297), this);
        one->setAutoDefault(false);
        connect(one, &QPushButton::clicked, this, &TdlgRichFind::ReplaceClick);
        buttons->addWidget(one);
        auto* all = new QPushButton(GetText(3298), this);
        all->setAutoDefault(false);
        connect(all, &QPushButton::clicked, this, &TdlgRichFind::ReplaceAllClick);
        buttons->addWidget(all);
    }
    buttons->addStretch();
    auto* close = new QPushButton(GetText(1010), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    PrepareForm(this);
}

richedit::FindOptions TdlgRichFind::options() const
{
    richedit::FindOptions options;
    options.matchCase = cbMatchCase->isChecked();
    options.wholeWords = cbWholeWords->isChecked();
    options.backwards = cbBackwards->isChecked();
    return options;
}

// Saves the fields to the shared state for the next dialog and for FindNextAgain. In find mode the
// stored replacement stays untouched, so it is still there when the replace dialog opens later.
void TdlgRichFind::remember()
{
    RichFindState& last = LastRichFind();
    last.text = dfFind->text();
    if (dfReplace)
        last.replacement = dfReplace->text();
    last.options = options();
}

void TdlgRichFind::FindNextClick()
{
    // The input is stored before it is checked, so clearing the field also clears the remembered
    // text. FindNextAgain then opens the dialog instead of searching.
    remember();
    if (!editor_ || dfFind->text().isEmpty())
        return;
    if (!richedit::FindText(editor_, dfFind->text(), options()))
        ShowInfoMessage(GetText(3299));
}

// Performs one replacement step and moves on to the next match. The dialog stays open, so the
// button can be pressed repeatedly; the message appears when ReplaceAndFind reports false.
void TdlgRichFind::ReplaceClick()
{
    remember();
    if (!editor_ || dfFind->text().isEmpty() || editor_->isReadOnly())
        return;
    if (!richedit::ReplaceAndFind(editor_, dfFind->text(), dfReplace->text(), options()))
        ShowInfoMessage(GetText(3299));
}

void TdlgRichFind::ReplaceAllClick()
{
    remember();
    // Read-only is tested here as well as before opening, because this dialog can also be built
    // directly on an editor that does not accept changes.
    if (!editor_ || dfFind->text().isEmpty() || editor_->isReadOnly())
        return;
    const int count = richedit::ReplaceAll(editor_, dfFind->text(), dfReplace->text(), options());
    if (count == 0)
        ShowInfoMessage(GetText(3299));
    else
        ShowInfoMessage(GetText(3300) + QLatin1Char(' ') + QString::number(count));
}

// ---------------------------------------------------------------------------
// The routines of the commands
// ---------------------------------------------------------------------------

namespace richedit {

namespace {

// The common entry test of the routines that change the document. It also covers a null editor, so
// callers may pass one and get a plain refusal.
bool editable(const QVRichEdit* editor)
{
    return editor && !editor->isReadOnly();
}

} // namespace

// Returns false on refusal or cancel, otherwise the result of ApplyFont. The dialog reads its
// opening values from the editor, so it has to be built before anything is applied.
bool ExecuteFontDialog(QVRichEdit* editor, QWidget* parent)
{
    if (!editable(editor))
        return false;
    TdlgRichFont dialog(editor, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return ApplyFont(editor, dialog.Change());
}

bool ExecuteParagraphDialog(QVRichEdit* editor, QWidget* parent)
{
    if (!editable(editor))
        return false;
    TdlgRichParagraph dialog(CaretParagraph(editor), parent);
    // The values as the dialog shows them before any change (rounded to
    // its fields): only what the person changes goes onto the selection.
    const ParagraphSettings shown = dialog.Settings();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // An indent of 12.6 reads as 13 both before and after exec(). Compared with the first reading,
    // an untouched field is equal and its rounding does not reach the document.
    const ParagraphSettings settings = dialog.Settings();
    return ApplyParagraph(editor, settings, &shown);
}

bool ExecuteParagraphBorderDialog(QVRichEdit* editor, QWidget* parent)
{
    if (!editable(editor))
        return false;
    TdlgParagraphBorder dialog(CaretParagraphBorder(editor), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return ApplyParagraphBorder(editor, dialog.Border());
}

bool ExecuteListDialog(QVRichEdit* editor, QWidget* parent)
{
    if (!editable(editor))
        return false;
    // textList() is null when the caret's paragraph is not in a list; the dialog then opens with
    // ListStyleUndefined, its first row.
    const QTextList* list = richedit::detail::CaretParagraphBlock(editor->textCursor()).textList();
    TdlgRichList dialog(list ? list->format().style() : QTextListFormat::ListStyleUndefined, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return ApplyList(editor, dialog.Style());
}

bool ExecuteSymbolDialog(QVRichEdit* editor, QWidget* parent)
{
    if (!editable(editor))
        return false;
    TdlgInsertSymbol dialog(CaretText(editor).fontFamily, parent);
    // The dialog can be accepted with no cell chosen, so the symbol is tested too. Without that,
    // inserting an empty text would still remove the selection.
    if (dialog.exec() != QDialog::Accepted || dialog.Symbol().isEmpty())
        return false;
    // The symbol keeps the font it was chosen in.
    QTextCursor cursor = editor->textCursor();
    QTextCharFormat format = TextFormat(cursor.charFormat());
    format.setFontFamilies(QStringList{dialog.FontFamily()});
    // insertText first removes a selection, so the symbol takes its place.
    cursor.insertText(dialog.Symbol(), format);
    // textCursor() returned a copy, so the editor's own caret has to be set from it. It then
    // stands behind the symbol, ready for typing.
    editor->setTextCursor(cursor);
    return true;
}

bool ExecutePicturePropertiesDialog(QVRichEdit* editor, QWidget* parent)
{
    // The sizes below are those of the selected picture, so the routine stops before reading them
    // when no picture is selected.
    if (!editable(editor) || !IsPictureSelected(editor))
        return false;
    TdlgPictureProperties dialog(SelectedPictureSize(editor), SelectedPictureNaturalSize(editor), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return ResizeSelectedPicture(editor, dialog.PictureSize());
}

bool ExecutePasteSpecialDialog(QVRichEdit* editor, QWidget* parent)
{
    if (!editable(editor))
        return false;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // The list offers just the forms found in the current clipboard data. If there are none, the
    // routine ends without showing an empty dialog.
    const QList<PasteForm> forms = clipboard ? PasteForms(clipboard->mimeData()) : QList<PasteForm>();
    if (forms.isEmpty())
        return false;
    TdlgPasteSpecial dialog(forms, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The busy cursor covers the paste alone, not the time the dialog is open. The result is kept
    // in a variable so that the cursor is reset whether or not the paste worked.
    SetBusyCursor(1);
    const bool pasted = Paste(editor, dialog.Form());
    SetBusyCursor(0);
    return pasted;
}

bool ExecuteInsertPictureDialog(QVRichEdit* editor, QWidget* parent)
{
    if (!editable(editor))
        return false;
    QString fileName;
    // The filter is a chain of caption and pattern pairs separated by bars: the picture types
    // first, then all files. Cancelling returns false without a message, whereas a file that
    // cannot be inserted is reported.
    if (!OpenFileDialog(parent, QString(),
                        GetText(3302) +
                            QStringLiteral(" (*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.ico)|*.png;*.jpg;*.jpeg;*.gif;"
                                           "*.bmp;*.ico|*.*|*.*"),
                        fileName))
        return false;
    if (InsertPictureFile(editor, fileName))
        return true;
    ShowInfoMessage(GetText(3301));
    return false;
}

bool ExecuteInsertFileDialog(QVRichEdit* editor, QWidget* parent)
{
    if (!editable(editor))
        return false;
    QString fileName;
    if (!OpenFileDialog(parent, QString(),
                        GetText(3391) + QStringLiteral(" (*.rvf;*.rtf;*.txt;*.htm;*.html)|"
                                                       "*.rvf;*.rtf;*.txt;*.htm;*.html|*.*|*.*"),
                        fileName))
        return false;
    if (InsertFile(editor, fileName))
        return true;
    // The file name is added to the message so that the user can see which file could not be
    // inserted.
    ShowInfoMessage(GetText(3390) + QStringLiteral("\r\n\r\n") + fileName);
    return false;
}

namespace {

// Shared by the text colour and background colour commands. It opens Qt's colour picker directly,
// so unlike the font dialog it cannot set a background back to none.
bool pickColor(QVRichEdit* editor, QWidget* parent, bool background)
{
    if (!editable(editor))
        return false;
    const QTextCharFormat format = richedit::detail::CaretCharFormat(editor);
    const QBrush brush = background ? format.background() : format.foreground();
    // A brush with no style still holds a colour, black by default. The test makes the picker
    // start on white for a missing background and on black for missing text colour.
    const QColor start =
        brush.style() == Qt::NoBrush ? QColor(background ? Qt::white : Qt::black) : brush.color();
    const QColor chosen = QColorDialog::getColor(start, parent);
    if (!chosen.isValid())
        return false;
    const TColor color = qvcolor::FromQColor(chosen);
    return background ? SetTextBackColor(editor, color) : SetTextColor(editor, color);
}

} // namespace

bool ExecuteTextColorDialog(QVRichEdit* editor, QWidget* parent)
{
    return pickColor(editor, parent, false);
}

bool ExecuteTextBackColorDialog(QVRichEdit* editor, QWidget* parent)
{
    return pickColor(editor, parent, true);
}

QTextTable* ExecuteInsertTableDialog(QVRichEdit* editor, const TableSettings& presets, QWidget* parent)
{
    if (!editable(editor))
        return nullptr;
    // Nesting is checked before the dialog opens, so the user does not fill in settings for a
    // table that cannot be placed there. The message names the limit.
    if (!MayInsertTableAt(editor->textCursor())) {
        ShowInfoMessage(GetText(3393).arg(qvrichtext::MaxTableNesting));
        return nullptr;
    }
    TdlgRichTable dialog(presets, true, parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // Hands back what InsertTable returns, so the caller can go on working with the new table;
    // refusal and cancel give a null pointer.
    return InsertTable(editor, dialog.Settings());
}

bool ExecuteTablePropertiesDialog(QVRichEdit* editor, QWidget* parent)
{
    if (!editable(editor) || !IsCaretInTable(editor))
        return false;
    // Passing false leaves out the row and column fields, so the settings read back keep the
    // counts the table had at the start.
    TdlgRichTable dialog(CaretTableSettings(editor), false, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return ApplyTableSettings(editor, dialog.Settings());
}

void ExecuteFindDialog(QVRichEdit* editor, QWidget* parent)
{
    // Searching changes nothing in the text, so a read-only editor is accepted here; the replace
    // dialog requires an editable one.
    if (!editor)
        return;
    TdlgRichFind dialog(editor, false, parent);
    dialog.exec();
}

void ExecuteReplaceDialog(QVRichEdit* editor, QWidget* parent)
{
    if (!editable(editor))
        return;
    TdlgRichFind dialog(editor, true, parent);
    dialog.exec();
}

// Repeats the last search with its stored text and options, including the direction. It ignores
// the current selection, unlike the dialog, which may take its search text from there.
void FindNextAgain(QVRichEdit* editor, QWidget* parent)
{
    if (!editor)
        return;
    const RichFindState& last = LastRichFind();
    // Nothing has been searched yet, or the field was last left empty, so the dialog asks for a
    // text instead.
    if (last.text.isEmpty()) {
        ExecuteFindDialog(editor, parent);
        return;
    }
    if (!FindText(editor, last.text, last.options))
        ShowInfoMessage(GetText(3299));
}

} // namespace richedit
