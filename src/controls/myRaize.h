#pragma once
// The group bar of the main window's left panel, and two routines over the
// program's toolbars and group bars.
//
// TRzGroupBar stacks TRzGroup panels vertically (scrolling when they do not
// fit). Each group has a caption band that opens and closes it and a
// content area whose children the form places by hand; OpenedHeight is the
// height of that content area while the group is open.
#include <QFont>
#include <QList>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include "qvcolor.h"

// The look the groups of a group bar share (the group controller): the
// caption band's gradient, its text colour (clNone: the palette's) and the
// colour while the pointer is over it (clNone: none), the content colour
// (clNone: the parent's) and the divider line under the band.
struct TRzGroupLook
{
    TColor CaptionColorStart = clBtnHighlight;
    TColor CaptionColorStop = clBtnFace;
    TColor CaptionFontColor = clNone;
    TColor CaptionHotColor = clNone;
    TColor Color = clNone;
    TColor DividerColor = clBtnShadow;
    bool DividerVisible = true;
};

class TRzGroup : public QWidget
{
    Q_OBJECT
public:
    explicit TRzGroup(const QString& caption = QString(), QWidget* parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    QFont CaptionFont() const { return FCaptionFont; }
    void SetCaptionFont(const QFont& font);

    // The caption height designed at 96 DPI, and the one in use. The one in
    // use is always derived from the 96-DPI value (FitGroupBarGroups), so
    // fitting a group again never scales it twice.
    int CaptionHeight96() const { return FCaptionHeight96; }
    void SetCaptionHeight96(int height);
    int CaptionHeight() const { return FCaptionHeight; }
    void SetCaptionHeight(int height);

    int OpenedHeight() const { return FOpenedHeight; }
    void SetOpenedHeight(int height);
    bool Opened() const { return FOpened; }
    void SetOpened(bool opened);
    void Open() { SetOpened(true); }
    void Close() { SetOpened(false); }

    // The area that holds the group's controls.
    QWidget* Content() const { return FContent; }

    TRzGroupLook Look() const { return FLook; }
    void SetLook(const TRzGroupLook& look);
    // Whether the pointer is over the caption band.
    bool CaptionHot() const { return FCaptionHot; }

signals:
    void OpenedChanged(bool opened);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateGeometryOfGroup();
    void setCaptionHot(bool hot);

    QString FCaption;
    QFont FCaptionFont;
    int FCaptionHeight96 = 20;
    int FCaptionHeight = 20;
    int FOpenedHeight = 100;
    bool FOpened = true;
    QWidget* FContent = nullptr;
    TRzGroupLook FLook;
    bool FCaptionHot = false;
};

class TRzGroupBar : public QScrollArea
{
    Q_OBJECT
public:
    explicit TRzGroupBar(QWidget* parent = nullptr);

    // Adds a group at the end (the bar takes it over).
    void AddGroup(TRzGroup* group);
    QList<TRzGroup*> Groups() const { return FGroups; }
    int GroupCount() const { return int(FGroups.size()); }

private:
    QWidget* FStack = nullptr;
    QList<TRzGroup*> FGroups;
};

// B := the largest bottom (y + height) of the group's visible content
// children; when B > 0 and OpenedHeight differs from B + ScaleToDpi(margin),
// OpenedHeight := B + ScaleToDpi(margin).
void FitGroupToChildren(TRzGroup* group, int margin);
// For every group of the bar: FitGroupToChildren with margin 3 (small) or
// 15, then its caption height := ScaleToDpi of its 96-DPI caption height.
void FitGroupBarGroups(TRzGroupBar* groupBar, bool small);

// The tool buttons of the form's toolbars take their icon size and button
// style from their toolbar, now and whenever the toolbar's change. Other
// widgets on a toolbar are left alone.
void ApplyToolbarButtonStyle(QWidget* form);
