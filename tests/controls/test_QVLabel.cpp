// Caption parts and next-control rows of the own label, check box and radio
// button; the check box's quiet Checked, auto-enable and HTML captions.
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "QVCheckBox.h"
#include "QVLabel.h"
#include "QVRadioButton.h"
#include "myDrawHtm.h"
#include "mytool_forms.h"

namespace {

void paint(QWidget* widget)
{
    (void)widget->grab();
}

TNextControls row(std::initializer_list<QWidget*> controls)
{
    TNextControls result;
    size_t i = 0;
    for (QWidget* control : controls)
        result[i++] = control;
    return result;
}

} // namespace

TEST(CaptionParts, MarkersHandThePartsToTheLabelsOfTheRow)
{
    QWidget form;
    auto* edit = new QSpinBox(&form);
    auto* label1 = new QLabel("old 1", &form);
    auto* label2 = new QLabel("old 2", &form);
    EXPECT_EQ(DistributeCaptionParts(" A %1 B %2 C ", row({edit, label1, label2})), "A");
    EXPECT_EQ(label1->text(), "B");
    EXPECT_EQ(label2->text(), "C");

    // Without "%1" nothing changes.
    label1->setText("keep");
    EXPECT_EQ(DistributeCaptionParts("no markers %2", row({label1})), "no markers %2");
    EXPECT_EQ(label1->text(), "keep");

    // A missing marker gives the rest to the next label; an empty rest
    // leaves the following labels alone.
    label2->setText("untouched");
    EXPECT_EQ(DistributeCaptionParts("Delete after %1 days", row({edit, label1, label2})), "Delete after");
    EXPECT_EQ(label1->text(), "days");
    EXPECT_EQ(label2->text(), "untouched");

    // The ninth control never takes a part.
    TNextControls nine;
    nine[8] = label2;
    EXPECT_EQ(DistributeCaptionParts("x %1 y", nine), "x");
    EXPECT_EQ(label2->text(), "untouched");
}

TEST(NextControlRow, ControlsLineUpEachCentredOnTheOneBefore)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    edit->setGeometry(0, 0, 50, 21);
    auto* label = new QLabel(&form);
    label->setGeometry(0, 0, 40, 13);
    LayoutNextControls(false, true, false, 10, 20, 100, 17, false, false, row({edit, label}));
    EXPECT_EQ(edit->pos(), QPoint(10 + 100 + ScaleToDpi(5), 20 + 17 / 2 - 21 / 2));
    EXPECT_EQ(label->pos(), QPoint(edit->x() + 50 + ScaleToDpi(5), edit->y() + 21 / 2 - 13 / 2));

    // An empty first entry: the second control follows the owner directly.
    TNextControls gap;
    gap[1] = label;
    LayoutNextControls(false, true, false, 10, 20, 100, 17, false, false, gap);
    EXPECT_EQ(label->pos(), QPoint(10 + 100 + ScaleToDpi(5), 20 + 17 / 2 - 13 / 2));

    // The first control below the owner, the second to its right.
    LayoutNextControls(false, true, false, 10, 20, 100, 17, false, true, row({edit, label}));
    EXPECT_EQ(edit->pos(), QPoint(10, 20 + 17 + ScaleToDpi(2)));
    EXPECT_EQ(label->pos(), QPoint(10 + 50 + ScaleToDpi(5), edit->y() + 21 / 2 - 13 / 2));
}

TEST(NextControlRow, AutoEnableFollowsTheOwnersStateButNotWhileDesigning)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* label = new QLabel(&form);
    const TNextControls controls = row({edit, label});
    LayoutNextControls(false, true, false, 0, 0, 10, 10, true, false, controls);
    EXPECT_FALSE(edit->isEnabledTo(&form));
    EXPECT_FALSE(label->isEnabledTo(&form));
    LayoutNextControls(false, true, true, 0, 0, 10, 10, true, false, controls);
    EXPECT_TRUE(edit->isEnabledTo(&form));
    LayoutNextControls(false, false, true, 0, 0, 10, 10, true, false, controls);
    EXPECT_FALSE(edit->isEnabledTo(&form));
    LayoutNextControls(true, true, true, 0, 0, 10, 10, true, false, controls);
    EXPECT_FALSE(edit->isEnabledTo(&form));
    LayoutNextControls(false, true, true, 0, 0, 10, 10, false, false, controls);
    EXPECT_FALSE(edit->isEnabledTo(&form));
}

TEST(OwnLabel, EveryPaintSplitsTheCaptionAndMovesTheRow)
{
    QWidget form;
    form.resize(500, 200);
    auto* owner = new TQVLabel("Delete to-dos after %1 days", &form);
    owner->setGeometry(10, 10, 150, 17);
    auto* number = new QSpinBox(&form);
    number->setGeometry(0, 0, 50, 21);
    auto* days = new TQVLabel(&form);
    days->resize(40, 17);
    owner->SetMyNextControl(1, number);
    owner->SetMyNextControl(2, days);
    owner->Setaaa_FontIncSize(2);
    EXPECT_EQ(owner->font().pointSize(), GetUIFontSize() + 2);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    paint(owner);
    EXPECT_EQ(owner->text(), "Delete to-dos after");
    EXPECT_EQ(days->text(), "days");
    EXPECT_EQ(number->x(), 10 + 150 + ScaleToDpi(5));
    // Moving the owner moves its row at the next paint.
    owner->move(10, 100);
    paint(owner);
    EXPECT_EQ(number->y(), 100 + 17 / 2 - 21 / 2);
    EXPECT_EQ(StripAccelerators("&Save && close"), "Save && close");
}

TEST(OwnCheckBox, CheckedFromCodeIsQuietAndTheRowFollowsTheBox)
{
    QWidget form;
    form.resize(400, 100);
    auto* box = new TQVCheckBox("Remind %1 minutes before", &form);
    box->setGeometry(5, 5, 150, 20);
    auto* minutes = new QSpinBox(&form);
    auto* unit = new QLabel(&form);
    box->SetMyNextControl(1, minutes);
    box->SetMyNextControl(2, unit);
    box->SetMyNextAutoEnable(true);
    QSignalSpy clicks(box, &QCheckBox::clicked);
    QSignalSpy toggles(box, &QCheckBox::toggled);

    box->SetChecked(true);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(toggles.count(), 0);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    paint(box);
    EXPECT_EQ(box->Caption(), "Remind");
    EXPECT_EQ(unit->text(), "minutes before");
    EXPECT_TRUE(minutes->isEnabledTo(&form));

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(box->Checked());
    paint(box);
    EXPECT_FALSE(minutes->isEnabledTo(&form));
    EXPECT_FALSE(unit->isEnabledTo(&form));

    box->SetChecked(true);
    box->setEnabled(false);
    paint(box);
    EXPECT_FALSE(minutes->isEnabledTo(&form));
}

TEST(OwnCheckBox, AutoWidthIgnoresPrefixMarksAndHtmlCaptionsMoveIntoTheHtmlText)
{
    QWidget form;
    auto* single = new TQVCheckBox(&form);
    auto* doubled = new TQVCheckBox(&form);
    single->SetMyAutoSize(true);
    doubled->SetMyAutoSize(true);
    single->SetCaption("&Word");
    doubled->SetCaption("W&&ord");
    const int box = qvbuttoncaption::ContentLeft(single);
    EXPECT_EQ(single->width(), single->fontMetrics().horizontalAdvance("Word") + box + ScaleToDpi(5));
    EXPECT_EQ(doubled->width(), doubled->fontMetrics().horizontalAdvance("W&&ord") + box + ScaleToDpi(5));

    auto* radio = new TQVRadioButton("<b>End</b> after", &form);
    radio->SetMyIsHtml(true);
    radio->SetMyAutoSize(true);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    paint(radio);
    EXPECT_TRUE(radio->Caption().isEmpty());
    EXPECT_TRUE(radio->HtmlText().contains("<b>End</b> after"));
    EXPECT_TRUE(radio->HtmlText().startsWith("<font face=\""));
    EXPECT_EQ(radio->accessibleName(), "End after");
    const int expected = qvbuttoncaption::DrawCaption(radio, radio->HtmlText(), nullptr) + ScaleToDpi(5);
    EXPECT_EQ(radio->width(), expected);
    // A new caption replaces the HTML text at the next paint.
    radio->SetCaption("<i>Never</i>");
    paint(radio);
    EXPECT_TRUE(radio->HtmlText().contains("<i>Never</i>"));

    auto* plainRadio = new TQVRadioButton("Option", &form);
    plainRadio->SetMyAutoSize(true);
    plainRadio->SetMyAutoSizeBorderRight(10);
    paint(plainRadio);
    EXPECT_EQ(plainRadio->width(), plainRadio->fontMetrics().horizontalAdvance("Option") +
                                       qvbuttoncaption::ContentLeft(plainRadio) + ScaleToDpi(10) + ScaleToDpi(5));
}

TEST(OwnCheckBox, AnHtmlCaptionKeepsItsRoomInALayout)
{
    // A narrow panel: the layout gives the buttons what their hints ask for.
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    auto* check = new TQVCheckBox("Hide completed to-dos, a long caption", &panel);
    check->SetMyIsHtml(true);
    auto* radio = new TQVRadioButton("Show <b>all</b> entries with a long caption", &panel);
    radio->SetMyIsHtml(true);
    layout->addWidget(check);
    layout->addWidget(radio);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{check, radio}) {
        paint(button); // the caption moves into the HTML text
        QApplication::processEvents();
        const QString html = button == check ? check->HtmlText() : radio->HtmlText();
        ASSERT_FALSE(html.isEmpty());
        const int captionWidth = MeasureHtml(button->font(), QRect(qvbuttoncaption::ContentLeft(button), 0, 10000, 20),
                                             html, false, QPoint(0, 0), 1)
                                     .Width;
        EXPECT_GE(button->minimumSizeHint().width(), captionWidth);
        EXPECT_GE(panel.minimumSizeHint().width(), captionWidth);
    }
}
