#include "QVRadioButton.h"

#include <QEvent>
#include <QPainter>

#include "QVCheckBox.h"
#include "mytool.h"
#include "mytool_forms.h"

TQVRadioButton::TQVRadioButton(QWidget* parent) : QRadioButton(parent) {}

TQVRadioButton::TQVRadioButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {}

void TQVRadioButton::SetCaption(const QString& caption)
{
    setText(caption);
    update();
}

void TQVRadioButton::SetMyAutoSize(bool value)
{
    if (value != FAutoSize) {
        FAutoSize = value;
        update();
    }
}

void TQVRadioButton::SetMyAutoSizeBorderRight(int value)
{
    FAutoSizeBorderRight = value;
    update();
}

void TQVRadioButton::SetMyNextAutoEnable(bool value)
{
    FNextAutoEnable = value;
    update();
}

void TQVRadioButton::SetMyIsHtml(bool value)
{
    FIsHtml = value;
    update();
}

void TQVRadioButton::UpdateLayout(QPainter* painter)
{
    if (!FIsHtml) {
        const QString caption = DistributeCaptionParts(text(), FNextControls);
        if (caption != text())
            setText(caption);
    }
    int htmlWidth = 0;
    if (FIsHtml && !FHtmlText.isEmpty())
        htmlWidth = qvbuttoncaption::DrawCaption(this, FHtmlText, painter);
    if (FAutoSize) {
        const int w = FIsHtml ? htmlWidth + ScaleToDpi(5)
                              : qvbuttoncaption::PlainAutoWidth(this, text(), ScaleToDpi(FAutoSizeBorderRight)) +
                                    ScaleToDpi(5);
        if ((!FIsHtml || !FHtmlText.isEmpty()) && w != width())
            resize(w, height());
    }
    LayoutNextControls(false, !testAttribute(Qt::WA_ForceDisabled), isChecked(), x(), y(), width(), height(),
                       FNextAutoEnable, false, FNextControls);
}

void TQVRadioButton::paintEvent(QPaintEvent* event)
{
    if (FIsHtml && !text().isEmpty()) {
        FHtmlText = qvbuttoncaption::HtmlText(this, text());
        setAccessibleName(StripHtmlTags(text(), true).trimmed());
        // Qt draws the circle only; the caption is drawn beside it.
        setText(QString());
    }
    QRadioButton::paintEvent(event);
    QPainter painter(this);
    UpdateLayout(&painter);
}

void TQVRadioButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QRadioButton::changeEvent(event);
}
