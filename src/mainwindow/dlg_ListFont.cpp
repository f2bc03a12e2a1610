/*
 * Loads, saves and edits the font choice of a list. A TMyListFont holds the choice; its Execute
 * copies the fields into a modal TdlgListFont and copies them back only on OK, so a cancelled
 * dialog changes nothing. Inside that dialog the font button goes through ChooseFontInDialog,
 * which wraps the toolkit's font dialog so that a family this system lacks survives a change of
 * size. The dialog's label and enabled states are set when it is shown, after Execute has filled
 * it.
 */
#include "dlg_ListFont.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "QVCheckBox.h"
#include "mytool_forms.h"
#include "myglobal.h"
#include "mytool.h"
#include "qvAnsiIniFiles.h"

#include <algorithm>

namespace {

// The style of the family that draws the font's weight and slant. The font
// dialog looks for "Normal" or "Regular" and otherwise takes the first
// style of its list, so a regular font of a family whose regular style is
// named "Book" (DejaVu) would come back oblique.
QString matchingStyleName(const QString& family, const QFont& font)
{
    const QStringList styles = QFontDatabase::styles(family);
    // Slanted counts whether the family calls it italic or oblique. A family
    // with no style of the font's slant (some old Type 1 families hold only
    // their italics) still keeps the weight nearest to the font's.
    const bool slantThere = std::any_of(styles.begin(), styles.end(), [&](const QString& style) {
        // The size 10 is there because the call needs one; only the slant of the result is looked
        // at.
        return QFontDatabase::font(family, style, 10).italic() == font.italic();
    });
    QString best;
    int bestDistance = 0;
    for (const QString& style : styles) {
        if (slantThere && QFontDatabase::font(family, style, 10).italic() != font.italic())
            continue;
        // For a font of weight 700, a style of weight 400 is 300 away and one of weight 700 is 0
        // away, so the bold one wins.
        const int distance = qAbs(QFontDatabase::weight(family, style) - font.weight());
        // Of styles alike, the plainest: "Book" before "Condensed".
        if (best.isEmpty() || distance < bestDistance ||
            (distance == bestDistance && style.size() < best.size())) {
            best = style;
            bestDistance = distance;
        }
    }
    // Empty for a family without styles; ChooseFontInDialog then leaves the style name as it was.
    return best;
}

} // namespace

bool ChooseFontInDialog(QWidget* owner, QFont& font, const QString& title,
                        const std::function<void(QFontDialog&)>& prepare)
{
    // Left to itself the dialog opens a family it does not list (the
    // built-in "Verdana" and "Courier New" on most systems) at a plain
    // first choice of its own, so OK would swap the family and lose bold
    // and italic even where only the size was changed.
    const QString family = font.family();
    // An empty family counts as listed: there is no name to put back afterwards.
    const bool listed = family.isEmpty() || QFontDatabase::families().contains(family);
    QFont start = font;
    // QFontInfo tells which family really draws the font, and that is the one the dialog can
    // select in its list.
    if (!listed)
        start.setFamily(QFontInfo(font).family());
    // A style name that is missing or belongs to another family is replaced by the nearest one of
    // this family; one the family knows is kept.
    if (!QFontDatabase::styles(start.family()).contains(start.styleName())) {
        const QString style = matchingStyleName(start.family(), start);
        if (!style.isEmpty())
            start.setStyleName(style);
    }
    QFontDialog dialog(start, owner);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    const QString shown = dialog.currentFont().family();
    if (prepare)
        prepare(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QFont chosen = dialog.selectedFont();
    if (!listed && chosen.family() == shown) {
        chosen.setFamily(family);
        chosen.setStyleName(QString());
    }
    font = chosen;
    return true;
}

// ---------------------------------------------------------------------------
// TMyListFont
// ---------------------------------------------------------------------------

void TMyListFont::SetDefaults(bool isSpreadsheet)
{
    UseDefaultFont = true;
    IncreaseRowSize = 0;
    if (isSpreadsheet) {
        FontName = QStringLiteral("Arial");
        FontSize = 9;
    } else {
        FontName = GetUIFontName();
        FontSize = GetUIFontSize();
    }
}

// Missing keys fall back to the user-interface font. With UseDefaultFont on, SetDefaults also sets
// the row increase to 0, so a stored one counts only together with an own font.
void TMyListFont::LoadFromIni(const TAnsiIniFile& ini, const QString& section, bool isSpreadsheet)
{
    UseDefaultFont = ini.ReadBool(section, "UseDefaultFont", true);
    FontName = ini.ReadString(section, "fontname", GetUIFontName());
    FontSize = ini.ReadInteger(section, "fontsize", GetUIFontSize());
    // A stored value is forced into the range of the dialog's spin box: 35 becomes 20, -9 becomes
    // -5.
    IncreaseRowSize = EnsureRange(ini.ReadInteger(section, "IncreaseRowSize", 0), -5, 20);
    if (UseDefaultFont)
        SetDefaults(isSpreadsheet);
}

void TMyListFont::SaveToIni(TAnsiIniFile& ini, const QString& section) const
{
    ini.WriteBool(section, "UseDefaultFont", UseDefaultFont);
    ini.WriteString(section, "FontName", FontName);
    ini.WriteInteger(section, "FontSize", FontSize);
    ini.WriteInteger(section, "IncreaseRowSize", IncreaseRowSize);
}

bool TMyListFont::Execute(QWidget* owner)
{
    TdlgListFont dialog(owner);
    dialog.cbUseDefault->SetChecked(UseDefaultFont);
    dialog.FontDialogFont.setFamily(FontName);
    // QFont accepts only point sizes above 0; for a FontSize of 0 the dialog keeps the size its
    // font already has.
    if (FontSize > 0)
        dialog.FontDialogFont.setPointSize(FontSize);
    dialog.dfIncreaseLineHeight->setValue(IncreaseRowSize);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    UseDefaultFont = dialog.cbUseDefault->Checked();
    FontName = dialog.FontDialogFont.family();
    FontSize = dialog.FontDialogFont.pointSize();
    IncreaseRowSize = dialog.dfIncreaseLineHeight->value();
    return true;
}

void RegisterListFontFactory()
{
    // Creating and deleting are handed over as a pair: what the first function makes with new, the
    // second must free.
    SetListFontFactory(
        [](bool isSpreadsheet) {
            auto* font = new TMyListFont();
            font->SetDefaults(isSpreadsheet);
            return font;
        },
        [](TMyListFont* font) { delete font; });
}

// ---------------------------------------------------------------------------
// TdlgListFont
// ---------------------------------------------------------------------------

TdlgListFont::TdlgListFont(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("dlgListFont"));
    setWindowTitle(QStringLiteral("Font"));

    cbUseDefault = new TQVCheckBox(QStringLiteral("Use default"), this);
    cbUseDefault->setObjectName(QStringLiteral("cbUseDefault"));
    LabelFont = new QLabel(this);
    LabelFont->setObjectName(QStringLiteral("LabelFont"));
    LabelFont->setAccessibleName(QStringLiteral("Chosen font"));
    pbFont = new QPushButton(QStringLiteral("Font..."), this);
    pbFont->setObjectName(QStringLiteral("pbFont"));
    LabelLineHeight = new QLabel(QStringLiteral("Increase Row Size:"), this);
    LabelLineHeight->setObjectName(QStringLiteral("LabelLineHeight"));
    dfIncreaseLineHeight = new QSpinBox(this);
    dfIncreaseLineHeight->setObjectName(QStringLiteral("dfIncreaseLineHeight"));
    // The same limits as in LoadFromIni, so a value set here comes back unchanged.
    dfIncreaseLineHeight->setRange(-5, 20);
    dfIncreaseLineHeight->setAccessibleName(QStringLiteral("Increase Row Size"));
    LabelLineHeight->setBuddy(dfIncreaseLineHeight);

    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout();
    grid->addWidget(cbUseDefault, 0, 0, 1, 2);
    grid->addWidget(LabelFont, 1, 0);
    grid->addWidget(pbFont, 1, 1);
    grid->addWidget(LabelLineHeight, 2, 0);
    grid->addWidget(dfIncreaseLineHeight, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(buttons);

    connect(pbFont, &QPushButton::clicked, this, &TdlgListFont::pbFontClick);
    // clicked comes from the user only. The SetChecked in Execute does not reach this slot by it,
    // which is why FormShow calls it directly.
    connect(cbUseDefault, &QCheckBox::clicked, this, &TdlgListFont::cbUseDefaultClick);
    FormCreate();
}

void TdlgListFont::FormCreate()
{
    PrepareForm(this);
}

// Spontaneous show events come from the window system, for example after minimizing; only a show
// by the program itself refreshes the controls. The constructor would be too early, as Execute
// sets the font and the check box after it.
void TdlgListFont::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TdlgListFont::FormShow()
{
    UpdateFontLabel();
    cbUseDefaultClick();
}

void TdlgListFont::UpdateFontLabel()
{
    LabelFont->setText(FontDialogFont.family() + QStringLiteral(",  ") + QString::number(FontDialogFont.pointSize()));
}

void TdlgListFont::pbFontClick()
{
    // Only the name and the size of the chosen font are taken.
    QFont chosen = FontDialogFont;
    if (ChooseFontInDialog(this, chosen, QStringLiteral("Font"))) {
        FontDialogFont.setFamily(chosen.family());
        // pointSize() is -1 for a font sized in pixels; the former size then stays. Bold and
        // italic of the choice are dropped, because TMyListFont has no place for them.
        if (chosen.pointSize() > 0)
            FontDialogFont.setPointSize(chosen.pointSize());
    }
    UpdateFontLabel();
}

// Disables the own-font controls while the default is on. Their values stay, so unticking the box
// brings the earlier choice back.
void TdlgListFont::cbUseDefaultClick()
{
    const bool own = !cbUseDefault->isChecked();
    pbFont->setEnabled(own);
    LabelFont->setEnabled(own);
    LabelLineHeight->setEnabled(own);
    dfIncreaseLineHeight->setEnabled(own);
}
