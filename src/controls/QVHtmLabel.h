#pragma once
// TQVHtmLabel: a label that shows its caption as the small HTML of
// DrawHtml, can grow vertically to its text, can look like an info tip and
// reports clicks on its links through OnLinkClick.
#include <QCursor>
#include <QLabel>
#include <QString>

#include "qvcolor.h"

class TQVHtmLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TQVHtmLabel(QWidget* parent = nullptr);
    explicit TQVHtmLabel(const QString& caption, QWidget* parent = nullptr);

    bool aaa_AutoSizeVertical() const { return FAutoSizeVertical; }
    void Setaaa_AutoSizeVertical(bool value);
    bool aaa_Border() const { return FBorder; }
    void Setaaa_Border(bool value);
    TColor aaa_BorderColor() const { return FBorderColor; }
    void Setaaa_BorderColor(TColor value);
    // The text in the UI font at 8 points whatever the label's font (the
    // small fixed look of info tips).
    bool aaa_ForceTahomaFont() const { return FForceTahomaFont; }
    void Setaaa_ForceTahomaFont(bool value);
    bool aaa_WordWrap() const { return FWordWrap; }
    void Setaaa_WordWrap(bool value);
    // Background FFFFE1 (RRGGBB) instead of the label's colour.
    bool aaa_InfoStyle() const { return FInfoStyle; }
    void Setaaa_InfoStyle(bool value);
    int aaa_Indent() const { return FIndent; }
    void Setaaa_Indent(int value);

    // The caption wrapped in a "font" tag of the label's font.
    QString GetHtmlText() const;
    // aaa_Indent when above 0; 1 for a plain label that takes its colour
    // from its parent; otherwise 4.
    int GetMargin() const;
    // The link under a point of the label; empty when none.
    QString LinkAt(const QPoint& point) const;

signals:
    void OnLinkClick(QObject* Sender, const QString& Href);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showHand(bool hand);

    bool FAutoSizeVertical = false;
    bool FBorder = false;
    TColor FBorderColor = clBtnShadow;
    bool FForceTahomaFont = false;
    bool FWordWrap = true;
    bool FInfoStyle = false;
    int FIndent = 0;
    bool FHandShown = false;
    QCursor FOwnCursor;
};
