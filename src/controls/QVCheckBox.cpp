/*
 * Shows a check box caption as plain or HTML text and keeps the controls to its right in place.
 * The free functions take a QAbstractButton and hold no state of their own; flags and HTML text
 * come from the caller. A paint first moves an HTML caption out of the native text, lets Qt paint
 * the box, then runs UpdateLayout to draw, resize and place the row. The flag setters only ask for
 * a repaint, so the layout follows them there.
 */
#include "QVCheckBox.h"

#include <QEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>

#include "myDrawHtm.h"
#include "mytool.h"
#include "mytool_forms.h"

namespace qvbuttoncaption {

QString HtmlText(const QAbstractButton* button, const QString& caption)
{
    // The caption is joined on after both arg calls, so a "%1" typed in it stays as it is.
    return QStringLiteral("<font face=\"%1\" size=\"%2\">").arg(button->font().family()).arg(button->font().pointSize()) +
           caption + QStringLiteral("</font>");
}

int ContentLeft(const QAbstractButton* button)
{
    // Qt's own place for the caption, right of the indicator and its
    // spacing, in place of the button's height that a square box takes.
    QStyleOptionButton option;
    option.initFrom(button);
    const bool radio = qobject_cast<const QRadioButton*>(button) != nullptr;
    const QRect contents = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
    return contents.left();
}

int DrawCaption(const QAbstractButton* button, const QString& htmlText, QPainter* painter)
{
    const int left = ContentLeft(button);
    // At least 1 wide, even when the button is narrower than its indicator: width 15 with left 20
    // gives 1, not -5.
    const QRect rect(left, 0, qMax(1, button->width() - left), button->height());
    if (!painter)
        return MeasureHtml(button->font(), rect, htmlText, false, QPoint(0, 0), 1).Width;
    painter->setFont(button->font());
    painter->setPen(button->palette().color(button->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                            QPalette::WindowText));
    TMyDrawHtmlInfo info;
    DrawHtml(*painter, rect, htmlText, false, QPoint(0, 0), 1, true, info);
    return info.Width;
}

int PlainAutoWidth(const QAbstractButton* button, const QString& caption, int extra)
{
    return button->fontMetrics().horizontalAdvance(StripAccelerators(caption)) + ContentLeft(button) + extra;
}

void UpdateLayout(QAbstractButton* button, const LayoutState& state, const QString& htmlText, bool checked,
                  TNextControls& nextControls, QPainter* painter)
{
    if (!state.isHtml) {
        // Runs before the width is worked out, so that the automatic size measures the text the
        // button keeps.
        const QString caption = DistributeCaptionParts(button->text(), nextControls);
        if (caption != button->text())
            button->setText(caption);
    }
    int htmlWidth = 0;
    if (state.isHtml && !htmlText.isEmpty())
        htmlWidth = DrawCaption(button, htmlText, painter);
    if (state.autoSize) {
        const int w = state.isHtml ? htmlWidth + ScaleToDpi(5)
                                   : PlainAutoWidth(button, button->text(), ScaleToDpi(state.autoSizeBorderRight)) +
                                         ScaleToDpi(5);
        // In HTML mode the text is still empty until a paint has taken the caption; resizing then
        // would shrink the button to ScaleToDpi(5).
        if ((!state.isHtml || !htmlText.isEmpty()) && w != button->width())
            button->resize(w, button->height());
    }
    // Comes after the resize, so the row starts from the new width. WA_ForceDisabled is set only
    // by disabling the button itself, so one that is disabled through its parent still counts as
    // enabled here.
    LayoutNextControls(false, !button->testAttribute(Qt::WA_ForceDisabled), checked, button->x(), button->y(),
                       button->width(), button->height(), state.nextAutoEnable, false, nextControls);
}

void TakeHtmlCaption(QAbstractButton* button, bool isHtml, QString& htmlText)
{
    // An empty native caption is what an earlier paint leaves behind; the HTML text taken then is
    // kept.
    if (!isHtml || button->text().isEmpty())
        return;
    // The HTML text and the accessible name both read text(), so they must be set before it is
    // cleared.
    htmlText = HtmlText(button, button->text());
    button->setAccessibleName(StripHtmlTags(button->text(), true).trimmed());
    button->setText(QString());
    // The native size no longer holds the caption: layouts ask again.
    button->updateGeometry();
}

QSize CaptionSizeHint(const QAbstractButton* button, const QString& htmlText, const QSize& nativeHint)
{
    if (htmlText.isEmpty())
        return nativeHint;
    const int left = ContentLeft(button);
    // The rect is 10000 wide so that the button's present width does not limit the hint. A
    // measured width of 120 over a native hint of 20 gives 121.
    const TMyDrawHtmlInfo info =
        MeasureHtml(button->font(), QRect(left, 0, 10000, qMax(1, button->height())), htmlText, false, QPoint(0, 0), 1);
    return QSize(qMax(nativeHint.width(), info.Width + 1),
                 qMax(nativeHint.height(), QFontMetrics(button->font()).height()));
}

} // namespace qvbuttoncaption

TQVCheckBox::TQVCheckBox(QWidget* parent) : QCheckBox(parent) {}

TQVCheckBox::TQVCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {}

void TQVCheckBox::SetCaption(const QString& caption)
{
    setText(caption);
    // Only measures, without a painter. In HTML mode the new caption is still native text here and
    // is taken over by the paint asked for next.
    UpdateLayout();
    update();
}

void TQVCheckBox::SetChecked(bool value)
{
    const QSignalBlocker blocker(this);
    setCheckState(value ? Qt::Checked : Qt::Unchecked);
    // The next controls follow at the repaint, when UpdateLayout passes Checked() on.
    update();
}

void TQVCheckBox::SetMyAutoSize(bool value)
{
    if (value != FAutoSize) {
        FAutoSize = value;
        update();
    }
}

void TQVCheckBox::SetMyNextAutoEnable(bool value)
{
    FNextAutoEnable = value;
    update();
}

void TQVCheckBox::SetMyIsHtml(bool value)
{
    FIsHtml = value;
    update();
}

void TQVCheckBox::UpdateLayout(QPainter* painter)
{
    qvbuttoncaption::UpdateLayout(this, {FIsHtml, FAutoSize, FNextAutoEnable, 0}, FHtmlText, Checked(), FNextControls,
                                  painter);
}

QSize TQVCheckBox::sizeHint() const
{
    return qvbuttoncaption::CaptionSizeHint(this, FHtmlText, QCheckBox::sizeHint());
}

QSize TQVCheckBox::minimumSizeHint() const
{
    return qvbuttoncaption::CaptionSizeHint(this, FHtmlText, QCheckBox::minimumSizeHint());
}

void TQVCheckBox::paintEvent(QPaintEvent* event)
{
    // Qt draws the box only; the caption is drawn beside it.
    qvbuttoncaption::TakeHtmlCaption(this, FIsHtml, FHtmlText);
    QCheckBox::paintEvent(event);
    // Opened only after the base class has finished its own painting, as a widget takes one
    // painter at a time.
    QPainter painter(this);
    UpdateLayout(&painter);
}

void TQVCheckBox::changeEvent(QEvent* event)
{
    // The HTML caption's colour and the state of the row depend on being enabled, and both are
    // worked out while painting.
    if (event->type() == QEvent::EnabledChange)
        update();
    QCheckBox::changeEvent(event);
}
