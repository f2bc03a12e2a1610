// The main window's diagram commands: the diagram toolbar TBGraph with the
// insert tools, alignment and same size, arrow heads, z-order and the
// colour, pen, gradient and shadow selectors; the diagram's popup menu
// mnuRightGraph; the element-button panel; the events of the current
// diagram (insert, link, select, keys) and the toolbar refresh.
//
// The actions and selectors are bound to the current note's diagram at
// every tab change (BindDiagramActions); every command changes the
// selection of that diagram as one undo step.
#include "main.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtMath>

#include <functional>

#include "main_diagramcmds.h"
#include "myTaskDialog.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytranstext.h"
#include "qvDiagram.h"
#include "qvdiagrambar.h"
#include "qvdiagramscene.h"

namespace {

// One row of the table that drives the alignment and same-size commands. The member pointer lets
// one loop create each action and store it in its own TfrmMain field, and later loops reach the
// same field to set icon, caption and enabled state, so a new command needs only a new row and a
// field.
struct AlignItem
{
    // Points to the TfrmMain field, not to an action: the field is filled by
    // createDiagramCommands, and reading through this pointer before then does not give a usable
    // action.
    QAction* TfrmMain::*member;
    const char* name;
    TBlockAlignment mode;
    // Number of the language text, looked up again at each ApplyDiagramCommandCaptions, so the
    // table itself holds no translated words.
    int text;
};

// The order here is the order in the menu mnuDgrAlign. The separator is placed before the
// baSameWidth row, so the three same-size rows must stay together behind it.
const AlignItem alignItems[] = {
    {&TfrmMain::mnuDgrAligLeft, "mnuDgrAligLeft", baLeft, 2550},
    {&TfrmMain::mnuDgrAlignRight, "mnuDgrAlignRight", baRight, 2551},
    {&TfrmMain::mnuDgrAlignHCenter, "mnuDgrAlignHCenter", baHorzCenter, 2552},
    {&TfrmMain::mnuDgrAlignTop, "mnuDgrAlignTop", baTop, 2553},
    {&TfrmMain::mnuDgrAlignBottom, "mnuDgrAlignBottom", baBottom, 2554},
    {&TfrmMain::mnuDgrAlignVCenter, "mnuDgrAlignVCenter", baVertCenter, 2555},
    {&TfrmMain::mnuDgrSameWidth, "mnuDgrSameWidth", baSameWidth, 2556},
    {&TfrmMain::mnuDgrSameHeight, "mnuDgrSameHeight", baSameHeight, 2557},
    {&TfrmMain::mnuDgrSameSize, "mnuDgrSameSize", baSameSize, 2558},
};

// One row of the arrow head table, used for both the start and the end menu. Unlike AlignItem it
// keeps no field, because the resulting actions are found again only through their menu.
struct ArrowItem
{
    // Only the tail of the object name: "Diamond" becomes "mnuDiagramStartArrowDiamond" in one
    // menu and "mnuDiagramEndArrowDiamond" in the other.
    const char* name; // after "mnuDiagramStartArrow" / "mnuDiagramEndArrow"
    TArrowShape shape;
    int text;
};

// Row order matters beyond looks: ApplyDiagramCommandCaptions pairs the n-th action of each arrow
// menu with the n-th row here, for instance index 3 with asDiamond and text 2563.
const ArrowItem arrowItems[] = {
    {"None", asNone, 2364},         {"SolidArrow", asSolidArrow, 2560}, {"LineArrow", asLineArrow, 2561},
    {"Diamond", asDiamond, 2563},   {"Rectangle", asRectangle, 2545},   {"Ellipsis", asEllipse, 2562},
};

// The drawn pictures of the toolbar's buttons (16 x 16), drawn for each
// pixel ratio a scaled screen may have, so they stay sharp there.
QIcon paintedIcon(const std::function<void(QPainter&)>& draw)
{
    // The draw callback works in 16 x 16 logical units for each size. The pixmap's device pixel
    // ratio scales its drawing, so a callback must not multiply by the ratio itself.
    QIcon icon;
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        // Ratio 1.25 gives 20 pixels and 1.5 gives 24. Rounding up keeps the far edge inside the
        // pixmap if a ratio is added whose product with 16 is not whole.
        QPixmap pixmap(qCeil(16 * ratio), qCeil(16 * ratio));
        // Must come before the painter is opened, since the painter takes its scaling from the
        // pixmap at that moment.
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Default pen and brush for each callback; a callback may change them freely because every
        // size gets a new painter.
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(QColor(235, 242, 255));
        draw(painter);
        // Ends painting before the pixmap is handed to the icon; a pixmap should not be copied
        // while a painter is still active on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Draws two bars of different length against a red guide line for the six alignments, and two
// boxes for the three same-size modes. A mode without a case here would give a transparent icon.
QIcon alignIcon(TBlockAlignment mode)
{
    return paintedIcon([mode](QPainter& p) {
        const QPen guide(QColor(200, 0, 0), 1);
        switch (mode) {
        case baLeft:
        case baRight:
        case baHorzCenter: {
            // Position of the guide: the left edge at 2.5, the right edge at 13.5 or the middle at
            // 8. The bars are computed from the same three numbers, so a change to one needs the
            // same change in the lambda below.
            const qreal x = mode == baLeft ? 2.5 : mode == baRight ? 13.5 : 8;
            const qreal wide = 11;
            const qreal narrow = 6;
            // Left edge of a bar so that it touches or straddles the guide. For baRight the wide
            // bar starts at 13.5 - 11 = 2.5 and the narrow one at 13.5 - 6 = 7.5; centred, they
            // start at 2.5 and 5.
            auto left = [&](qreal width) { return mode == baLeft ? 2.5 : mode == baRight ? 13.5 - width : 8 - width / 2; };
            p.drawRect(QRectF(left(wide), 3, wide, 4));
            p.drawRect(QRectF(left(narrow), 9, narrow, 4));
            // The guide is drawn after the bars so that it stays visible across them.
            p.setPen(guide);
            p.drawLine(QPointF(x, 1), QPointF(x, 15));
            break;
        }
        case baTop:
        case baBottom:
        case baVertCenter: {
            const qreal y = mode == baTop ? 2.5 : mode == baBottom ? 13.5 : 8;
            // The same calculation turned by a quarter: for baBottom the bar of height 6 starts at
            // 13.5 - 6 = 7.5 and so ends on the guide.
            auto top = [&](qreal height) { return mode == baTop ? 2.5 : mode == baBottom ? 13.5 - height : 8 - height / 2; };
            p.drawRect(QRectF(3, top(11), 4, 11));
            p.drawRect(QRectF(9, top(6), 4, 6));
            p.setPen(guide);
            p.drawLine(QPointF(1, y), QPointF(15, y));
            break;
        }
        case baSameWidth:
        case baSameHeight:
        case baSameSize: {
            // The upper box is always 11 x 5; the lower one shares only the size that the mode
            // makes equal. It is 11 x 3 for baSameWidth, 5 x 5 for baSameHeight and 11 x 5 for
            // baSameSize.
            const qreal width = mode == baSameHeight ? 5 : 11;
            const qreal height = mode == baSameWidth ? 3 : 5;
            p.drawRect(QRectF(2.5, 2.5, 11, 5));
            p.drawRect(QRectF(2.5, 9.5, width, height));
            break;
        }
        }
    });
}

// Draws a horizontal line with a filled head at its left end for start, or at its right end
// otherwise.
QIcon arrowIcon(bool start)
{
    return paintedIcon([start](QPainter& p) {
        p.drawLine(QPointF(2, 8), QPointF(14, 8));
        p.setBrush(Qt::black);
        // The head is 5 units long and points outwards: from 7 to the tip at 2, or from 9 to the
        // tip at 14.
        const qreal tip = start ? 2 : 14;
        const qreal back = start ? 7 : 9;
        p.drawPolygon(QPolygonF({QPointF(tip, 8), QPointF(back, 5), QPointF(back, 11)}));
    });
}

// The blue square stands for the moved element and the white one for its neighbour. Whichever is
// drawn second covers the other where they overlap, so the order of the two drawRect calls carries
// the meaning.
QIcon zOrderIcon(bool front)
{
    return paintedIcon([front](QPainter& p) {
        const QRectF back(1.5, 1.5, 9, 9);
        const QRectF ahead(5.5, 5.5, 9, 9);
        p.setBrush(front ? Qt::white : QColor(60, 90, 200));
        // For front the white square is drawn first at the upper left; otherwise the blue one is
        // drawn first at the lower right and then partly covered by white.
        p.drawRect(front ? back : ahead);
        p.setBrush(front ? QColor(60, 90, 200) : Qt::white);
        p.drawRect(front ? ahead : back);
    });
}

// Sets a check mark to match the state of the program without emitting toggled or changed, so that
// showing a state is not taken for a choice by the user.
void setCheckedQuietly(QAction* action, bool checked)
{
    // Callers pass menu and toolbar actions in pairs, and either may be null.
    if (!action)
        return;
    const QSignalBlocker blocker(action);
    action->setChecked(checked);
}

} // namespace

// ---------------------------------------------------------------------------
// Creation and captions
// ---------------------------------------------------------------------------

void TfrmMain::createDiagramCommands()
{
    // Makes an action that calls a handler of the window and is owned by the given parent. The
    // object name matters because other code, such as QVDiagram1KeyDown, finds actions by name.
    auto item = [this](QObject* parent, const char* name, auto handler) {
        auto* action = new QAction(parent);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };

    // Insert tools: one checked at a time.
    auto* tools = new QActionGroup(this);
    // Checking one tool unchecks the others, which is why the handlers below only ever check
    // mnuGraphIdle and never uncheck a tool.
    tools->setExclusive(true);
    auto tool = [&](const char* name, void (TfrmMain::*handler)()) {
        QAction* action = item(TBGraph, name, handler);
        action->setCheckable(true);
        tools->addAction(action);
        return action;
    };
    mnuGraphIdle = tool("mnuGraphIdle", &TfrmMain::mnuGraphIdleClick);
    mnuGraphRect = tool("mnuGraphRect", &TfrmMain::mnuGraphRectClick);
    mnuGraphLine = tool("mnuGraphLine", &TfrmMain::mnuGraphLineClick);
    mnuGraphLineEcke = tool("mnuGraphLineEcke", &TfrmMain::mnuGraphLineEckeClick);
    mnuGraphKurve = tool("mnuGraphKurve", &TfrmMain::mnuGraphKurveClick);
    mnuGraphIdle->setChecked(true);
    // A setting rather than a tool: it stays outside the exclusive group and has no handler.
    // QVDiagram1InsertDControl reads its check mark when a line has been inserted.
    mnuDiagramAutoPaintArrow = new QAction(TBGraph);
    mnuDiagramAutoPaintArrow->setObjectName(QStringLiteral("mnuDiagramAutoPaintArrow"));
    mnuDiagramAutoPaintArrow->setCheckable(true);
    mnuDiagramAutoPaintArrow->setChecked(true);

    // Alignment and same size.
    mnuDgrAlign = new QMenu(this);
    mnuDgrAlign->setObjectName(QStringLiteral("mnuDgrAlign"));
    for (const AlignItem& align : alignItems) {
        const TBlockAlignment mode = align.mode;
        QAction* action = new QAction(mnuDgrAlign);
        action->setObjectName(QLatin1String(align.name));
        // All nine entries share one handler; the mode is captured by value, so each action keeps
        // its own after the loop has moved on.
        connect(action, &QAction::triggered, this, [this, mode] { DiagramAlignClick(mode); });
        this->*align.member = action;
        if (mode == baSameWidth)
            mnuDgrAlign->addSeparator();
        mnuDgrAlign->addAction(action);
    }

    // Arrow heads.
    auto arrowMenu = [this](const char* prefix, int source) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QLatin1String(prefix));
        // The menu's own action gets a different name from the menu, so a search by name can tell
        // the two apart.
        menu->menuAction()->setObjectName(QLatin1String(prefix) + QLatin1String("Item"));
        for (const ArrowItem& arrow : arrowItems) {
            auto* action = new QAction(menu);
            action->setObjectName(QLatin1String(prefix) + QLatin1String(arrow.name));
            const TArrowShape shape = arrow.shape;
            // The source number tells DiagramArrowClick which end of the line to change: 1 for the
            // start menu and 0 for the end menu.
            connect(action, &QAction::triggered, this, [this, source, shape] { DiagramArrowClick(source, shape); });
            menu->addAction(action);
        }
        return menu;
    };
    mnuDiagramStartArrow = arrowMenu("mnuDiagramStartArrow", 1);
    mnuDiagramEndArrow = arrowMenu("mnuDiagramEndArrow", 0);

    // The diagram actions and selectors.
    DiagramSendToBack1 = new TDiagramAction(TDiagramAction::Kind::SendToBack, this);
    // These actions hold a diagram but have none yet; BindDiagramActions supplies it. Their
    // parameters, such as the block alignment, are set by the click handlers just before Execute.
    DiagramBringToFront1 = new TDiagramAction(TDiagramAction::Kind::BringToFront, this);
    DiagramAlign1 = new TDiagramAction(TDiagramAction::Kind::Align, this);
    DiagramArrowShape1 = new TDiagramAction(TDiagramAction::Kind::ArrowShape, this);
    DiagramBlockPicture1 = new TDiagramAction(TDiagramAction::Kind::BlockPicture, this);
    DiagramSendToBack1->setObjectName(QStringLiteral("DiagramSendToBack1"));
    DiagramBringToFront1->setObjectName(QStringLiteral("DiagramBringToFront1"));
    DiagramAlign1->setObjectName(QStringLiteral("DiagramAlign1"));
    DiagramArrowShape1->setObjectName(QStringLiteral("DiagramArrowShape1"));
    DiagramBlockPicture1->setObjectName(QStringLiteral("DiagramBlockPicture1"));
    DgrColorSelector1 = new TDgrColorSelector(TDgrColorSelector::Target::Fill, TBGraph);
    DgrTextColorSelector1 = new TDgrColorSelector(TDgrColorSelector::Target::Text, TBGraph);
    DgrPenColorSelector1 = new TDgrColorSelector(TDgrColorSelector::Target::Pen, TBGraph);
    DgrPenWidthSelector1 = new TDgrListSelector(TDgrListSelector::Kind::PenWidth, TBGraph);
    DgrPenStyleSelector1 = new TDgrListSelector(TDgrListSelector::Kind::PenStyle, TBGraph);
    DgrGradientDirectionSelector1 = new TDgrListSelector(TDgrListSelector::Kind::Gradient, TBGraph);
    DgrShadowSelector1 = new TDgrListSelector(TDgrListSelector::Kind::Shadow, TBGraph);
    DgrColorSelector1->setObjectName(QStringLiteral("DgrColorSelector1"));
    DgrTextColorSelector1->setObjectName(QStringLiteral("DgrTextColorSelector1"));
    DgrPenColorSelector1->setObjectName(QStringLiteral("DgrPenColorSelector1"));
    DgrPenWidthSelector1->setObjectName(QStringLiteral("DgrPenWidthSelector1"));
    DgrPenStyleSelector1->setObjectName(QStringLiteral("DgrPenStyleSelector1"));
    DgrGradientDirectionSelector1->setObjectName(QStringLiteral("DgrGradientDirectionSelector1"));
    DgrShadowSelector1->setObjectName(QStringLiteral("DgrShadowSelector1"));

    // The popup menu of the diagram.
    mnuRightGraphEdit = item(mnuRightGraph, "mnuRightGraphEdit", &TfrmMain::mnuRightGraphEditClick);
    mnuRightGraphCut = new QAction(mnuRightGraph);
    mnuRightGraphCut->setObjectName(QStringLiteral("mnuRightGraphCut"));
    mnuRightGraphCopy = new QAction(mnuRightGraph);
    mnuRightGraphCopy->setObjectName(QStringLiteral("mnuRightGraphCopy"));
    mnuRightGraphPaste = new QAction(mnuRightGraph);
    mnuRightGraphPaste->setObjectName(QStringLiteral("mnuRightGraphPaste"));
    // Cut, copy, paste and delete are sent as if their keys had been pressed in the diagram, so
    // the menu and the keyboard share the one path in QVDiagram1KeyDown.
    connect(mnuRightGraphCut, &QAction::triggered, this, [this] { QVDiagram1KeyDown(Qt::Key_X, Qt::ControlModifier); });
    connect(mnuRightGraphCopy, &QAction::triggered, this,
            [this] { QVDiagram1KeyDown(Qt::Key_C, Qt::ControlModifier); });
    connect(mnuRightGraphPaste, &QAction::triggered, this,
            [this] { QVDiagram1KeyDown(Qt::Key_V, Qt::ControlModifier); });
    mnuRightGraphDelete = new QAction(mnuRightGraph);
    mnuRightGraphDelete->setObjectName(QStringLiteral("mnuRightGraphDelete"));
    connect(mnuRightGraphDelete, &QAction::triggered, this, [this] { QVDiagram1KeyDown(Qt::Key_Delete, {}); });
    mnuRightGraphBringToFront =
        item(mnuRightGraph, "mnuRightGraphBringToFront", &TfrmMain::mnuRightGraphBringToFrontClick);
    mnuRightGraphBringToBack =
        item(mnuRightGraph, "mnuRightGraphBringToBack", &TfrmMain::mnuRightGraphBringToBackClick);
    mnuRightGraphPicture = item(mnuRightGraph, "mnuRightGraphPicture", &TfrmMain::mnuInsertImageClick);
    mnuRightGraph->addActions({mnuRightGraphEdit, mnuRightGraphCut, mnuRightGraphCopy, mnuRightGraphPaste,
                               mnuRightGraphDelete});
    mnuRightGraph->addSeparator();
    mnuRightGraph->addActions({mnuRightGraphBringToFront, mnuRightGraphBringToBack});
    mnuRightGraph->addSeparator();
    mnuRightGraph->addAction(mnuRightGraphPicture);
    // The same two menus are also put on the toolbar below through their menuAction, so a caption
    // or enabled state set on that action shows in both places.
    mnuRightGraph->addMenu(mnuDiagramStartArrow);
    mnuRightGraph->addMenu(mnuDiagramEndArrow);
    // The entries are enabled or disabled just before the menu appears, so nothing has to keep
    // them up to date in between.
    connect(mnuRightGraph, &QMenu::aboutToShow, this, &TfrmMain::mnuRightGraphPopup);

    // The element-button panel (hidden until mnuDiagramElements shows it).
    mnuDiagramElements = item(TBGraph, "mnuDiagramElements", &TfrmMain::mnuDiagramElementsClick);
    mnuDiagramElements->setCheckable(true);
    auto* panelLayout = new QHBoxLayout(PanelDiagramButtons1);
    panelLayout->setContentsMargins(2, 0, 2, 0);
    labelDiagramControls = new QLabel(PanelDiagramButtons1);
    labelDiagramControls->setObjectName(QStringLiteral("labelDiagramControls"));
    panelLayout->addWidget(labelDiagramControls);
    DiagramButtons1 = new DiagramElementBar(PanelDiagramButtons1);
    DiagramButtons1->setObjectName(QStringLiteral("DiagramButtons1"));
    panelLayout->addWidget(DiagramButtons1, 1);
    pbCloseDiagramControls = new QToolButton(PanelDiagramButtons1);
    pbCloseDiagramControls->setObjectName(QStringLiteral("pbCloseDiagramControls"));
    pbCloseDiagramControls->setText(QStringLiteral("X"));
    pbCloseDiagramControls->setAutoRaise(true);
    // The close button uses the toggle handler. It can only be clicked while the panel shows, so
    // the handler then takes its hiding branch.
    connect(pbCloseDiagramControls, &QToolButton::clicked, this, &TfrmMain::mnuDiagramElementsClick);
    panelLayout->addWidget(pbCloseDiagramControls);
    PanelDiagramButtons1->hide();

    // The toolbar shows pictures; the captions are its tool tips.
    TBGraph->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // These pictures are borrowed from the element bar, so DiagramButtons1 must exist before this
    // point.
    mnuGraphIdle->setIcon(DiagramButtons1->toolAction(DiagramElementBar::Pointer)->icon());
    mnuGraphRect->setIcon(DiagramButtons1->toolAction(DiagramElementBar::Rectangle)->icon());
    mnuGraphLine->setIcon(DiagramButtons1->toolAction(DiagramElementBar::Line)->icon());
    mnuGraphLineEcke->setIcon(DiagramButtons1->toolAction(DiagramElementBar::SideLine)->icon());
    mnuGraphKurve->setIcon(DiagramButtons1->toolAction(DiagramElementBar::Arc)->icon());
    mnuDiagramElements->setIcon(DiagramButtons1->toolAction(DiagramElementBar::Ellipse)->icon());
    mnuDiagramAutoPaintArrow->setIcon(arrowIcon(false));
    for (const AlignItem& align : alignItems)
        (this->*align.member)->setIcon(alignIcon(align.mode));
    mnuDgrAlign->menuAction()->setIcon(alignIcon(baLeft));
    mnuDiagramStartArrow->menuAction()->setIcon(arrowIcon(true));
    mnuDiagramEndArrow->menuAction()->setIcon(arrowIcon(false));
    mnuRightGraphBringToFront->setIcon(zOrderIcon(true));
    mnuRightGraphBringToBack->setIcon(zOrderIcon(false));

    // The toolbar.
    TBGraph->addAction(mnuDiagramElements);
    TBGraph->addSeparator();
    TBGraph->addActions({mnuGraphIdle, mnuGraphRect, mnuGraphLine, mnuGraphLineEcke, mnuGraphKurve,
                         mnuDiagramAutoPaintArrow});
    TBGraph->addSeparator();
    auto addMenuButton = [this](QMenu* menu) {
        TBGraph->addAction(menu->menuAction());
        // The toolbar creates the button for an action itself, so it has to be looked up after
        // addAction. InstantPopup opens the menu at once on a press.
        if (auto* button = qobject_cast<QToolButton*>(TBGraph->widgetForAction(menu->menuAction())))
            button->setPopupMode(QToolButton::InstantPopup);
    };
    addMenuButton(mnuDgrAlign);
    addMenuButton(mnuDiagramStartArrow);
    addMenuButton(mnuDiagramEndArrow);
    TBGraph->addActions({mnuRightGraphBringToFront, mnuRightGraphBringToBack});
    TBGraph->addSeparator();
    for (QWidget* selector : std::initializer_list<QWidget*>{
             DgrColorSelector1, DgrTextColorSelector1, DgrPenColorSelector1, DgrPenWidthSelector1,
             DgrPenStyleSelector1, DgrGradientDirectionSelector1, DgrShadowSelector1}) {
        // Within a toolbar a widget is shown and hidden through the action that addWidget returns,
        // not through the widget itself.
        QAction* holder = TBGraph->addWidget(selector);
        // The note commands show and hide the selectors by name.
        holder->setObjectName(selector->objectName());
    }
    // Runs last because it writes to nearly everything created above.
    ApplyDiagramCommandCaptions();
}

// Sets all captions and tool tips from the language texts. It creates nothing, so it can run again
// to renew the words.
void TfrmMain::ApplyDiagramCommandCaptions()
{
    // One pointer stands for all the items: if mnuGraphIdle exists, the rest is taken to exist
    // too. That holds because createDiagramCommands makes them together and calls this method only
    // at its end.
    if (!mnuGraphIdle)
        return;
    mnuGraphIdle->setText(GetText(2544));
    mnuGraphRect->setText(GetText(2545));
    mnuGraphLine->setText(GetText(2546));
    mnuGraphLineEcke->setText(GetText(2547));
    mnuGraphKurve->setText(GetText(2548));
    mnuDiagramAutoPaintArrow->setText(GetText(2549));
    mnuDiagramElements->setText(GetText(2541));
    labelDiagramControls->setText(GetText(2541));
    for (const AlignItem& align : alignItems) {
        (this->*align.member)->setText(GetText(align.text));
        (this->*align.member)->setToolTip(GetText(align.text));
    }
    mnuDgrAlign->setTitle(GetText(2257));
    mnuDgrAlign->menuAction()->setText(GetText(2257));
    mnuDiagramStartArrow->setTitle(GetText(2559));
    mnuDiagramEndArrow->setTitle(GetText(2564));
    for (QMenu* menu : {mnuDiagramStartArrow, mnuDiagramEndArrow}) {
        // Matching by index works because these menus hold exactly one action per row of
        // arrowItems. A separator or an extra entry would shift the captions and read past the end
        // of the table.
        const QList<QAction*> actions = menu->actions();
        for (int index = 0; index < actions.size(); ++index)
            actions[index]->setText(GetText(arrowItems[index].text));
    }
    // The part after the tab is only displayed in the shortcut column; it registers no shortcut.
    // The key itself is handled in QVDiagram1KeyDown.
    mnuRightGraphEdit->setText(GetText(2006) + QStringLiteral("\tF2"));
    mnuRightGraphCut->setText(GetText(2009));
    mnuRightGraphCopy->setText(GetText(2007));
    mnuRightGraphPaste->setText(GetText(2008));
    mnuRightGraphDelete->setText(GetText(2003) + QStringLiteral("\tDel"));
    mnuRightGraphBringToFront->setText(GetText(2543));
    mnuRightGraphBringToBack->setText(GetText(2542));
    mnuRightGraphPicture->setText(GetText(2180) + QStringLiteral("..."));
    DgrPenWidthSelector1->setToolTip(GetText(2565));
    DgrPenStyleSelector1->setToolTip(GetText(2566));
    DgrGradientDirectionSelector1->setToolTip(GetText(2567));
    DgrShadowSelector1->setToolTip(GetText(2568));
    DgrPenWidthSelector1->setAccessibleName(GetText(2565));
    DgrPenStyleSelector1->setAccessibleName(GetText(2566));
    DgrGradientDirectionSelector1->setAccessibleName(GetText(2567));
    DgrShadowSelector1->setAccessibleName(GetText(2568));
    DgrColorSelector1->setAccessibleName(QStringLiteral("Fill colour"));
    DgrTextColorSelector1->setAccessibleName(QStringLiteral("Text colour"));
    DgrPenColorSelector1->setAccessibleName(QStringLiteral("Line colour"));
    TBGraph->setWindowTitle(GetText(2540));
    // The element buttons; shapes without a language text keep their names.
    const QList<QPair<DiagramElementBar::Tool, QString>> tools = {
        {DiagramElementBar::Pointer, GetText(2544)},
        {DiagramElementBar::Rectangle, GetText(2545)},
        {DiagramElementBar::RoundRect, QStringLiteral("Rounded rectangle")},
        {DiagramElementBar::Ellipse, QStringLiteral("Ellipse")},
        {DiagramElementBar::Diamond, GetText(2563)},
        {DiagramElementBar::Parallelogram, QStringLiteral("Parallelogram")},
        {DiagramElementBar::Hexagon, QStringLiteral("Hexagon")},
        {DiagramElementBar::Triangle, QStringLiteral("Triangle")},
        {DiagramElementBar::Line, GetText(2546)},
        {DiagramElementBar::SideLine, GetText(2547)},
        {DiagramElementBar::Arc, GetText(2548)},
    };
    for (const auto& [tool, text] : tools) {
        // A tool for which the bar has no button is skipped.
        if (QAction* button = DiagramButtons1->toolAction(tool)) {
            button->setText(text);
            button->setToolTip(text);
        }
    }
    pbCloseDiagramControls->setToolTip(GetText(2541));
}

// ---------------------------------------------------------------------------
// Binding and refresh
// ---------------------------------------------------------------------------

TQVDiagram* TfrmMain::CurrentDiagram() const
{
    // Gives the diagram for editable and read-only diagram notes alike, and null outside the notes
    // module or for another kind of note. Callers that change the diagram must test for read-only
    // themselves, as toolDiagram does.
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    if (!IsNotesModule() || !note || !(note->IsDiagram() || note->IsDiagramReadOnly()))
        return nullptr;
    return note->Diagram;
}

// Moves the toolbar from one diagram to another, or releases it when given null. The old
// connections go first, then each selector and action is pointed at the new diagram, and only then
// are new connections made.
void TfrmMain::BindDiagramActions(TQVDiagram* diagram)
{
    if (!DgrPenWidthSelector1)
        return;
    // The former diagram can live on in its tab, so its signals would keep driving the toolbar.
    // Binding the same diagram twice would also double each handler, and one insert would then ask
    // for a name twice.
    for (const QMetaObject::Connection& connection : std::as_const(FDiagramConnections))
        disconnect(connection);
    FDiagramConnections.clear();
    FBoundDiagram = diagram;
    // This stretch runs for null as well, so that no selector or action keeps a diagram that is no
    // longer current.
    DgrPenWidthSelector1->SetDiagram(diagram);
    DgrPenStyleSelector1->SetDiagram(diagram);
    DgrGradientDirectionSelector1->SetDiagram(diagram);
    DgrShadowSelector1->SetDiagram(diagram);
    DgrColorSelector1->SetDiagram(diagram);
    DgrTextColorSelector1->SetDiagram(diagram);
    DgrPenColorSelector1->SetDiagram(diagram);
    DiagramSendToBack1->SetDiagram(diagram);
    DiagramBringToFront1->SetDiagram(diagram);
    DiagramAlign1->SetDiagram(diagram);
    DiagramArrowShape1->SetDiagram(diagram);
    DiagramBlockPicture1->SetDiagram(diagram);

    if (!diagram) {
        mnuGraphIdle->setChecked(true);
        // Either sign is enough to tidy up, so panel and check mark end in the same state.
        // isHidden tests whether the panel itself was hidden, not whether some parent happens to
        // be invisible.
        if (!PanelDiagramButtons1->isHidden() || mnuDiagramElements->isChecked()) {
            PanelDiagramButtons1->hide();
            DiagramButtons1->setDiagram(nullptr);
            setCheckedQuietly(mnuDiagramElements, false);
        }
        return;
    }
    // The tools start idle on every tab, as the toolbar shows them: an
    // insert tool chosen before the tab was left is put down, so a click
    // selects instead of placing an element.
    diagram->cancelInsert();
    // Checking the action by code does not emit triggered, so mnuGraphIdleClick does not run; that
    // is why cancelInsert is called separately.
    mnuGraphIdle->setChecked(true);
    DiagramScene* scene = diagram->diagram();
    // Each connection is stored so that the next call can undo it. One made here without being
    // added to the list would survive a tab change.
    FDiagramConnections
        << connect(diagram, &DiagramView::elementInserted, this,
                   [this, diagram](int id) { QVDiagram1InsertDControl(diagram, id); })
        << connect(diagram, &DiagramView::linkAdded, this, [this, diagram](int id) { QVDiagram1LinkAdded(diagram, id); })
        << connect(diagram, &DiagramView::elementDoubleClicked, this, [this] { mnuRightGraphEditClick(); })
        << connect(diagram, &DiagramView::keyDown, this, &TfrmMain::QVDiagram1KeyDown)
        << connect(diagram, &DiagramView::insertModeChanged, this,
                   [this](bool inserting) {
                       // Only the end of inserting needs handling: it returns the check mark to
                       // idle. At the start, the action the user clicked is already checked.
                       if (!inserting)
                           mnuGraphIdle->setChecked(true);
                   })
        << connect(diagram, &TQVDiagram::Modified, this, &TfrmMain::UpdateDiagramToolbar)
        << connect(scene, &DiagramScene::elementUnselected, this, &TfrmMain::UpdateDiagramToolbar)
        << connect(scene, &DiagramScene::elementSelected, this,
                   [this, diagram] { QVDiagram1SelectDControl(diagram); });
    // The popup menu on a right click.
    diagram->setContextMenuPolicy(Qt::CustomContextMenu);
    // Recorded like the others, so that one right click opens one menu however often the diagram
    // has been bound.
    FDiagramConnections << connect(diagram, &QWidget::customContextMenuRequested, this,
                                   [this, diagram](const QPoint& point) {
                                       // For a scroll area the requested point is already in
                                       // viewport coordinates, so it is mapped from the viewport
                                       // and not from the view.
                                       mnuRightGraph->popup(diagram->viewport()->mapToGlobal(point));
                                   });
}

// Copies the look of the first selected element into the text, colour and pen controls. It is
// called for each selection, deselection and modification, so it must only display and must not
// itself change the diagram.
void TfrmMain::UpdateDiagramToolbar()
{
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    if (!note || !note->IsDiagram() || !mnuDgrAligLeft)
        return;
    DiagramScene* scene = note->Diagram->diagram();
    // Marks that the controls are being set by code. The scope guard lowers the flag on every way
    // out, so a return added later cannot leave it raised.
    FUpdatingControls = true;
    const auto done = qScopeGuard([this] { FUpdatingControls = false; });
    const QList<int> selected = scene->selectedIds();
    // With nothing selected the controls keep what they last showed; only the alignment commands
    // at the end are refreshed.
    if (const DiagramElementData* e = selected.isEmpty() ? nullptr : scene->element(selected.first())) {
        const DiagramTextAlignment alignment =
            e->textCells.isEmpty() ? DiagramTextAlignment::Center : e->textCells.first().alignment;
        // An element without text cells has no alignment, so all three marks are cleared instead
        // of showing the centred fallback.
        const bool left = !e->textCells.isEmpty() && alignment == DiagramTextAlignment::Left;
        const bool center = !e->textCells.isEmpty() && alignment == DiagramTextAlignment::Center;
        const bool right = !e->textCells.isEmpty() && alignment == DiagramTextAlignment::Right;
        for (QAction* action : {mnuJustifyLeft, pbJustifyLeft})
            setCheckedQuietly(action, left);
        for (QAction* action : {mnuJustifyCenter, pbJustifyCenter})
            setCheckedQuietly(action, center);
        for (QAction* action : {mnuJustifyRight, pbJustifyRight})
            setCheckedQuietly(action, right);
        if (dfFontName) {
            // Without the blocker, setting the box would look like the user picking a font, which
            // could write the first element's font to the whole selection.
            const QSignalBlocker blocker(dfFontName);
            dfFontName->setCurrentFont(QFont(e->font.name));
        }
        if (dfFontSize) {
            const QSignalBlocker blocker(dfFontSize);
            dfFontSize->setCurrentText(QString::number(e->font.size));
        }
        const quint8 style = e->font.style;
        // The style is a set of bits, so several marks can be on together; each test is true when
        // its bit is set.
        for (QAction* action : {mnuBold, pbBold})
            setCheckedQuietly(action, style & DiagramBold);
        for (QAction* action : {mnuItalic, pbItalic})
            setCheckedQuietly(action, style & DiagramItalic);
        for (QAction* action : {mnuUnderlined, pbUnderlined})
            setCheckedQuietly(action, style & DiagramUnderline);
        for (QAction* action : {mnuStrikeout, pbStrikeout})
            setCheckedQuietly(action, style & DiagramStrikeOut);
        const TColor color = e->font.color;
        // The four colour marks compare for an exact match, so text in some other colour asks for
        // all of them to be unchecked.
        for (QAction* action : {mnuBlack, pbBlack})
            setCheckedQuietly(action, color == 0);
        for (QAction* action : {mnuRed, pbRed})
            setCheckedQuietly(action, color == clRed);
        for (QAction* action : {mnuGreen, pbGreen})
            setCheckedQuietly(action, color == clGreen);
        for (QAction* action : {mnuBlue, pbBlue})
            setCheckedQuietly(action, color == clBlue);
        // These four do not show the element's value: index -1 leaves them without a current
        // entry. The three colour selectors below do take the element's colours.
        for (TDgrListSelector* selector :
             {DgrPenWidthSelector1, DgrPenStyleSelector1, DgrGradientDirectionSelector1, DgrShadowSelector1})
            selector->setCurrentIndex(-1);
        DgrTextColorSelector1->SetSelectedColor(e->font.color);
        DgrPenColorSelector1->SetSelectedColor(e->pen.color);
        // Only blocks have a fill, so for a line the fill selector shows clNone.
        DgrColorSelector1->SetSelectedColor(e->isBlock() ? e->fillColor : clNone);
    }
    // Aligning needs something to align to: none or one selected element disables the nine
    // commands, two or more enable them. This stands outside the block above so that an empty
    // selection is covered too.
    const bool several = selected.size() >= 2;
    for (const AlignItem& align : alignItems)
        (this->*align.member)->setEnabled(several);
}

void TfrmMain::mnuRightGraphPopup()
{
    TQVDiagram* diagram = CurrentDiagram();
    if (!diagram)
        return;
    // These entries need a selected element and a diagram that is not busy. Cut, copy and paste
    // are left out of the list, so their state does not change here.
    const bool on = !diagram->diagram()->selectedIds().isEmpty() && !diagram->isBusy();
    for (QAction* action : {mnuRightGraphEdit, mnuRightGraphDelete, mnuRightGraphPicture, mnuRightGraphBringToFront,
                            mnuRightGraphBringToBack, mnuDiagramStartArrow->menuAction(),
                            mnuDiagramEndArrow->menuAction()})
        action->setEnabled(on);
}

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

namespace {

// The diagram an insert tool works on: the current note's, editable.
TQVDiagram* toolDiagram(const TfrmMain& window)
{
    // CurrentDiagram makes the same cast and returns null when it fails, so a diagram here implies
    // a note. The test of diagram must therefore stay first in the condition below.
    TQVDiagram* diagram = window.CurrentDiagram();
    auto* note = dynamic_cast<TMyNote*>(window.CurrentNote());
    return diagram && note->IsDiagram() && !diagram->ReadOnly() ? diagram : nullptr;
}

} // namespace

void TfrmMain::mnuGraphIdleClick()
{
    if (TQVDiagram* diagram = toolDiagram(*this))
        diagram->cancelInsert();
    // Set even without an editable diagram, so that the toolbar never stays on a tool that cannot
    // be used.
    mnuGraphIdle->setChecked(true);
}

// The pattern of the four insert tools. The click has already moved the check mark to the tool, so
// when there is no editable diagram or the insert cannot start, the mark goes back to idle. On
// success it stays until insertModeChanged reports the end.
void TfrmMain::mnuGraphKurveClick()
{
    TQVDiagram* diagram = toolDiagram(*this);
    if (!diagram || !diagram->startInsertByClassName(QStringLiteral("TDiagramArc")))
        mnuGraphIdle->setChecked(true);
}

// The arrow head is not chosen here: QVDiagram1InsertDControl adds it after the line is placed, if
// mnuDiagramAutoPaintArrow is checked then.
void TfrmMain::mnuGraphLineClick()
{
    TQVDiagram* diagram = toolDiagram(*this);
    if (!diagram || !diagram->startInsertByClassName(QStringLiteral("TDiagramLine")))
        mnuGraphIdle->setChecked(true);
}

void TfrmMain::mnuGraphLineEckeClick()
{
    TQVDiagram* diagram = toolDiagram(*this);
    if (!diagram || !diagram->startInsertByClassName(QStringLiteral("TDiagramSideLine")))
        mnuGraphIdle->setChecked(true);
}

void TfrmMain::mnuGraphRectClick()
{
    TQVDiagram* diagram = toolDiagram(*this);
    if (!diagram || !diagram->startInsertByClassName(QStringLiteral("TFlowActionBlock")))
        mnuGraphIdle->setChecked(true);
}

// One shared action serves all alignment entries, so the mode must be set before Execute. The
// action works on the diagram given by BindDiagramActions, while the guard asks for the current
// one; both agree as long as each tab change binds again.
void TfrmMain::DiagramAlignClick(TBlockAlignment mode)
{
    if (!CurrentDiagram())
        return;
    DiagramAlign1->BlockAlignment = mode;
    DiagramAlign1->Execute();
}

// Shape and Source stay on the shared action after the call, so both are set each time; leaving
// one out would reuse the value of the previous click.
void TfrmMain::DiagramArrowClick(int source, TArrowShape shape)
{
    if (!CurrentDiagram())
        return;
    DiagramArrowShape1->Shape = shape;
    DiagramArrowShape1->Source = source;
    DiagramArrowShape1->Execute();
}

void TfrmMain::mnuRightGraphBringToFrontClick()
{
    if (CurrentDiagram())
        DiagramBringToFront1->Execute();
}

void TfrmMain::mnuRightGraphBringToBackClick()
{
    if (CurrentDiagram())
        DiagramSendToBack1->Execute();
}

void TfrmMain::mnuRightGraphPictureClick()
{
    if (!CurrentDiagram())
        return;
    // The action is kept between clicks, so a path from an earlier run is cleared first.
    DiagramBlockPicture1->PictureFile.clear();
    DiagramBlockPicture1->Execute();
}

void TfrmMain::mnuRightGraphEditClick()
{
    TQVDiagram* diagram = CurrentDiagram();
    // Repeated here because F2 and a double click also lead to this method, without passing
    // through the popup menu that disables its entry.
    if (!diagram || diagram->ReadOnly() || diagram->isBusy() || diagram->diagram()->selectedIds().isEmpty())
        return;
    // The first selected element, or the outermost group that holds it.
    diagram->startTextEdit();
}

// Toggles the element panel, for the toolbar action and the panel's close button alike. It goes by
// the panel's state, not by the check mark, which a click on the checkable action has already
// flipped.
void TfrmMain::mnuDiagramElementsClick()
{
    TQVDiagram* diagram = CurrentDiagram();
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    if (diagram && note->IsDiagram() && PanelDiagramButtons1->isHidden()) {
        DiagramButtons1->setDiagram(diagram);
        PanelDiagramButtons1->show();
        setCheckedQuietly(mnuDiagramElements, true);
    } else {
        // Also reached when there is no editable diagram: the panel stays hidden and the check
        // mark set by the click is taken back.
        PanelDiagramButtons1->hide();
        DiagramButtons1->setDiagram(nullptr);
        setCheckedQuietly(mnuDiagramElements, false);
    }
}

// ---------------------------------------------------------------------------
// Events of the bound diagram
// ---------------------------------------------------------------------------

void TfrmMain::QVDiagram1InsertDControl(TQVDiagram* diagram, int id)
{
    // Finishes an element just placed: the tool returns to idle, blocks and lines get their
    // defaults, and then the user may be asked for a text.
    mnuGraphIdle->setChecked(true);
    DiagramScene* scene = diagram ? diagram->diagram() : nullptr;
    const DiagramElementData* element = scene ? scene->element(id) : nullptr;
    if (!element)
        return;
    // The changes join the insert's undo step (it is still open here).
    if (element->isBlock()) {
        scene->modifyElements({id}, QStringLiteral("insert"),
                              [](DiagramElementData& e) { e.set(crNoRotation, true); });
    } else if (element->isLine()) {
        // Read once before the change, so the callback depends only on the captured value.
        // keepLinks is set on the line whether or not it gets an arrow head.
        const bool arrow = mnuDiagramAutoPaintArrow->isChecked();
        scene->modifyElements({id}, QStringLiteral("insert"), [arrow](DiagramElementData& e) {
            if (arrow)
                e.targetArrow.shape = asSolidArrow;
            e.keepLinks = true;
        });
    }
    // Looked up again because modifyElements has changed the element, and the earlier pointer need
    // not be valid any more.
    element = scene->element(id);
    if (!element || element->isGroup() || element->textCells.isEmpty() || !AAA.InsertShowNameDialog)
        return;
    QString name;
    // Cancelling or leaving the name empty keeps the element as inserted; otherwise the name goes
    // into its first text cell.
    if (TaskInputQuery(GetText(2580), GetText(2581), name) && !name.isEmpty())
        scene->setElementText(id, 0, name);
}

void TfrmMain::QVDiagram1LinkAdded(TQVDiagram* diagram, int id)
{
    DiagramScene* scene = diagram ? diagram->diagram() : nullptr;
    const DiagramElementData* element = scene ? scene->element(id) : nullptr;
    // A line that already has keepLinks, such as one that went through QVDiagram1InsertDControl,
    // is left alone, so no needless change is recorded.
    if (element && element->isLine() && !element->keepLinks)
        scene->modifyElements({id}, QStringLiteral("insert"), [](DiagramElementData& e) { e.keepLinks = true; });
}

void TfrmMain::QVDiagram1SelectDControl(TQVDiagram* diagram)
{
    // The toolbar follows every single selection at once; only the normalizing below is put off.
    // Five elements caught by a rubber band give five refreshes but one NormalizeAfterLoad.
    UpdateDiagramToolbar();
    // Once per burst of selections (a rubber band selects many at once).
    if (!diagram || diagram->property("qvNormalizePending").toBool())
        return;
    // Kept on the diagram and not on the window, so that two diagrams can each have a run pending.
    diagram->setProperty("qvNormalizePending", true);
    // The tab can be closed before the timer fires; the guarded pointer is then null and the
    // callback does nothing.
    QPointer<TQVDiagram> guarded(diagram);
    QTimer::singleShot(0, this, [guarded] {
        if (!guarded)
            return;
        // Cleared before the call, so that a selection made during or after normalizing can
        // schedule another run.
        guarded->setProperty("qvNormalizePending", false);
        guarded->NormalizeAfterLoad();
    });
}

// Carries out the editing keys of the diagram, coming either from its keyDown signal or from the
// popup menu entries that imitate them. Other keys fall through without effect.
void TfrmMain::QVDiagram1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    if (!note)
        return;
    // Tests the one bit, so Ctrl together with Shift or another modifier counts as well.
    const bool control = (modifiers & Qt::ControlModifier) != 0;
    if (key == Qt::Key_Delete) {
        // Goes through the existing delete command when there is one, so the key does the same as
        // the menu. Deleting directly in the note is only the fallback when no action of that name
        // is found.
        if (QAction* remove = findChild<QAction*>(QStringLiteral("mnuRightDelete")))
            remove->trigger();
        else
            note->DeleteSelection();
    } else if (control && key == Qt::Key_C) {
        ActionCopyExecute();
    } else if (control && key == Qt::Key_X) {
        ActionCutExecute();
    } else if (control && key == Qt::Key_V) {
        ActionPasteExecute();
    } else if (key == Qt::Key_F2) {
        mnuRightGraphEditClick();
    }
}
