#pragma once
// A small pop-up notice in the corner of the screen: a bold header, a
// wrapped text and an options link. It stays on top, takes no focus, and
// closes itself after its close delay. A click on it (outside the link)
// runs OnClick and closes it; the link has no action of its own unless
// OnOptionsClick is set.
#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QTimer;

class QVAlertWindow : public QFrame
{
    Q_OBJECT

public:
    explicit QVAlertWindow(QWidget* parent = nullptr);

    // Milliseconds from the pop-up to closing; 7000 at the start.
    int CloseDelay() const { return closeDelay; }
    void SetCloseDelay(int milliseconds) { closeDelay = milliseconds; }
    // The left margin of the text in pixels at 96 DPI; 50 at the start.
    void SetTextMarginLeft(int pixels);

    // Shows the notice with that header, text and link text (no link when
    // empty), placed in the lower right corner of the available area of the
    // screen, and starts the close delay again.
    void Popup(const QString& caption, const QString& text, const QString& optionsText);

    QString Caption() const;
    QString Text() const;
    QString OptionsText() const;

    std::function<void()> OnClick;
    std::function<void()> OnOptionsClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* header;
    QLabel* body;
    QLabel* options;
    QTimer* closeTimer;
    int closeDelay = 7000;
    QString optionsText;

    void placeOnScreen();
};
