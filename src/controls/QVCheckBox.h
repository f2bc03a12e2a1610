#pragma once
// TQVCheckBox: a check box whose caption may be a DrawHtml text, which can
// size itself to its caption, lines up a row of next controls to its right
// and can enable that row only while it is checked.
//
// With MyIsHtml the caption is shown by DrawHtml beside the box: at the
// first paint the caption moves into the HTML text (wrapped in the
// control's font) and the native caption becomes empty, so Caption() reads
// empty afterwards; assigning Caption again replaces the HTML text at the
// next paint.
#include <QCheckBox>
#include <QString>

#include "QVLabel.h"

class QAbstractButton;
class QPainter;

// Shared by the own check box and radio button.
namespace qvbuttoncaption {
// The caption wrapped in a "font" tag of the button's font name and size.
QString HtmlText(const QAbstractButton* button, const QString& caption);
// Where the caption starts: right of the box or circle.
int ContentLeft(const QAbstractButton* button);
// Draws (with a painter) or measures the HTML caption; returns the width
// DrawHtml reports (it includes the left offset and the margin of 1).
int DrawCaption(const QAbstractButton* button, const QString& htmlText, QPainter* painter);
// The automatic width of a plain caption: its text width without mnemonic
// marks, plus the box, plus extra.
int PlainAutoWidth(const QAbstractButton* button, const QString& caption, int extra);

// What the check box and the radio button share of their layout.
struct LayoutState
{
    bool isHtml = false;
    bool autoSize = false;
    bool nextAutoEnable = false;
    int autoSizeBorderRight = 0; // extra room right of a plain caption, before scaling
};
// Caption parts, HTML caption, automatic width and the row of next
// controls of a check box or radio button.
void UpdateLayout(QAbstractButton* button, const LayoutState& state, const QString& htmlText, bool checked,
                  TNextControls& nextControls, QPainter* painter);
// Before the native paint of an HTML caption: keeps the caption as HTML
// text and its plain form as the accessible name, and clears the native
// caption so that Qt draws the box or circle only.
void TakeHtmlCaption(QAbstractButton* button, bool isHtml, QString& htmlText);
// The size a button needs to show its whole caption: the native size, and
// once the caption is drawn as HTML, wide enough for that caption too (so
// layouts never cut it).
QSize CaptionSizeHint(const QAbstractButton* button, const QString& htmlText, const QSize& nativeHint);
} // namespace qvbuttoncaption

class TQVCheckBox : public QCheckBox, public TNextControlHolder
{
    Q_OBJECT
public:
    explicit TQVCheckBox(QWidget* parent = nullptr);
    explicit TQVCheckBox(const QString& caption, QWidget* parent = nullptr);

    // The native caption (empty once an HTML caption has been painted).
    QString Caption() const { return text(); }
    // Sets the caption and lays out at once.
    void SetCaption(const QString& caption);
    // Checked exactly when the state is Qt::Checked. Setting it from code
    // emits no signal, so only the user's click notifies the form.
    bool Checked() const { return checkState() == Qt::Checked; }
    void SetChecked(bool value);

    bool MyAutoSize() const { return FAutoSize; }
    void SetMyAutoSize(bool value);
    bool MyNextAutoEnable() const { return FNextAutoEnable; }
    void SetMyNextAutoEnable(bool value);
    bool MyIsHtml() const { return FIsHtml; }
    void SetMyIsHtml(bool value);
    QString HtmlText() const { return FHtmlText; }

    // Caption parts, HTML caption, automatic width and the row (every paint
    // runs it; painter is the paint's, or null to measure only).
    void UpdateLayout(QPainter* painter = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool FAutoSize = false;
    bool FNextAutoEnable = false;
    bool FIsHtml = false;
    QString FHtmlText;
};
