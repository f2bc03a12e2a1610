#include "QVLabel.h"

#include "mytool_forms.h"

void LayoutNextControls(bool Designing, bool OwnerEnabled, bool Checked, int Left, int Top, int Width, int Height,
                        bool AutoEnable, bool Control1AtBottom, const TNextControls& Controls)
{
    int previousLeft = Left;
    int previousTop = Top;
    int previousWidth = Width;
    int previousHeight = Height;
    for (size_t i = 0; i < Controls.size(); ++i) {
        QWidget* control = Controls[i].data();
        if (!control)
            continue;
        int left = control->x();
        int top = control->y();
        if (Control1AtBottom && i == 0) {
            left = Left;
            top = Top + Height + ScaleToDpi(2);
        } else {
            left = previousLeft + previousWidth + ScaleToDpi(5);
            top = previousTop + previousHeight / 2 - control->height() / 2;
        }
        if (left != control->x() || top != control->y())
            control->move(left, top);
        previousLeft = control->x();
        previousTop = control->y();
        previousWidth = control->width();
        previousHeight = control->height();
        if (AutoEnable && !Designing) {
            const bool enabled = OwnerEnabled && Checked;
            // The control's own flag, not the one it inherits.
            const bool ownEnabled = !control->testAttribute(Qt::WA_ForceDisabled);
            if (ownEnabled != enabled)
                control->setEnabled(enabled);
        }
    }
}

void SplitCaptionAtMarker(QLabel* label, QString& rest, int k)
{
    if (rest.isEmpty())
        return;
    const QString marker = QStringLiteral("%") + QString::number(k);
    const qsizetype at = rest.indexOf(marker);
    if (at >= 0) {
        label->setText(rest.left(at).trimmed());
        rest = rest.mid(at + marker.size()).trimmed();
    } else {
        label->setText(rest.trimmed());
        rest.clear();
    }
}

QString DistributeCaptionParts(const QString& caption, const TNextControls& controls)
{
    const qsizetype first = caption.indexOf(QLatin1String("%1"));
    if (first < 0)
        return caption;
    const QString own = caption.left(first).trimmed();
    QString rest = caption.mid(first + 2).trimmed();
    int k = 2;
    for (size_t i = 0; i < 8; ++i) {
        auto* label = qobject_cast<QLabel*>(controls[i].data());
        if (!label)
            continue;
        SplitCaptionAtMarker(label, rest, k);
        ++k;
    }
    return own;
}

QString StripAccelerators(const QString& text)
{
    const QChar placeholder(0xE000);
    QString s = text;
    s.replace(QLatin1String("&&"), QString(placeholder));
    s.remove(QLatin1Char('&'));
    s.replace(placeholder, QLatin1String("&&"));
    return s;
}

QWidget* TNextControlHolder::MyNextControl(int n) const
{
    return n >= 1 && n <= 9 ? FNextControls[size_t(n - 1)].data() : nullptr;
}

void TNextControlHolder::SetMyNextControl(int n, QWidget* control)
{
    if (n >= 1 && n <= 9)
        FNextControls[size_t(n - 1)] = control;
}

TQVLabel::TQVLabel(QWidget* parent) : QLabel(parent) {}

TQVLabel::TQVLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

void TQVLabel::SetMyControl1AtBottom(bool value)
{
    if (value != FControl1AtBottom) {
        FControl1AtBottom = value;
        update();
    }
}

void TQVLabel::Setaaa_FontIncSize(int value)
{
    if (value == FFontIncSize)
        return;
    FFontIncSize = value;
    ApplyFont();
    update();
}

void TQVLabel::ApplyFont()
{
    QFont f = font();
    f.setPointSize(GetUIFontSize() + (FFontIncSize > 0 ? FFontIncSize : 0));
    if (f != font())
        setFont(f);
}

void TQVLabel::applyCaptionParts()
{
    const QString caption = DistributeCaptionParts(text(), FNextControls);
    if (caption != text())
        setText(caption);
}

void TQVLabel::layoutRow()
{
    LayoutNextControls(false, !testAttribute(Qt::WA_ForceDisabled), false, x(), y(), width(), height(), false,
                       FControl1AtBottom, FNextControls);
}

void TQVLabel::UpdateLayout()
{
    applyCaptionParts();
    layoutRow();
}

void TQVLabel::paintEvent(QPaintEvent* event)
{
    if (!FFirstPaintDone) {
        FFirstPaintDone = true;
        ApplyFont();
    }
    applyCaptionParts();
    QLabel::paintEvent(event);
    layoutRow();
}
