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
    // coordinates, with the measured size.
    void ShowAt(int x, int y, const QString& text, int maxWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont hintFont() const;

    QString FText;
};

// Hides the window; its text stays.
void HideHintWindow(TQVHintWindowU* window);
