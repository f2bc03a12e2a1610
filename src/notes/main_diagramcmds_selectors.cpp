// The diagram actions and the colour, pen, gradient and shadow selectors of
// the diagram toolbar (main_diagramcmds.h).
#include "main_diagramcmds.h"

#include <QAction>
#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QtMath>

#include <functional>

#include "mytool.h"
#include "qvdiagramscene.h"

namespace {

// A diagram that takes changes: bound, not read-only, not inside a drag.
DiagramScene* editableScene(TQVDiagram* diagram)
{
    // Null stands for an unbound diagram as well as a read-only one. Callers rely on that: once
    // they hold a scene they may dereference diagram_, which they do for their own isBusy() test.
    if (!diagram || diagram->ReadOnly())
        return nullptr;
    return diagram->diagram();
}

// A small drawn picture for a toolbar entry, drawn for each pixel ratio a
// scaled screen may have, so it stays sharp there.
QIcon drawnIcon(int width, const std::function<void(QPainter&, const QRect&)>& draw)
{
    QIcon icon;
    // Each pass redraws the same picture in the same logical coordinates. For a width of 24 and
    // ratio 1.25 the pixmap is 30 by 20 pixels, while draw still sees 24 by 16.
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        QPixmap pixmap(qCeil(width * ratio), qCeil(16 * ratio));
        // Has to be set before the painter opens, since it is what lets draw work in logical units
        // at every ratio.
        pixmap.setDevicePixelRatio(ratio);
        // A new QPixmap holds undefined pixels, so the parts draw leaves untouched need clearing
        // first.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // One logical pixel stays free on every side: a width of 16 gives x and y from 1 to 14.
        // colorIcon uses that margin for its light edge.
        draw(painter, QRect(1, 1, width - 2, 14));
        // Painting must be over before the icon takes the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// clNone is tested first and never reaches qvcolor::ToQColor; it shows as a white box with a red
// diagonal.
QIcon colorIcon(TColor color)
{
    return drawnIcon(16, [color](QPainter& painter, const QRect& rect) {
        painter.setPen(Qt::black);
        if (color == clNone) {
            painter.setBrush(Qt::white);
            // An outline's right edge lies at x plus width. Taking one off turns the 14 wide rect
            // at 1 into one of 13, so the edge falls on 14 and not 15.
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
            painter.setPen(Qt::red);
            painter.drawLine(rect.bottomLeft(), rect.topRight());
        } else {
            painter.setBrush(qvcolor::ToQColor(color));
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
        }
        // A light edge around the frame: a dark colour stands out on the
        // dark toolbar of a dark desktop theme too.
        painter.setPen(QColor(255, 255, 255, 220));
        // Without this the rectangle below would paint over the colour just drawn.
        painter.setBrush(Qt::NoBrush);
        // The half pixels put the one pixel pen on whole pixels despite antialiasing. The rect at
        // 1 with size 14 grows to 0 and 15, then becomes 0.5 to 14.5, so the strokes cover 0 to 1
        // and 14 to 15.
        painter.drawRect(QRectF(rect.adjusted(-1, -1, 0, 0)).adjusted(0.5, 0.5, -0.5, -0.5));
    });
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// newly added style. A value outside the enum is drawn solid.
Qt::PenStyle qtPenStyle(DiagramPenStyle style)
{
    switch (style) {
    case DiagramPenStyle::Solid: return Qt::SolidLine;
    case DiagramPenStyle::Dash: return Qt::DashLine;
    case DiagramPenStyle::Dot: return Qt::DotLine;
    case DiagramPenStyle::DashDot: return Qt::DashDotLine;
    case DiagramPenStyle::DashDotDot: return Qt::DashDotDotLine;
    case DiagramPenStyle::Clear: return Qt::NoPen;
    }
    return Qt::SolidLine;
}

// Serves as tooltip and accessible text, because the pen style entries have a picture but no
// visible label.
QString penStyleName(DiagramPenStyle style)
{
    switch (style) {
    case DiagramPenStyle::Solid: return QStringLiteral("Solid");
    case DiagramPenStyle::Dash: return QStringLiteral("Dash");
    case DiagramPenStyle::Dot: return QStringLiteral("Dot");
    case DiagramPenStyle::DashDot: return QStringLiteral("Dash dot");
    case DiagramPenStyle::DashDotDot: return QStringLiteral("Dash dot dot");
    case DiagramPenStyle::Clear: return QStringLiteral("None");
    }
    return QString();
}

QString gradientName(DiagramGradient gradient)
{
    switch (gradient) {
    case DiagramGradient::None: return QStringLiteral("None");
    case DiagramGradient::Horizontal: return QStringLiteral("Horizontal");
    case DiagramGradient::Vertical: return QStringLiteral("Vertical");
    case DiagramGradient::ForwardDiagonal: return QStringLiteral("Forward diagonal");
    case DiagramGradient::BackwardDiagonal: return QStringLiteral("Backward diagonal");
    case DiagramGradient::Radial: return QStringLiteral("Radial");
    }
    return QString();
}

// The picture always runs between a fixed blue and white; it shows the direction of a gradient,
// not the colours a block would get.
QIcon gradientIcon(DiagramGradient gradient)
{
    return drawnIcon(24, [gradient](QPainter& painter, const QRect& rect) {
        QBrush brush(Qt::white);
        const QColor from(60, 90, 200);
        switch (gradient) {
        case DiagramGradient::None:
            brush = QBrush(from);
            break;
        case DiagramGradient::Horizontal:
        case DiagramGradient::Vertical:
        case DiagramGradient::ForwardDiagonal:
        case DiagramGradient::BackwardDiagonal: {
            QPointF start = rect.topLeft();
            // The linear kinds differ only in their end points. With a width of 24 the rect spans
            // x 1 to 22 and y 1 to 14, so Horizontal ends at (22, 1), Vertical at (1, 14) and
            // ForwardDiagonal at (22, 14).
            QPointF end = gradient == DiagramGradient::Horizontal ? QPointF(rect.topRight())
                          : gradient == DiagramGradient::Vertical ? QPointF(rect.bottomLeft())
                                                                  : QPointF(rect.bottomRight());
            // The only linear kind that does not start at the top left: it runs from (22, 1) to
            // (1, 14), so both points are replaced.
            if (gradient == DiagramGradient::BackwardDiagonal) {
                start = rect.topRight();
                end = rect.bottomLeft();
            }
            QLinearGradient linear(start, end);
            linear.setColorAt(0, from);
            linear.setColorAt(1, Qt::white);
            brush = QBrush(linear);
            break;
        }
        case DiagramGradient::Radial: {
            // The radius is half the width, 11 for a rect 22 wide. The rect is only 14 high, so
            // full blue is reached towards the left and right ends but not straight above or below
            // the centre.
            QRadialGradient radial(rect.center(), rect.width() / 2.0);
            radial.setColorAt(0, Qt::white);
            radial.setColorAt(1, from);
            brush = QBrush(radial);
            break;
        }
        }
        painter.setPen(Qt::black);
        painter.setBrush(brush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    });
}

QIcon shadowIcon(double offset)
{
    return drawnIcon(24, [offset](QPainter& painter, const QRect& rect) {
        // Half scale: the offsets 2, 4, 6 and 8 become shifts of 1, 2, 3 and 4. The block below
        // gives up 4 pixels on the right and bottom, just enough for the largest shift; a larger
        // offset in ShadowOffsets would need more room.
        const int shift = static_cast<int>(offset / 2);
        const QRect block = rect.adjusted(0, 0, -4, -4);
        // The shadow is painted first so that the block covers all but its offset edge. Offset 0
        // leaves a plain block.
        if (offset > 0)
            painter.fillRect(block.translated(shift, shift), QColor(128, 128, 128));
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawRect(block);
    });
}

// The end colour of a gradient on a block: its own, unless that is its
// fill colour (the gradient would not show), then white or silver.
TColor gradientEndColor(const DiagramElementData& block)
{
    if (block.gradientColor != block.fillColor)
        return block.gradientColor;
    // Silver is needed only for a white fill, where white would not show; every other fill, silver
    // included, ends in white.
    return block.fillColor == clWhite ? clSilver : clWhite;
}

// Keeps the order of selectedIds() and drops ids without an element as well as elements that are
// not blocks. ApplyIndex relies on both: it reads the shadow values of the first id without a null
// test.
QList<int> selectedBlocks(const DiagramScene& scene)
{
    QList<int> ids;
    for (int id : scene.selectedIds())
        if (const DiagramElementData* e = scene.element(id); e && e->isBlock())
            ids.append(id);
    return ids;
}

} // namespace

// ---------------------------------------------------------------------------
// TDiagramAction
// ---------------------------------------------------------------------------

TDiagramAction::TDiagramAction(Kind kind, QObject* parent) : QObject(parent), kind_(kind) {}

// Passes on the scene's own result for the edit. False also covers a missing, read-only or busy
// diagram and a cancelled file dialog.
bool TDiagramAction::Execute()
{
    DiagramScene* scene = editableScene(diagram_);
    if (!scene || diagram_->isBusy())
        return false;
    switch (kind_) {
    case Kind::SendToBack:
        return scene->sendSelectionToBack();
    case Kind::BringToFront:
        return scene->bringSelectionToFront();
    case Kind::Align:
        return scene->alignSelection(BlockAlignment);
    case Kind::ArrowShape:
        return scene->setSelectionArrow(Source == 1, Shape);
    case Kind::BlockPicture: {
        // Tested before the dialog, so nobody is asked for a picture that no block could take.
        if (selectedBlocks(*scene).isEmpty())
            return false;
        // A preset PictureFile skips the dialog. A file picked there stays in this local copy, so
        // the next run with an empty PictureFile asks again.
        QString fileName = PictureFile;
        if (fileName.isEmpty()
            && !OpenFileDialog(diagram_->window(), QString(),
                               QStringLiteral("*.png;*.jpg;*.jpeg;*.gif;*.bmp|*.png;*.jpg;*.jpeg;*.gif;*.bmp"),
                               fileName))
            return false;
        QByteArray bytes;
        // The scene sees the bytes only after a successful read; an unreadable file and a picture
        // the scene turns down end in the same message.
        if (!LoadFileBytes(fileName, bytes) || !scene->setSelectionPicture(bytes)) {
            ShowInfoMessage(QStringLiteral("Error: Could not load the picture!"));
            return false;
        }
        return true;
    }
    }
    return false;
}

// ---------------------------------------------------------------------------
// TDgrColorSelector
// ---------------------------------------------------------------------------

TDgrColorSelector::TDgrColorSelector(Target target, QWidget* parent) : QToolButton(parent), target_(target)
{
    // Splits the button: the arrow opens the menu, while the face emits clicked and applies the
    // colour shown.
    setPopupMode(QToolButton::MenuButtonPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAutoRaise(true);
    buildMenu();
    // Sets only the colour shown; ApplyColor would also try to change a diagram.
    SetSelectedColor(target == Target::Fill ? clWhite : clBlack);
    // The button part gives the selection the colour shown.
    connect(this, &QToolButton::clicked, this, [this] { ApplyColor(color_); });
}

const QList<TColor>& TDgrColorSelector::PaletteColors()
{
    // The order here is the order of the menu entries.
    static const QList<TColor> colors = {clBlack, clMaroon, clGreen,  clOlive, clNavy, clPurple,
                                         clTeal,  clGray,   clSilver, clRed,   clLime, clYellow,
                                         clBlue,  clFuchsia, clAqua,  clWhite};
    return colors;
}

void TDgrColorSelector::buildMenu()
{
    // The button owns the menu as its parent, since setMenu() does not take ownership.
    menu_ = new QMenu(this);
    // Only a fill can be absent. ApplyColor refuses clNone for the other targets, so the two
    // conditions must stay in step.
    if (target_ == Target::Fill) {
        QAction* none = menu_->addAction(colorIcon(clNone), QStringLiteral("None"));
        none->setObjectName(QStringLiteral("colorNone"));
        connect(none, &QAction::triggered, this, [this] { ApplyColor(clNone); });
        menu_->addSeparator();
    }
    for (TColor color : PaletteColors()) {
        QAction* entry = menu_->addAction(colorIcon(color), QStringLiteral("#") + ColorToHex(color));
        // The colour is captured by value because the loop variable is gone by the time the entry
        // is picked.
        connect(entry, &QAction::triggered, this, [this, color] { ApplyColor(color); });
    }
    menu_->addSeparator();
    QAction* other = menu_->addAction(QStringLiteral("..."));
    connect(other, &QAction::triggered, this, &TDgrColorSelector::chooseOther);
    setMenu(menu_);
}

void TDgrColorSelector::chooseOther()
{
    // The dialog needs a real colour to start from, so clNone opens it at white.
    const QColor initial = color_ == clNone ? QColor(Qt::white) : qvcolor::ToQColor(color_);
    const QColor chosen = QColorDialog::getColor(initial, window());
    // A cancelled dialog returns an invalid colour; the button and the diagram then stay as they
    // were.
    if (chosen.isValid())
        ApplyColor(qvcolor::FromQColor(chosen));
}

// Changes what the button shows and what its next click applies, but not the diagram.
void TDgrColorSelector::SetSelectedColor(TColor color)
{
    color_ = color;
    setIcon(colorIcon(color));
}

bool TDgrColorSelector::ApplyColor(TColor color)
{
    // Refused before anything is stored, so the button keeps its earlier colour.
    if (target_ != Target::Fill && color == clNone)
        return false;
    // Comes before the diagram tests on purpose of order: a colour picked with nothing selected
    // returns false, yet stays on the button and can be applied by a later click.
    SetSelectedColor(color);
    DiagramScene* scene = editableScene(diagram_);
    if (!scene || diagram_->isBusy() || scene->selectedIds().isEmpty())
        return false;
    // The result comes from comparing revisions, which treats the three targets alike although
    // Text goes through diagram_ and the others through the scene. A call that leaves the revision
    // alone yields false.
    const quint64 before = scene->revision();
    switch (target_) {
    case Target::Fill:
        scene->setSelectionFillColor(color);
        break;
    case Target::Text:
        diagram_->SetSelectionFontColor(color);
        break;
    case Target::Pen:
        scene->setSelectionPenColor(color);
        break;
    }
    return scene->revision() != before;
}

// ---------------------------------------------------------------------------
// TDgrListSelector
// ---------------------------------------------------------------------------

const QList<double>& TDgrListSelector::PenWidths()
{
    // The position in this list is the combo box index: ApplyIndex turns index 6 into width 8. The
    // constructor fills the box from the same list, so the two cannot drift apart.
    static const QList<double> widths = {1, 2, 3, 4, 5, 6, 8, 10};
    return widths;
}

const QList<DiagramPenStyle>& TDgrListSelector::PenStyles()
{
    static const QList<DiagramPenStyle> styles = {DiagramPenStyle::Solid,   DiagramPenStyle::Dash,
                                                  DiagramPenStyle::Dot,     DiagramPenStyle::DashDot,
                                                  DiagramPenStyle::DashDotDot, DiagramPenStyle::Clear};
    return styles;
}

const QList<DiagramGradient>& TDgrListSelector::Gradients()
{
    static const QList<DiagramGradient> gradients = {DiagramGradient::None,
                                                     DiagramGradient::Horizontal,
                                                     DiagramGradient::Vertical,
                                                     DiagramGradient::ForwardDiagonal,
                                                     DiagramGradient::BackwardDiagonal,
                                                     DiagramGradient::Radial};
    return gradients;
}

const QList<double>& TDgrListSelector::ShadowOffsets()
{
    // Offset 0 is the entry that switches the shadow off; index 3 stands for offset 6.
    static const QList<double> offsets = {0, 2, 4, 6, 8};
    return offsets;
}

TDgrListSelector::TDgrListSelector(Kind kind, QWidget* parent) : QComboBox(parent), kind_(kind)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    switch (kind) {
    case Kind::PenWidth:
        // Matches the width given to drawnIcon, so the pictures are shown unscaled. The pen style
        // entries use 40 in both places.
        setIconSize(QSize(24, 16));
        for (double width : PenWidths()) {
            addItem(drawnIcon(24,
                              [width](QPainter& painter, const QRect& rect) {
                                  painter.setPen(QPen(Qt::black, width));
                                  painter.drawLine(rect.left(), rect.center().y(), rect.right(), rect.center().y());
                              }),
                    QString::number(width));
        }
        break;
    case Kind::PenStyle:
        setIconSize(QSize(40, 16));
        for (DiagramPenStyle style : PenStyles()) {
            addItem(drawnIcon(40,
                              [style](QPainter& painter, const QRect& rect) {
                                  // Clear maps to Qt::NoPen and leaves the picture empty, so only
                                  // the tooltip and accessible text tell what that entry is.
                                  painter.setPen(QPen(Qt::black, 1, qtPenStyle(style)));
                                  painter.drawLine(rect.left(), rect.center().y(), rect.right(), rect.center().y());
                              }),
                    QString());
            // count() - 1 is the entry just added, so this has to follow addItem directly.
            setItemData(count() - 1, penStyleName(style), Qt::ToolTipRole);
            setItemData(count() - 1, penStyleName(style), Qt::AccessibleTextRole);
        }
        break;
    case Kind::Gradient:
        setIconSize(QSize(24, 16));
        for (DiagramGradient gradient : Gradients()) {
            addItem(gradientIcon(gradient), QString());
            setItemData(count() - 1, gradientName(gradient), Qt::ToolTipRole);
            setItemData(count() - 1, gradientName(gradient), Qt::AccessibleTextRole);
        }
        break;
    case Kind::Shadow:
        setIconSize(QSize(24, 16));
        for (double offset : ShadowOffsets())
            addItem(shadowIcon(offset), offset > 0 ? QString::number(offset) : QString());
        break;
    }
    // Adding the first item to an empty combo box makes it current; this returns the box to
    // showing no choice.
    setCurrentIndex(-1);
    // Only a pick of the user changes the diagram.
    connect(this, &QComboBox::activated, this, &TDgrListSelector::ApplyIndex);
}

bool TDgrListSelector::ApplyIndex(int index)
{
    DiagramScene* scene = editableScene(diagram_);
    // An index of -1 means no entry. Without the range test QList::value() would quietly return a
    // default value and the edit would go ahead with it.
    if (!scene || diagram_->isBusy() || index < 0 || index >= count())
        return false;
    switch (kind_) {
    case Kind::PenWidth:
        return scene->setSelectionPenWidth(PenWidths().value(index));
    case Kind::PenStyle:
        return scene->setSelectionPenStyle(PenStyles().value(index));
    case Kind::Gradient: {
        const DiagramGradient gradient = Gradients().value(index);
        // Only blocks are passed on, so other selected elements keep their data.
        return scene->modifyElements(selectedBlocks(*scene), QStringLiteral("gradient"),
                                     [gradient](DiagramElementData& e) {
                                         // Worked out for each block from its own fill, so one
                                         // pick can give different end colours. A block with fill
                                         // and end colour both white gets silver, a red one with a
                                         // red end colour gets white.
                                         e.gradientColor = gradientEndColor(e);
                                         e.gradient = gradient;
                                     });
    }
    case Kind::Shadow: {
        const double offset = ShadowOffsets().value(index);
        const QList<int> blocks = selectedBlocks(*scene);
        if (blocks.isEmpty())
            return false;
        // The first selected block supplies the colour for the whole call, as the list offers
        // offsets only.
        const TColor color = scene->element(blocks.first())->shadowColor;
        // Switching off passes the first block's present offset instead of 0, so the call never
        // receives a zero distance from the list.
        return offset > 0 ? scene->setSelectionShadow(true, color, offset)
                          : scene->setSelectionShadow(false, color, scene->element(blocks.first())->shadowOffset);
    }
    }
    return false;
}
