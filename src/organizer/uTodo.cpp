#include "uTodo.h"

#include "uOrganizerXml.h"

#include "myglobal.h"
#include "qvxml.h"

#include <QCollator>
#include <QHash>
#include <QSet>

void TTodoListItem::SetPriority(int priority)
{
    FPriority = (priority >= 0 && priority <= 3) ? priority : 1;
}

void TTodoListItem::SetPriorityByName(const QString& name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("urgent"))
        FPriority = 0;
    else if (lower == QLatin1String("high"))
        FPriority = 1;
    else if (lower == QLatin1String("low"))
        FPriority = 3;
    else
        FPriority = 2;
}

QString TodoPriorityName(int priority)
{
    switch (priority) {
    case 0: return QStringLiteral("urgent");
    case 2: return QStringLiteral("normal");
    case 3: return QStringLiteral("low");
    default: return QStringLiteral("high");
    }
}

void TTodoList::Clear()
{
    FItems.Clear();
}

TTodoListItem* TTodoList::Add()
{
    return FItems.Append(std::make_unique<TTodoListItem>());
}

QString TTodoList::FileName() const
{
    return OrganizerFileName(QStringLiteral("todo.xml"));
}

bool TTodoList::SaveToFile()
{
    if (FLoadFailed)
        return false;
    qvxml::Document document = NewOrganizerDocument();
    qvxml::Node body = document.Root().AddChild("todo");
    const TColor plainText = qvcolor::ResolveForData(clWindowText);
    for (const TTodoListItem* item : FItems) {
        if (item->Deleted)
            continue;
        qvxml::Node node = body.AddChild("item");
        node.AddChild("subject").SetText(item->Subject);
        node.AddChild("group").SetText(item->Group);
        node.AddChild("priority").SetText(TodoPriorityName(item->GetPriority()));
        node.AddChild("done").SetTextBytes(item->Done ? "True" : "False");
        node.AddChild("completion").SetTextBytes(QByteArray::number(item->Completion));
        if (item->FinishDate != 0)
            node.WriteDateTime("FinishDate", item->FinishDate);
        if (item->DueDate != 0)
            node.WriteDateTime("DueDate", item->DueDate);
        if (item->ReminderDate != 0)
            node.WriteDateTime("ReminderDate", item->ReminderDate);
        if (!item->Memo.isEmpty())
            node.WriteString("memo", item->Memo);
        if (!item->Group.isEmpty() && qvcolor::ResolveForData(item->GroupColor) != plainText)
            node.WriteColor("GroupColor", item->GroupColor);
    }
    return SaveOrganizerDocument(document, FileName(), &FFileStamp);
}

bool TTodoList::LoadFromFile()
{
    Clear();
    FLoadFailed = false;
    qvxml::Document document;
    switch (LoadOrganizerDocument(document, FileName(), &FFileStamp)) {
    case TOrganizerFileState::Missing:
        return false;
    case TOrganizerFileState::Damaged:
        FLoadFailed = true;
        ShowDamagedFileDialog(FileName(), TodoFileDescription());
    case TOrganizerFileState::Loaded:
        break;
    }

    // The group list is kept as UpdateGroups would keep it entry by entry,
    // without its scan of all entries per entry: known spellings by their
    // case-folded form. The first entry's update drops names that no entry
    // uses, so the names known before the read count only for it.
    QHash<QString, QString> known;
    for (const QString& group : FGroups)
        known.insert(group.toCaseFolded(), group);
    bool first = true;

    for (const qvxml::Node node : document.Root().Child("todo").Children()) {
        TTodoListItem* item = Add();
        item->Subject = node.ReadString("subject");
        const QString group = node.ReadString("group");
        const QString folded = group.toCaseFolded();
        item->Group = known.value(folded, group);
        if (first) {
            known.clear();
            first = false;
        }
        if (!item->Group.trimmed().isEmpty() && !known.contains(folded))
            known.insert(folded, item->Group);
        item->SetPriorityByName(node.ReadString("priority"));
        item->Done = node.ReadBool("done", false);
        item->Completion = node.ReadInteger("completion", 0);
        if (item->Done)
            item->Completion = 100;
        item->FinishDate = node.ReadDateTime("FinishDate", 0);
        item->DueDate = node.ReadDateTime("DueDate", 0);
        item->ReminderDate = node.ReadDateTime("ReminderDate", 0);
        item->Memo = node.ReadString("memo");
        item->GroupColor = node.ReadColor("GroupColor", clWindowText);
    }
    if (!first) {
        FGroups = known.values();
        sortGroups();
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    FItems.StableSort([&collator](const TTodoListItem* a, const TTodoListItem* b) {
        return collator.compare(a->Subject, b->Subject) < 0;
    });
    return true;
}

void TTodoList::DeleteOldFinished()
{
    DeleteOldFinished(AAA.DeleteTodosAfterDays);
}

void TTodoList::DeleteOldFinished(int deleteAfterDays)
{
    const TDateTime now = qvdt::Now();
    FItems.RemoveIf([now, deleteAfterDays](const TTodoListItem* item) {
        return item->FinishDate != 0 && item->FinishDate + deleteAfterDays < now;
    });
}

QString TTodoList::GetGroupName(const QString& name) const
{
    for (const QString& group : FGroups) {
        if (group.compare(name, Qt::CaseInsensitive) == 0)
            return group;
    }
    return name;
}

void TTodoList::UpdateGroups(const QString& name)
{
    if (!name.trimmed().isEmpty()) {
        bool present = false;
        for (const QString& group : std::as_const(FGroups)) {
            if (group.compare(name, Qt::CaseInsensitive) == 0) {
                present = true;
                break;
            }
        }
        if (!present)
            FGroups.append(name);
    }
    QSet<QString> used;
    for (const TTodoListItem* item : FItems)
        used.insert(item->Group);
    for (int i = FGroups.size() - 1; i >= 0; --i) {
        if (!used.contains(FGroups[i]))
            FGroups.removeAt(i);
    }
    sortGroups();
}

TColor TTodoList::GetGroupColor(const TTodoListItem* skip, const QString& name) const
{
    TColor color = clWindowText;
    const QString lower = name.toLower();
    for (const TTodoListItem* item : FItems) {
        if (item != skip && item->Group.toLower() == lower)
            color = item->GroupColor;
    }
    return color;
}

void TTodoList::SetGroupColor(const TTodoListItem* source)
{
    if (!source)
        return;
    const QString lower = source->Group.toLower();
    for (TTodoListItem* item : FItems) {
        if (item != source && item->Group.toLower() == lower)
            item->GroupColor = source->GroupColor;
    }
}

void TTodoList::sortGroups()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(FGroups.begin(), FGroups.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}
