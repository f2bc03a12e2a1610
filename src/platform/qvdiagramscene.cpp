#include "qvdiagramscene.h"

#include <QPainter>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QSet>
#include <QUndoCommand>

#include <algorithm>
#include <climits>
#include <cmath>

#include "qvdiagramgeometry.h"
#include "qvdiagramitems.h"
#include "qvdiagramstream.h"

// One undo step: the records of the changed elements before and after
// (absent = the element did not exist).
class DiagramStateCommand : public QUndoCommand
{
public:
    using Entry = QPair<int, std::optional<DiagramElementData>>;

    DiagramStateCommand(DiagramScene* scene, const QString& name, QList<Entry> before, QList<Entry> after)
        : QUndoCommand(name), scene_(scene), before_(std::move(before)), after_(std::move(after))
    {
    }
    void redo() override
    {
        if (first_) {
            first_ = false; // the change is already in place
            return;
        }
        scene_->applyRecords(after_);
    }
    void undo() override { scene_->applyRecords(before_); }
    // Steps of the arrow keys over the same elements merge into one.
    static constexpr int kNudgeId = 1;
    void setNudge() { nudge_ = true; }
    int id() const override { return nudge_ ? kNudgeId : -1; }
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const DiagramStateCommand*>(other);
        auto ids = [](const QList<Entry>& entries) {
            QList<int> list;
            list.reserve(entries.size());
            for (const Entry& entry : entries)
                list.append(entry.first);
            return list;
        };
        if (ids(next->before_) != ids(before_) || ids(next->after_) != ids(after_))
            return false;
        after_ = next->after_;
        return true;
    }
    // Applies a rule to the stored records as well (see adjustElementsQuietly).
    void adjustRecords(const std::function<void(DiagramElementData&)>& change)
    {
        for (QList<Entry>* entries : {&before_, &after_})
            for (Entry& entry : *entries)
                if (entry.second) {
                    change(*entry.second);
                    entry.second->id = entry.first;
                }
    }

private:
    DiagramScene* scene_;
    QList<Entry> before_;
    QList<Entry> after_;
    bool first_ = true;
    bool nudge_ = false;
};

namespace {

const QString kUndoMove = QStringLiteral("move");

bool ByZ(const DiagramElementData& a, const DiagramElementData& b)
{
    return a.z != b.z ? a.z < b.z : a.id < b.id;
}

} // namespace

DiagramScene::DiagramScene(QObject* parent) : QGraphicsScene(parent)
{
    undoStack_.setUndoLimit(500);
    setItemIndexMethod(QGraphicsScene::NoIndex);
    connect(this, &QGraphicsScene::selectionChanged, this, &DiagramScene::onSelectionChanged);
    updateSceneRect();
}

DiagramScene::~DiagramScene()
{
    // Items go before the undo stack that refers to the scene.
    disconnect(this, &QGraphicsScene::selectionChanged, this, &DiagramScene::onSelectionChanged);
    undoStack_.clear();
    for (DiagramElementItem* item : std::as_const(items_))
        delete item;
    items_.clear();
}

// ---- content ---------------------------------------------------------------

DiagramDocument DiagramScene::document() const
{
    DiagramDocument document;
    document.elements.reserve(items_.size());
    for (const DiagramElementItem* item : items_)
        document.elements.append(item->record());
    std::sort(document.elements.begin(), document.elements.end(), ByZ);
    return document;
}

QList<int> DiagramScene::elementIds() const
{
    QList<int> ids;
    for (const DiagramElementData& e : document().elements)
        ids.append(e.id);
    return ids;
}

const DiagramElementData* DiagramScene::element(int id) const
{
    const DiagramElementItem* item = items_.value(id);
    return item ? &item->record() : nullptr;
}

DiagramElementItem* DiagramScene::item(int id) const { return items_.value(id); }

QPointF DiagramScene::lineSourcePoint(int id) const
{
    const DiagramElementItem* item = items_.value(id);
    return item ? item->lineGeometry().source : QPointF();
}

QPointF DiagramScene::lineTargetPoint(int id) const
{
    const DiagramElementItem* item = items_.value(id);
    return item ? item->lineGeometry().target : QPointF();
}

QRectF DiagramScene::elementExtent(int id) const
{
    const DiagramElementItem* item = items_.value(id);
    return item ? item->extent() : QRectF();
}

int DiagramScene::outermostGroup(int id) const
{
    int current = id;
    for (int depth = 0; depth <= qvdiagram::kMaxGroupDepth; ++depth) {
        const DiagramElementData* e = element(current);
        if (!e || e->parentGroup == 0 || !items_.contains(e->parentGroup))
            return current;
        current = e->parentGroup;
    }
    return current;
}

QList<int> DiagramScene::withDescendants(const QList<int>& ids) const
{
    QHash<int, QList<int>> children;
    for (const DiagramElementItem* item : items_)
        if (item->record().parentGroup != 0)
            children[item->record().parentGroup].append(item->id());
    QList<int> result;
    QSet<int> seen;
    QList<int> pending = ids;
    while (!pending.isEmpty()) {
        const int id = pending.takeFirst();
        if (!items_.contains(id) || seen.contains(id))
            continue;
        seen.insert(id);
        result.append(id);
        pending.append(children.value(id));
    }
    return result;
}

bool DiagramScene::setDocumentChecked(const DiagramDocument& document)
{
    QString reason;
    if (!qvdiagram::ValidateDocument(document, &reason))
        return false;
    clearElementSelection();
    ++revision_;
    applying_ = true;
    for (DiagramElementItem* item : std::as_const(items_)) {
        removeItem(item);
        delete item;
    }
    items_.clear();
    for (const DiagramElementData& e : document.elements) {
        auto* item = new DiagramElementItem(e);
        items_.insert(e.id, item);
        addItem(item);
    }
    refreshFlags();
    refreshGeometry();
    updateSceneRect();
    applying_ = false;
    onSelectionChanged();
    emit diagramModified();
    return true;
}

void DiagramScene::setDocument(const DiagramDocument& document)
{
    Q_ASSERT(!inChange());
    if (!setDocumentChecked(document))
        setDocumentChecked(DiagramDocument());
}

void DiagramScene::clearDiagram() { setDocument(DiagramDocument()); }

QString DiagramScene::streamText() const { return qvdiagram::WriteStreamText(document()); }

bool DiagramScene::loadStreamText(const QString& text, QString* reason)
{
    DiagramDocument parsed;
    if (!qvdiagram::ParseStreamText(text, parsed, reason)) {
        clearDiagram();
        return false;
    }
    setDocument(parsed);
    return true;
}

// ---- changes ---------------------------------------------------------------

DiagramScene::RecordMap DiagramScene::snapshot() const
{
    RecordMap map;
    map.reserve(items_.size());
    for (const DiagramElementItem* item : items_)
        map.insert(item->id(), item->record());
    return map;
}

void DiagramScene::beginChange(const QString& undoName)
{
    ++revision_;
    if (changeDepth_++ == 0) {
        changeName_ = undoName;
        changeBefore_ = snapshot();
    }
}

void DiagramScene::endChange()
{
    Q_ASSERT(changeDepth_ > 0);
    ++revision_;
    if (changeDepth_ <= 0 || --changeDepth_ > 0)
        return;
    const RecordMap after = snapshot();
    QList<DiagramStateCommand::Entry> before;
    QList<DiagramStateCommand::Entry> afterEntries;
    QList<int> ids = changeBefore_.keys();
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!changeBefore_.contains(it.key()))
            ids.append(it.key());
    std::sort(ids.begin(), ids.end());
    for (int id : ids) {
        const auto was = changeBefore_.constFind(id);
        const auto now = after.constFind(id);
        const bool existed = was != changeBefore_.cend();
        const bool exists = now != after.cend();
        if (existed && exists && *was == *now)
            continue;
        before.append({id, existed ? std::optional<DiagramElementData>(*was) : std::nullopt});
        afterEntries.append({id, exists ? std::optional<DiagramElementData>(*now) : std::nullopt});
    }
    changeBefore_.clear();
    if (before.isEmpty())
        return;
    auto* command = new DiagramStateCommand(this, changeName_, std::move(before), std::move(afterEntries));
    if (nudging_)
        command->setNudge();
    undoStack_.push(command);
    updateSceneRect();
    emit diagramModified();
}

void DiagramScene::applyRecords(const QList<QPair<int, std::optional<DiagramElementData>>>& records)
{
    ++revision_;
    applying_ = true;
    for (const auto& [id, record] : records) {
        DiagramElementItem* item = items_.value(id);
        if (!record) {
            if (item) {
                items_.remove(id);
                removeItem(item);
                delete item;
            }
        } else if (item) {
            item->setRecord(*record);
        } else {
            item = new DiagramElementItem(*record);
            items_.insert(id, item);
            addItem(item);
        }
    }
    refreshFlags();
    refreshGeometry();
    updateSceneRect();
    applying_ = false;
    onSelectionChanged();
    emit diagramModified();
}

void DiagramScene::setRecordDirect(const DiagramElementData& record)
{
    Q_ASSERT(inChange());
    if (DiagramElementItem* item = items_.value(record.id))
        item->setRecord(record);
}

QList<int> DiagramScene::freeIds(int count) const
{
    int highest = 0;
    for (auto it = items_.cbegin(); it != items_.cend(); ++it)
        highest = std::max(highest, it.key());
    QList<int> ids;
    ids.reserve(count);
    if (highest < INT_MAX - count) {
        for (int i = 1; i <= count; ++i)
            ids.append(highest + i);
        return ids;
    }
    // Ids near the top of the range: take the lowest unused ones.
    for (int id = 1; ids.size() < count && id < INT_MAX; ++id)
        if (!items_.contains(id))
            ids.append(id);
    return ids;
}

int DiagramScene::nextId() const { return freeIds(1).value(0, 1); }

int DiagramScene::maxZ() const
{
    int z = -1;
    for (const DiagramElementItem* item : items_)
        z = std::max(z, item->record().z);
    return z;
}

int DiagramScene::minZ() const
{
    int z = 0;
    for (const DiagramElementItem* item : items_)
        z = std::min(z, item->record().z);
    return z;
}

int DiagramScene::addElement(DiagramElementData element)
{
    DiagramChange change(this, QStringLiteral("insert"));
    if (element.id <= 0 || items_.contains(element.id))
        element.id = nextId();
    element.z = maxZ() + 1;
    const DiagramElementData* parent = this->element(element.parentGroup);
    if (!parent || !parent->isGroup())
        element.parentGroup = 0;
    for (int* linked : {&element.sourceBlock, &element.targetBlock}) {
        const DiagramElementData* block = this->element(*linked);
        if (!block || !block->isBlock())
            *linked = 0;
    }
    auto* item = new DiagramElementItem(element);
    items_.insert(element.id, item);
    addItem(item);
    refreshFlags();
    refreshGeometry();
    return element.id;
}

void DiagramScene::replaceElement(const DiagramElementData& element)
{
    if (!items_.contains(element.id))
        return;
    DiagramChange change(this, QStringLiteral("change"));
    setRecordDirect(element);
    refreshFlags();
    refreshGeometry();
}

void DiagramScene::removeElements(const QList<int>& ids)
{
    QList<int> top;
    for (int id : ids)
        if (const DiagramElementData* e = element(id); e && !e->has(crNoDelete))
            top.append(id);
    if (top.isEmpty())
        return;
    DiagramChange change(this, QStringLiteral("delete"));
    QSet<int> removed;
    for (int id : withDescendants(top))
        removed.insert(id);
    // Groups left without members go as well.
    bool grew = true;
    while (grew) {
        grew = false;
        QHash<int, int> remaining;
        for (const DiagramElementItem* item : std::as_const(items_))
            if (!removed.contains(item->id()) && item->record().parentGroup != 0)
                ++remaining[item->record().parentGroup];
        for (int id : QList<int>(removed.begin(), removed.end())) {
            const int parent = element(id)->parentGroup;
            if (parent != 0 && !removed.contains(parent) && remaining.value(parent) == 0) {
                removed.insert(parent);
                grew = true;
            }
        }
    }
    for (DiagramElementItem* item : std::as_const(items_)) {
        if (removed.contains(item->id()) || !item->record().isLine())
            continue;
        DiagramElementData line = item->record();
        bool changed = false;
        if (line.sourceBlock && removed.contains(line.sourceBlock)) {
            line.sourcePoint = item->lineGeometry().source;
            line.sourceBlock = 0;
            changed = true;
        }
        if (line.targetBlock && removed.contains(line.targetBlock)) {
            line.targetPoint = item->lineGeometry().target;
            line.targetBlock = 0;
            changed = true;
        }
        if (changed)
            item->setRecord(line);
    }
    applying_ = true;
    for (int id : removed) {
        DiagramElementItem* item = items_.take(id);
        removeItem(item);
        delete item;
    }
    applying_ = false;
    refreshGeometry();
    onSelectionChanged();
}

void DiagramScene::nudgeElements(const QList<int>& ids, const QPointF& delta)
{
    // Only a step of its own merges: inside a larger change it is part of that.
    const QScopedValueRollback<bool> nudging(nudging_, changeDepth_ == 0);
    moveElements(ids, delta);
}

void DiagramScene::moveElements(const QList<int>& ids, const QPointF& delta)
{
    if (delta.isNull())
        return;
    QList<int> top;
    for (int id : ids)
        if (const DiagramElementData* e = element(id); e && !e->has(crNoMove))
            top.append(id);
    if (top.isEmpty())
        return;
    DiagramChange change(this, kUndoMove);
    QSet<int> moving;
    for (int id : withDescendants(top))
        moving.insert(id);
    for (int id : moving) {
        DiagramElementItem* item = items_.value(id);
        DiagramElementData e = item->record();
        if (e.isBlock()) {
            e.rect.translate(delta);
        } else if (e.isLine()) {
            for (QPointF& p : e.points)
                p += delta;
            auto moveEnd = [&](int& block, QPointF& point, const QPointF& drawn) {
                if (block == 0) {
                    point += delta;
                } else if (!moving.contains(block) && !e.keepLinks) {
                    point = drawn + delta;
                    block = 0;
                }
            };
            moveEnd(e.sourceBlock, e.sourcePoint, item->lineGeometry().source);
            moveEnd(e.targetBlock, e.targetPoint, item->lineGeometry().target);
        }
        item->setRecord(e);
    }
    refreshGeometry();
}

void DiagramScene::setBlockRect(int id, const QRectF& rect)
{
    const DiagramElementData* e = element(id);
    if (!e || !e->isBlock())
        return;
    DiagramChange change(this, QStringLiteral("resize"));
    DiagramElementData r = *e;
    r.rect = rect.normalized();
    r.rect.setWidth(std::max(r.rect.width(), std::max(1.0, r.minWidth)));
    r.rect.setHeight(std::max(r.rect.height(), std::max(1.0, r.minHeight)));
    setRecordDirect(r);
    refreshGeometry();
}

void DiagramScene::setLineEnd(int id, bool source, const QPointF& point, int block)
{
    const DiagramElementData* e = element(id);
    if (!e || !e->isLine())
        return;
    const DiagramElementData* target = element(block);
    if (!target || !target->isBlock())
        block = 0;
    DiagramChange change(this, QStringLiteral("link"));
    DiagramElementData r = *e;
    (source ? r.sourceBlock : r.targetBlock) = block;
    (source ? r.sourcePoint : r.targetPoint) = block ? QPointF() : point;
    setRecordDirect(r);
    refreshGeometry();
}

void DiagramScene::setLinePoint(int id, int index, const QPointF& point)
{
    const DiagramElementData* e = element(id);
    if (!e || !e->isLine() || index < 0)
        return;
    DiagramChange change(this, kUndoMove);
    DiagramElementData r = *e;
    if (index < r.points.size())
        r.points[index] = point;
    else if (index == r.points.size() && r.points.size() < qvdiagram::kMaxLinePoints)
        r.points.append(point);
    setRecordDirect(r);
    refreshGeometry();
}

void DiagramScene::insertLinePoint(int id, int index, const QPointF& point)
{
    const DiagramElementData* e = element(id);
    if (!e || !e->isLine() || index < 0 || index > e->points.size() || e->points.size() >= qvdiagram::kMaxLinePoints)
        return;
    DiagramChange change(this, kUndoMove);
    DiagramElementData r = *e;
    r.points.insert(index, point);
    setRecordDirect(r);
    refreshGeometry();
}

void DiagramScene::setElementText(int id, int cell, const QString& text)
{
    const DiagramElementData* e = element(id);
    if (!e || cell < 0 || cell >= qvdiagram::kMaxTextCells)
        return;
    DiagramChange change(this, QStringLiteral("text"));
    DiagramElementData r = *e;
    while (r.textCells.size() <= cell)
        r.textCells.append(DiagramTextCell{});
    r.textCells[cell].text = text.left(qvdiagram::kMaxCellTextLength);
    setRecordDirect(r);
    refreshGeometry();
}

bool DiagramScene::modifyElements(const QList<int>& ids, const QString& undoName,
                                  const std::function<void(DiagramElementData&)>& changeRecord)
{
    QList<int> present;
    for (int id : ids)
        if (items_.contains(id))
            present.append(id);
    if (present.isEmpty())
        return false;
    DiagramChange change(this, undoName);
    for (int id : present) {
        DiagramElementData r = items_.value(id)->record();
        changeRecord(r);
        r.id = id; // the change may not renumber the element
        setRecordDirect(r);
    }
    refreshFlags();
    refreshGeometry();
    return true;
}

void DiagramScene::adjustElementsQuietly(const std::function<void(DiagramElementData&)>& changeRecord)
{
    ++revision_;
    bool changed = false;
    for (DiagramElementItem* item : std::as_const(items_)) {
        DiagramElementData r = item->record();
        changeRecord(r);
        r.id = item->id();
        if (r == item->record())
            continue;
        item->setRecord(r);
        changed = true;
    }
    // The rules hold for every element, so the states that undo and redo put
    // back follow them too: otherwise redoing the insert of a block (made
    // before the rules were applied to it) would bring it back without them,
    // and the diagram would differ from the one that was shown and saved.
    if (changed)
        for (int i = 0; i < undoStack_.count(); ++i)
            if (auto* command =
                    dynamic_cast<DiagramStateCommand*>(const_cast<QUndoCommand*>(undoStack_.command(i))))
                command->adjustRecords(changeRecord);
    refreshFlags();
    refreshGeometry();
}

// ---- derived geometry -------------------------------------------------------

QRectF DiagramScene::groupRect(int id, const GroupMembers& members, QHash<int, QRectF>& cache,
                               int depth) const
{
    if (const auto it = cache.constFind(id); it != cache.cend())
        return *it;
    QRectF rect;
    if (depth <= qvdiagram::kMaxGroupDepth) {
        for (const DiagramElementItem* item : members.value(id)) {
            const QRectF member =
                item->record().isGroup() ? groupRect(item->id(), members, cache, depth + 1) : item->extent();
            if (member.isNull())
                continue;
            rect = rect.isNull() ? member : rect.united(member);
        }
    }
    cache.insert(id, rect);
    return rect;
}

void DiagramScene::refreshGeometry()
{
    for (DiagramElementItem* item : std::as_const(items_)) {
        const DiagramElementData& e = item->record();
        if (!e.isLine())
            continue;
        const DiagramElementData* source = element(e.sourceBlock);
        const DiagramElementData* target = element(e.targetBlock);
        item->setLineGeometry(qvdiagram::ComputeLineGeometry(e, source && source->isBlock() ? source : nullptr,
                                                             target && target->isBlock() ? target : nullptr));
    }
    // The members of every group, found in one pass (a diagram may hold
    // thousands of groups).
    GroupMembers members;
    for (const DiagramElementItem* item : std::as_const(items_))
        if (item->record().parentGroup != 0)
            members[item->record().parentGroup].append(item);
    QHash<int, QRectF> cache;
    for (DiagramElementItem* item : std::as_const(items_))
        if (item->record().isGroup())
            item->setGroupRect(groupRect(item->id(), members, cache, 0));
}

void DiagramScene::refreshFlags()
{
    for (DiagramElementItem* item : std::as_const(items_))
        item->setFlag(QGraphicsItem::ItemIsSelectable, isSelectable(item->id()));
}

void DiagramScene::updateSceneRect()
{
    // Room to the right and below for drawing further.
    QRectF area(0, 0, 1000, 800);
    for (const DiagramElementItem* item : std::as_const(items_))
        area = area.united(item->boundingRect());
    setSceneRect(area.adjusted(0, 0, 400, 300));
}

void DiagramScene::setHandleSize(double size)
{
    if (size == handleSize_ || size <= 0)
        return;
    handleSize_ = size;
    for (DiagramElementItem* item : std::as_const(items_))
        item->refreshBounds();
}

// ---- selection -------------------------------------------------------------

bool DiagramScene::isSelectable(int id) const
{
    const DiagramElementData* e = element(id);
    return e && !locked_ && e->parentGroup == 0 && !e->has(crNoSelect);
}

void DiagramScene::selectElement(int id, bool addToSelection)
{
    if (!addToSelection)
        clearElementSelection();
    if (DiagramElementItem* item = items_.value(id); item && isSelectable(id))
        item->setSelected(true);
}

void DiagramScene::deselectElement(int id)
{
    if (DiagramElementItem* item = items_.value(id))
        item->setSelected(false);
}

void DiagramScene::selectElements(const QList<int>& ids)
{
    clearElementSelection();
    {
        // Qt reports every item's change on its own; the selection is taken
        // over once, in the order of ids.
        const QScopedValueRollback<bool> batch(selectingMany_, true);
        for (int id : ids)
            selectElement(id, true);
    }
    syncSelection(ids);
}

void DiagramScene::selectAllElements() { selectElements(elementIds()); }

void DiagramScene::setSelectedElements(const QSet<int>& ids)
{
    {
        const QScopedValueRollback<bool> batch(selectingMany_, true);
        for (DiagramElementItem* item : std::as_const(items_)) {
            const bool wanted = ids.contains(item->id()) && isSelectable(item->id());
            if (item->isSelected() != wanted)
                item->setSelected(wanted);
        }
    }
    syncSelection({});
}

void DiagramScene::clearElementSelection()
{
    {
        const QScopedValueRollback<bool> batch(selectingMany_, true);
        for (QGraphicsItem* item : selectedItems())
            item->setSelected(false);
    }
    if (!selectingMany_)
        syncSelection({});
}

void DiagramScene::setElementsLocked(bool locked)
{
    locked_ = locked;
    refreshFlags();
    onSelectionChanged();
}

void DiagramScene::onSelectionChanged()
{
    if (!selectingMany_)
        syncSelection({});
}

void DiagramScene::syncSelection(const QList<int>& order)
{
    if (applying_)
        return;
    QSet<int> now;
    for (const QGraphicsItem* item : selectedItems())
        if (const auto* element = dynamic_cast<const DiagramElementItem*>(item);
            element && items_.value(element->id()) == element)
            now.insert(element->id());
    const QSet<int> before(selectionOrder_.cbegin(), selectionOrder_.cend());
    QList<int> gone;
    for (int id : std::as_const(selectionOrder_))
        if (!now.contains(id))
            gone.append(id);
    if (!gone.isEmpty())
        selectionOrder_.removeIf([&now](int id) { return !now.contains(id); });
    // Those given in order first, in that order; any others (a rubber band
    // selects several at once) back to front.
    QList<int> added;
    QSet<int> placed;
    for (int id : order)
        if (now.contains(id) && !before.contains(id) && !placed.contains(id)) {
            added.append(id);
            placed.insert(id);
        }
    QList<int> rest;
    for (int id : std::as_const(now))
        if (!before.contains(id) && !placed.contains(id))
            rest.append(id);
    std::sort(rest.begin(), rest.end(), [this](int a, int b) { return ByZ(*element(a), *element(b)); });
    added.append(rest);
    selectionOrder_.append(added);
    for (int id : gone)
        emit elementUnselected(id);
    for (int id : added)
        emit elementSelected(id);
}

QList<int> DiagramScene::selectedNonGroups() const
{
    QList<int> ids;
    for (int id : selectionOrder_)
        if (const DiagramElementData* e = element(id); e && !e->isGroup())
            ids.append(id);
    return ids;
}

QList<int> DiagramScene::selectedOfKind(DiagramElementKind kind) const
{
    QList<int> ids;
    for (int id : selectionOrder_)
        if (const DiagramElementData* e = element(id); e && e->kind == kind)
            ids.append(id);
    return ids;
}

// ---- commands on the selection ---------------------------------------------

bool DiagramScene::alignSelection(TBlockAlignment mode)
{
    // Blocks and groups take part; the first selected one is the measure.
    QList<int> ids;
    for (int id : selectionOrder_)
        if (const DiagramElementData* e = element(id); e && !e->isLine())
            ids.append(id);
    if (ids.size() < 2)
        return false;
    const bool sizing = mode == baSameWidth || mode == baSameHeight || mode == baSameSize;
    DiagramChange change(this, QStringLiteral("align"));
    const QRectF measure = elementExtent(ids.first());
    for (int id : ids.mid(1)) {
        const DiagramElementData* e = element(id);
        if (sizing) {
            if (!e->isBlock() || e->has(crNoResize))
                continue;
            QRectF r = e->rect;
            if (mode != baSameHeight)
                r.setWidth(measure.width());
            if (mode != baSameWidth)
                r.setHeight(measure.height());
            setBlockRect(id, r);
            continue;
        }
        const QRectF r = elementExtent(id);
        QPointF delta;
        switch (mode) {
        case baLeft: delta.setX(measure.left() - r.left()); break;
        case baRight: delta.setX(measure.right() - r.right()); break;
        case baTop: delta.setY(measure.top() - r.top()); break;
        case baBottom: delta.setY(measure.bottom() - r.bottom()); break;
        case baHorzCenter: delta.setX(measure.center().x() - r.center().x()); break;
        case baVertCenter: delta.setY(measure.center().y() - r.center().y()); break;
        default: break;
        }
        moveElements({id}, delta);
    }
    return true;
}

bool DiagramScene::setSelectionArrow(bool sourceEnd, TArrowShape shape)
{
    return modifyElements(selectedOfKind(DiagramElementKind::Line), QStringLiteral("arrow"),
                          [&](DiagramElementData& e) { (sourceEnd ? e.sourceArrow : e.targetArrow).shape = shape; });
}

bool DiagramScene::bringSelectionToFront()
{
    if (selectionOrder_.isEmpty())
        return false;
    QList<DiagramElementData> moving;
    for (int id : withDescendants(selectionOrder_))
        moving.append(*element(id));
    std::sort(moving.begin(), moving.end(), ByZ);
    DiagramChange change(this, QStringLiteral("bring to front"));
    int z = maxZ();
    for (DiagramElementData& e : moving) {
        e.z = ++z;
        setRecordDirect(e);
    }
    return true;
}

bool DiagramScene::sendSelectionToBack()
{
    if (selectionOrder_.isEmpty())
        return false;
    QList<DiagramElementData> moving;
    for (int id : withDescendants(selectionOrder_))
        moving.append(*element(id));
    std::sort(moving.begin(), moving.end(), ByZ);
    DiagramChange change(this, QStringLiteral("send to back"));
    int z = minZ() - static_cast<int>(moving.size());
    for (DiagramElementData& e : moving) {
        e.z = z++;
        setRecordDirect(e);
    }
    return true;
}

bool DiagramScene::setSelectionFillColor(TColor color)
{
    return modifyElements(selectedOfKind(DiagramElementKind::Block), QStringLiteral("fill"),
                          [&](DiagramElementData& e) { e.fillColor = color; });
}

bool DiagramScene::setSelectionGradient(DiagramGradient gradient, TColor endColor)
{
    return modifyElements(selectedOfKind(DiagramElementKind::Block), QStringLiteral("gradient"),
                          [&](DiagramElementData& e) {
                              e.gradient = gradient;
                              e.gradientColor = endColor;
                          });
}

bool DiagramScene::setSelectionShadow(bool visible, TColor color, double offset)
{
    offset = std::clamp(offset, -qvdiagram::kMaxShadowOffset, qvdiagram::kMaxShadowOffset);
    return modifyElements(selectedOfKind(DiagramElementKind::Block), QStringLiteral("shadow"),
                          [&](DiagramElementData& e) {
                              e.shadow = visible;
                              e.shadowColor = color;
                              e.shadowOffset = offset;
                          });
}

bool DiagramScene::setSelectionPenColor(TColor color)
{
    return modifyElements(selectedNonGroups(), QStringLiteral("pen"), [&](DiagramElementData& e) { e.pen.color = color; });
}

bool DiagramScene::setSelectionPenWidth(double width)
{
    width = std::clamp(width, 0.0, qvdiagram::kMaxPenWidth);
    return modifyElements(selectedNonGroups(), QStringLiteral("pen"), [&](DiagramElementData& e) { e.pen.width = width; });
}

bool DiagramScene::setSelectionPenStyle(DiagramPenStyle style)
{
    return modifyElements(selectedNonGroups(), QStringLiteral("pen"), [&](DiagramElementData& e) { e.pen.style = style; });
}

qsizetype DiagramScene::pictureBytes() const
{
    qsizetype total = 0;
    for (const DiagramElementItem* item : std::as_const(items_))
        total += item->record().picture.size();
    return total;
}

bool DiagramScene::setSelectionPicture(const QByteArray& pictureBytes)
{
    if (pictureBytes.size() > qvdiagram::kMaxPictureBytes)
        return false;
    // A diagram whose pictures outgrow what its file can hold would save but
    // never load again.
    const QList<int> blocks = selectedOfKind(DiagramElementKind::Block);
    qsizetype total = this->pictureBytes();
    for (int id : blocks)
        total += pictureBytes.size() - element(id)->picture.size();
    if (total > qvdiagram::kMaxDiagramPictureBytes)
        return false;
    // The whole picture is read once here: a file cut off or damaged after
    // its header would otherwise be taken and show nothing.
    QImage picture;
    if (!pictureBytes.isEmpty()) {
        picture = qvdiagram::ReadPicture(pictureBytes);
        if (picture.isNull())
            return false;
    }
    if (!modifyElements(blocks, QStringLiteral("picture"),
                        [&](DiagramElementData& e) { e.picture = pictureBytes; }))
        return false;
    if (!picture.isNull())
        for (int id : blocks)
            if (DiagramElementItem* block = item(id))
                block->setReadPicture(picture);
    return true;
}

bool DiagramScene::deleteSelection()
{
    if (selectionOrder_.isEmpty())
        return false;
    const int before = elementCount();
    removeElements(selectionOrder_);
    return elementCount() != before;
}

bool DiagramScene::groupSelection()
{
    const QList<int> members = selectionOrder_;
    if (members.size() < 2)
        return false;
    DiagramChange change(this, QStringLiteral("group"));
    const int group = addElement(qvdiagram::NewGroup());
    for (int id : members) {
        DiagramElementData e = *element(id);
        e.parentGroup = group;
        setRecordDirect(e);
    }
    refreshFlags();
    refreshGeometry();
    selectElement(group);
    return true;
}

bool DiagramScene::ungroupSelection()
{
    const QList<int> groups = selectedOfKind(DiagramElementKind::Group);
    if (groups.isEmpty())
        return false;
    DiagramChange change(this, QStringLiteral("ungroup"));
    QList<int> freed;
    for (int group : groups) {
        const int outer = element(group)->parentGroup;
        for (DiagramElementItem* item : std::as_const(items_)) {
            if (item->record().parentGroup != group)
                continue;
            DiagramElementData e = item->record();
            e.parentGroup = outer;
            item->setRecord(e);
            freed.append(e.id);
        }
        applying_ = true;
        DiagramElementItem* item = items_.take(group);
        removeItem(item);
        delete item;
        applying_ = false;
    }
    refreshFlags();
    refreshGeometry();
    onSelectionChanged();
    selectElements(freed);
    return true;
}

QSet<int> DiagramScene::copiedIds() const
{
    QSet<int> chosen;
    for (int id : withDescendants(selectionOrder_))
        if (!element(id)->has(crNoClipboard))
            chosen.insert(id);
    return chosen;
}

QString DiagramScene::selectionStreamText() const
{
    const QSet<int> chosen = copiedIds();
    DiagramDocument copy;
    for (const DiagramElementData& source : document().elements) {
        if (!chosen.contains(source.id))
            continue;
        DiagramElementData e = source;
        if (!chosen.contains(e.parentGroup))
            e.parentGroup = 0;
        if (e.isLine()) {
            const DiagramElementItem* item = items_.value(e.id);
            if (e.sourceBlock && !chosen.contains(e.sourceBlock)) {
                e.sourcePoint = item->lineGeometry().source;
                e.sourceBlock = 0;
            }
            if (e.targetBlock && !chosen.contains(e.targetBlock)) {
                e.targetPoint = item->lineGeometry().target;
                e.targetBlock = 0;
            }
        }
        copy.elements.append(e);
    }
    if (copy.elements.isEmpty())
        return {};
    return qvdiagram::WriteStreamText(copy);
}

int DiagramScene::pasteStreamText(const QString& text, const QPointF& offset)
{
    DiagramDocument pasted;
    if (!qvdiagram::ParseStreamText(text, pasted) || pasted.elements.isEmpty())
        return 0;
    if (elementCount() + pasted.elements.size() > qvdiagram::kMaxElements)
        return 0;
    qsizetype pictures = pictureBytes();
    for (const DiagramElementData& e : std::as_const(pasted.elements))
        pictures += e.picture.size();
    if (pictures > qvdiagram::kMaxDiagramPictureBytes)
        return 0;
    DiagramChange change(this, QStringLiteral("paste"));
    QHash<int, int> newIds;
    const QList<int> ids = freeIds(static_cast<int>(pasted.elements.size()));
    for (qsizetype i = 0; i < pasted.elements.size(); ++i)
        newIds.insert(pasted.elements[i].id, ids[i]);
    int z = maxZ();
    QList<int> topLevel;
    applying_ = true;
    for (DiagramElementData e : std::as_const(pasted.elements)) {
        e.id = newIds.value(e.id);
        e.parentGroup = newIds.value(e.parentGroup, 0);
        e.sourceBlock = newIds.value(e.sourceBlock, 0);
        e.targetBlock = newIds.value(e.targetBlock, 0);
        e.z = ++z;
        e.rect.translate(offset);
        e.sourcePoint += offset;
        e.targetPoint += offset;
        for (QPointF& p : e.points)
            p += offset;
        if (e.parentGroup == 0)
            topLevel.append(e.id);
        auto* item = new DiagramElementItem(e);
        items_.insert(e.id, item);
        addItem(item);
    }
    applying_ = false;
    refreshFlags();
    refreshGeometry();
    selectElements(topLevel);
    return static_cast<int>(pasted.elements.size());
}

// ---- undo ------------------------------------------------------------------

void DiagramScene::undo()
{
    if (!inChange())
        undoStack_.undo();
}

void DiagramScene::redo()
{
    if (!inChange())
        undoStack_.redo();
}

void DiagramScene::clearUndo() { undoStack_.clear(); }

// ---- painting --------------------------------------------------------------

QRectF DiagramScene::paintedRect() const
{
    QRectF painted;
    for (const DiagramElementItem* item : std::as_const(items_)) {
        const QRectF r = item->paintedRect();
        if (!r.isValid())
            continue;
        painted = painted.isNull() ? r : painted.united(r);
    }
    return painted;
}

QRectF DiagramScene::contentRect() const
{
    const QRectF painted = paintedRect();
    if (painted.isNull())
        return QRectF(0, 0, 1, 1);
    const double left = std::min(0.0, std::floor(painted.left()));
    const double top = std::min(0.0, std::floor(painted.top()));
    return QRectF(QPointF(left, top), QPointF(std::ceil(painted.right()) + 1, std::ceil(painted.bottom()) + 1));
}

void DiagramScene::renderContent(QPainter* painter, const QRectF& target, const QRectF& source) const
{
    // Only the elements: no selection marks and no in-place editor.
    auto* self = const_cast<DiagramScene*>(this);
    QList<QGraphicsItem*> hidden;
    for (QGraphicsItem* other : self->items())
        if (other->type() != DiagramElementItem::Type && other->isVisible() && !other->parentItem()) {
            other->hide();
            hidden.append(other);
        }
    rendering_ = true;
    self->render(painter, target, source, Qt::KeepAspectRatio);
    rendering_ = false;
    for (QGraphicsItem* other : hidden)
        other->show();
}

QImage DiagramScene::renderImage() const
{
    return renderArea(contentRect());
}

QImage DiagramScene::renderSelectionImage() const
{
    // The copied elements alone: the others paint nothing meanwhile, also
    // where they overlap. They are painted as they are, with the pictures
    // already read (a copy of the diagram would read every picture again).
    const QSet<int> chosen = copiedIds();
    QRectF painted;
    for (int id : chosen) {
        const QRectF r = items_.value(id)->paintedRect();
        if (r.isValid())
            painted = painted.isNull() ? r : painted.united(r);
    }
    if (painted.isNull())
        return QImage();
    const QScopedValueRollback<const QSet<int>*> only(paintedOnly_, &chosen);
    return renderArea(QRectF(QPointF(std::floor(painted.left()), std::floor(painted.top())),
                             QPointF(std::ceil(painted.right()) + 1, std::ceil(painted.bottom()) + 1)));
}

QImage DiagramScene::renderArea(const QRectF& source) const
{
    QSizeF size = source.size();
    if (size.width() > kMaxImageSide || size.height() > kMaxImageSide)
        size.scale(kMaxImageSide, kMaxImageSide, Qt::KeepAspectRatio);
    const double area = size.width() * size.height();
    if (area > double(kMaxImagePixels))
        size *= std::sqrt(double(kMaxImagePixels) / area);
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(size.width()))),
                       std::max(1, static_cast<int>(std::ceil(size.height()))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderContent(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)), source);
    painter.end();
    return image;
}

bool DiagramScene::printDiagram(QPrinter* printer) const
{
    if (!printer)
        return false;
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF source = contentRect();
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution()).translated(
        -printer->pageLayout().paintRectPixels(printer->resolution()).topLeft());
    // Scene units are screen pixels at 96 per inch.
    const double scale = printer->resolution() / 96.0;
    QSizeF size = source.size() * scale;
    if (size.width() > page.width() || size.height() > page.height())
        size.scale(page.size(), Qt::KeepAspectRatio);
    // The copies the print dialog asked for, when the printer (a PDF file)
    // does not make them itself.
    const int copies = printer->supportsMultipleCopies() ? 1 : qMax(1, printer->copyCount());
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0 && !printer->newPage()) {
            painter.end();
            return false;
        }
        renderContent(&painter, QRectF(page.topLeft(), size), source);
    }
    return painter.end();
}
