#pragma once
// TQVRadioButton: the radio button of the own controls, with the caption
// rules, automatic width and next-control row of TQVCheckBox.
#include <QRadioButton>
#include <QString>

#include "QVLabel.h"

class QPainter;

class TQVRadioButton : public QRadioButton, public TNextControlHolder
{
    Q_OBJECT
public:
    explicit TQVRadioButton(QWidget* parent = nullptr);
    explicit TQVRadioButton(const QString& caption, QWidget* parent = nullptr);

    // The native caption (empty once an HTML caption has been painted).
    QString Caption() const { return text(); }
    // Sets the caption; the layout follows at the next paint.
    void SetCaption(const QString& caption);

    bool MyAutoSize() const { return FAutoSize; }
    void SetMyAutoSize(bool value);
    // Extra pixels (96 DPI) added to the automatic width of a plain caption.
    int MyAutoSizeBorderRight() const { return FAutoSizeBorderRight; }
    void SetMyAutoSizeBorderRight(int value);
    bool MyNextAutoEnable() const { return FNextAutoEnable; }
    void SetMyNextAutoEnable(bool value);
    bool MyIsHtml() const { return FIsHtml; }
    void SetMyIsHtml(bool value);
    QString HtmlText() const { return FHtmlText; }

    void UpdateLayout(QPainter* painter = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool FAutoSize = false;
    int FAutoSizeBorderRight = 0;
    bool FNextAutoEnable = false;
    bool FIsHtml = false;
    QString FHtmlText;
};
