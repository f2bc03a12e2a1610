#pragma once
// TQVHintWindowU: the small window of cell hints. Plain text is word-wrapped
// on the tooltip colour; with IsHtml the text is a DrawHtml caption. The
// window never takes the focus or the activation.
#include <QRect>
#include <QString>
#include <QWidget>

class TQVHintWindowU : public QWidget
{
    Q_OBJECT
public:
    explicit TQVHintWindowU(QWidget* parent = nullptr);

    bool IsHtml = false;
    QString Text() const { return FText; }

    // Rect := (0, 0, ScaleToDpi(maxWidth), height of the wrapped text), then
    // Right grows by ScaleToDpi(6) and Bottom by ScaleToDpi(2).
    void CalcTextRect(int maxWidth, const QString& text, QRect& rect) const;
    // Measures, keeps the text and shows the window at (x, y), global
    // coordinates, with the measured size, kept inside the work area of the
    // screen under (x, y).
    void ShowAt(int x, int y, const QString& text, int maxWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont hintFont() const;

    QString FText;
};

// Where a hint window of the wanted place shows inside a screen's work
// area: no larger than the area, moved back inside where it would cross an
// edge. An empty area leaves the place as wanted.
QRect HintWindowPlace(const QRect& wanted, const QRect& area);

// Hides the window; its text stays.
void HideHintWindow(TQVHintWindowU* window);
