// Table cell sides switched off, read back from a note's HTML.
//
// Qt's writer writes a cell side that was switched off as
// "border-bottom:0px; border-bottom-style:none;", and Qt's reader takes a
// side of no width or no style for a side not set: the cell showed the
// table's border there again after every load. The note reader sets such
// sides back from the "<td>" tags.
#include "qvrichtext_p.h"

#include <QList>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <array>

namespace qvrichtext::detail {

namespace {

// Top, bottom, left, right: the sides a "<td>" tag switches off.
using SidesOff = std::array<bool, 4>;

QList<SidesOff> cellTagSidesOff(const QString& html)
{
    static const QRegularExpression cellTag(QStringLiteral("<td(?=[\\s>/])[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sideOff(
        QStringLiteral("border-(top|bottom|left|right)-style\\s*:\\s*none\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QList<SidesOff> tags;
    for (const QRegularExpressionMatch& tag : cellTag.globalMatch(html)) {
        SidesOff off{};
        for (const QRegularExpressionMatch& side : sideOff.globalMatch(tag.captured(0))) {
            const QString name = side.captured(1).toLower();
            off[name == QLatin1String("top")      ? 0
                : name == QLatin1String("bottom") ? 1
                : name == QLatin1String("left")   ? 2
                                                  : 3] = true;
        }
        tags.append(off);
    }
    return tags;
}

// What Qt's writer writes a "<td>" tag for, in the order of the tags: each
// cell of a table (not those a merged cell covers), each frame that is no
// table, and first a root frame of its own format. A cell's position is
// where its text starts.
struct CellPlace
{
    int position = 0;
    QTextTable* table = nullptr;
    int row = -1;
    int column = -1;
};

void cellPlaces(QTextFrame* frame, QList<CellPlace>& places)
{
    const QList<QTextFrame*> children = frame->childFrames();
    for (QTextFrame* child : children) {
        // The reader's empty frames for pictures are not written.
        if (child->lastPosition() < child->firstPosition())
            continue;
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            for (int row = 0; row < table->rows(); ++row) {
                for (int column = 0; column < table->columns(); ++column) {
                    const QTextTableCell cell = table->cellAt(row, column);
                    if (cell.row() == row && cell.column() == column)
                        places.append({cell.firstPosition(), table, row, column});
                }
            }
        } else {
            places.append({child->firstPosition(), nullptr, -1, -1});
        }
        cellPlaces(child, places);
    }
}

} // namespace

void RestoreCellSidesSwitchedOff(QTextDocument* doc, const QString& html)
{
    if (!html.contains(QLatin1String("-style:none"), Qt::CaseInsensitive))
        return;
    const QList<SidesOff> tags = cellTagSidesOff(html);
    QList<CellPlace> places;
    cellPlaces(doc->rootFrame(), places);
    std::stable_sort(places.begin(), places.end(),
                     [](const CellPlace& a, const CellPlace& b) { return a.position < b.position; });
    // The root frame's own cell, when the writer wrapped the body in one.
    static const QRegularExpression rootType(QStringLiteral("-qt-table-type\\s*:\\s*root"),
                                             QRegularExpression::CaseInsensitiveOption);
    const qsizetype first = rootType.match(html).hasMatch() ? 1 : 0;
    // Only where every cell is matched with its tag.
    if (tags.size() != places.size() + first)
        return;
    for (qsizetype i = 0; i < places.size(); ++i) {
        const SidesOff& off = tags.at(first + i);
        const CellPlace& place = places.at(i);
        if (!place.table || std::none_of(off.cbegin(), off.cend(), [](bool b) { return b; }))
            continue;
        QTextTableCell cell = place.table->cellAt(place.row, place.column);
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        if (off[0]) {
            format.setTopBorder(0);
            format.setTopBorderStyle(QTextFrameFormat::BorderStyle_None);
        }
        if (off[1]) {
            format.setBottomBorder(0);
            format.setBottomBorderStyle(QTextFrameFormat::BorderStyle_None);
        }
        if (off[2]) {
            format.setLeftBorder(0);
            format.setLeftBorderStyle(QTextFrameFormat::BorderStyle_None);
        }
        if (off[3]) {
            format.setRightBorder(0);
            format.setRightBorderStyle(QTextFrameFormat::BorderStyle_None);
        }
        cell.setFormat(format);
    }
}

} // namespace qvrichtext::detail
