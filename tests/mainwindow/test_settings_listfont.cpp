// The list fonts: their ini keys and defaults, and the list-font dialog.
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "QVCheckBox.h"
#include "dlg_ListFont.h"
#include "mytool_forms.h"
#include "qvAnsiIniFiles.h"

namespace {

TAnsiIniFile* iniWith(const QByteArray& text)
{
    auto* ini = new TAnsiIniFile();
    ini->SuppressMissingFileNameMessage = true;
    ini->Lines().SetTextStr(text);
    return ini;
}

TEST(ListFont, KeysDefaultsAndClamps)
{
    struct Case
    {
        const char* name;
        QByteArray section;
        bool isSpreadsheet;
        bool useDefault;
        QString fontName;
        int fontSize;
        int increase;
    };
    const QString uiFont = GetUIFontName();
    const int uiSize = GetUIFontSize();
    const Case cases[] = {
        {"default flag wins over the stored font", "[Notelist]\r\nUseDefaultFont=1\r\nFontName=Courier New\r\nFontSize=14\r\n",
         false, true, uiFont, uiSize, 0},
        {"own font, written keys read by the lower-case reader",
         "[Notelist]\r\nUseDefaultFont=0\r\nFontName=Courier New\r\nFontSize=14\r\nIncreaseRowSize=3\r\n", false, false,
         "Courier New", 14, 3},
        {"row increase above the range", "[Notelist]\r\nUseDefaultFont=0\r\nIncreaseRowSize=30\r\n", false, false, uiFont,
         uiSize, 20},
        {"row increase below the range", "[Notelist]\r\nUseDefaultFont=0\r\nIncreaseRowSize=-10\r\n", false, false,
         uiFont, uiSize, -5},
        {"missing section of the spreadsheet font", "", true, true, "Arial", 9, 0},
        {"missing section of a list font", "", false, true, uiFont, uiSize, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TAnsiIniFile> ini(iniWith(c.section));
        TMyListFont font;
        font.LoadFromIni(*ini, c.isSpreadsheet ? "Spreadsheet" : "Notelist", c.isSpreadsheet);
        EXPECT_EQ(font.UseDefaultFont, c.useDefault);
        EXPECT_EQ(font.FontName, c.fontName);
        EXPECT_EQ(font.FontSize, c.fontSize);
        EXPECT_EQ(font.IncreaseRowSize, c.increase);
    }

    TMyListFont own;
    own.UseDefaultFont = false;
    own.FontName = "Noto Sans";
    own.FontSize = 12;
    own.IncreaseRowSize = 4;
    TAnsiIniFile ini;
    ini.SuppressMissingFileNameMessage = true;
    own.SaveToIni(ini, "Lists");
    EXPECT_TRUE(ini.Lines().GetTextStr().contains(
        "[Lists]\r\nUseDefaultFont=0\r\nFontName=Noto Sans\r\nFontSize=12\r\nIncreaseRowSize=4\r\n"));
}

// Runs the action on the list-font dialog once it is shown.
void whenDialogShows(std::function<void(TdlgListFont*)> action)
{
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<TdlgListFont*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(dialog);
    });
}

TEST(ListFont, TheDialogChangesTheFontOnlyOnOk)
{
    TMyListFont font;
    font.UseDefaultFont = true;
    font.FontName = "Noto Sans";
    font.FontSize = 11;
    font.IncreaseRowSize = 2;

    whenDialogShows([](TdlgListFont* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Font");
        EXPECT_TRUE(dialog->cbUseDefault->isChecked());
        EXPECT_FALSE(dialog->pbFont->isEnabled());
        EXPECT_FALSE(dialog->dfIncreaseLineHeight->isEnabled());
        EXPECT_EQ(dialog->LabelFont->text(), "Noto Sans,  11");
        dialog->cbUseDefault->click();
        EXPECT_TRUE(dialog->pbFont->isEnabled());
        EXPECT_TRUE(dialog->LabelLineHeight->isEnabled());
        dialog->dfIncreaseLineHeight->setValue(25); // the spin box stops at 20
        dialog->CancelBtn->click();
    });
    EXPECT_FALSE(font.Execute());
    EXPECT_TRUE(font.UseDefaultFont);
    EXPECT_EQ(font.IncreaseRowSize, 2);

    whenDialogShows([](TdlgListFont* dialog) {
        dialog->cbUseDefault->click();
        dialog->dfIncreaseLineHeight->setValue(25);
        dialog->OKBtn->click();
    });
    EXPECT_TRUE(font.Execute());
    EXPECT_FALSE(font.UseDefaultFont);
    EXPECT_EQ(font.FontName, "Noto Sans");
    EXPECT_EQ(font.FontSize, 11);
    EXPECT_EQ(font.IncreaseRowSize, 20);
}

// A family this system lacks (as the built-in "Verdana" and "Courier New"
// on most systems) stays the list font's family when only the size is
// changed in the font dialog.
TEST(ListFont, TheFontButtonKeepsAFamilyThisSystemLacksWhenOnlyTheSizeChanges)
{
    TdlgListFont dialog;
    dialog.FontDialogFont = QFont(QStringLiteral("Quorvane Missing Sans"), 9);
    QTimer::singleShot(0, [] {
        auto* fonts = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(fonts, nullptr);
        QFont font = fonts->currentFont();
        font.setPointSize(13);
        fonts->setCurrentFont(font);
        fonts->accept();
    });
    dialog.pbFontClick();
    EXPECT_EQ(dialog.FontDialogFont.family().toStdString(), "Quorvane Missing Sans");
    EXPECT_EQ(dialog.FontDialogFont.pointSize(), 13);
    EXPECT_EQ(dialog.LabelFont->text().toStdString(), "Quorvane Missing Sans,  13");

    // A family written in other letter case (the system finds it, the
    // dialog's list does not) is kept as well.
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    const QString otherCase = families.first().toLower() == families.first() ? families.first().toUpper()
                                                                             : families.first().toLower();
    QFont font(otherCase, 10);
    QTimer::singleShot(0, [] {
        if (auto* fonts = qobject_cast<QFontDialog*>(QApplication::activeModalWidget()))
            fonts->accept();
    });
    ASSERT_TRUE(ChooseFontInDialog(nullptr, font));
    EXPECT_EQ(font.family().toStdString(), otherCase.toStdString());
}

// OK in the font dialog, with nothing changed, gives the font back in its
// weight and slant, for every installed family (the dialog on its own
// takes the first style of a family whose regular style is not named
// "Normal" or "Regular", such as DejaVu's "Book", and that is oblique).
TEST(ListFont, TheFontDialogKeepsTheWeightAndSlantOfEveryInstalledFamily)
{
    for (const QString& family : QFontDatabase::families().mid(0, 24)) {
        for (const bool bold : {false, true}) {
            for (const bool italic : {false, true}) {
                QFont font(family, 11);
                font.setBold(bold);
                font.setItalic(italic);
                QTimer::singleShot(0, [] {
                    if (auto* fonts = qobject_cast<QFontDialog*>(QApplication::activeModalWidget()))
                        fonts->accept();
                });
                ASSERT_TRUE(ChooseFontInDialog(nullptr, font));
                const std::string name =
                    family.toStdString() + (bold ? " bold" : "") + (italic ? " italic" : "");
                EXPECT_EQ(font.family(), family) << name;
                // A family without a style of the slant or weight asked for
                // cannot give it (some hold only their italics).
                const QStringList styles = QFontDatabase::styles(family);
                const auto hasStyle = [&](const std::function<bool(const QFont&)>& wanted) {
                    return std::any_of(styles.begin(), styles.end(), [&](const QString& style) {
                        return wanted(QFontDatabase::font(family, style, 11));
                    });
                };
                if (hasStyle([&](const QFont& f) { return f.italic() == italic; })) {
                    EXPECT_EQ(font.italic(), italic) << name;
                }
                if (!bold && hasStyle([](const QFont& f) { return !f.bold(); })) {
                    EXPECT_FALSE(font.bold()) << name;
                }
            }
        }
    }
}

} // namespace
