#include "uAdr.h"

#include "uOrganizerXml.h"

#include "mytool.h"
#include "qvxml.h"

namespace {

// The text fields in file order after "Name".
struct TextField
{
    const char* element;
    QString TAdrItem::*field;
};

const TextField kTextFields[] = {
    {"FirstName", &TAdrItem::FirstName}, {"Company", &TAdrItem::Company}, {"NickName", &TAdrItem::NickName},
    {"Street", &TAdrItem::Street},       {"Address", &TAdrItem::Address}, {"Country", &TAdrItem::Country},
    {"Phone", &TAdrItem::Phone},         {"Phone2", &TAdrItem::Phone2},   {"EMail", &TAdrItem::EMail},
    {"Homepage", &TAdrItem::Homepage},   {"Info", &TAdrItem::Info},       {"Memo", &TAdrItem::Memo},
};

QByteArray slotElement(int slot, const char* suffix)
{
    return QByteArray("Birthday") + QByteArray::number(slot) + suffix;
}

void readContact(const qvxml::Node& node, TAdrItem* item)
{
    item->Name = node.ReadString("Name");
    for (const TextField& f : kTextFields)
        item->*f.field = node.ReadString(f.element);
    item->BirthdayReminder = node.ReadBool("BirthdayReminder", false);
    item->BirthdayReminderDaysBefore = node.ReadInteger("BirthdayReminderDaysBefore", 0);
    for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
        TAdrBirthdaySlot b = item->Birthday(slot);
        b.Name = node.ReadString(slotElement(slot, "Name"));
        b.Date = node.ReadDateTime(slotElement(slot, "Date"), 0);
        b.NameWarnAgainIn = node.ReadString(slotElement(slot, "NameWarnAgainIn"));
        b.DateWarnAgainIn = node.ReadDateTime(slotElement(slot, "DateWarnAgainIn"), 0);
    }
    item->LastRemindDate = node.ReadDateTime("LastRemindDate", 0);
}

} // namespace

TAdrBirthdaySlot TAdrItem::Birthday(int slot)
{
    switch (slot) {
    case 1: return {Birthday1Name, Birthday1Date, Birthday1NameWarnAgainIn, Birthday1DateWarnAgainIn};
    case 2: return {Birthday2Name, Birthday2Date, Birthday2NameWarnAgainIn, Birthday2DateWarnAgainIn};
    case 3: return {Birthday3Name, Birthday3Date, Birthday3NameWarnAgainIn, Birthday3DateWarnAgainIn};
    case 4: return {Birthday4Name, Birthday4Date, Birthday4NameWarnAgainIn, Birthday4DateWarnAgainIn};
    default: return {Birthday5Name, Birthday5Date, Birthday5NameWarnAgainIn, Birthday5DateWarnAgainIn};
    }
}

QString TAdrItem::GetDisplayName() const
{
    return Name + QLatin1Char(' ') + FirstName;
}

void TAdrList::Clear()
{
    FItems.Clear();
}

TAdrItem* TAdrList::Add()
{
    return FItems.Append(std::make_unique<TAdrItem>());
}

void TAdrList::Delete(const TAdrItem* item)
{
    FItems.Remove(item);
}

QString TAdrList::FileName() const
{
    return OrganizerFileName(QStringLiteral("contacts.xml"));
}

bool TAdrList::SaveToFile()
{
    if (FLoadFailed)
        return false;
    qvxml::Document document = NewOrganizerDocument();
    qvxml::Node body = document.Root().AddChild("contacts");
    for (TAdrItem* item : FItems) {
        qvxml::Node node = body.AddChild("contact");
        node.AddChild("Name").SetText(item->Name);
        for (const TextField& f : kTextFields) {
            if (!(item->*f.field).isEmpty())
                node.AddChild(f.element).SetText(item->*f.field);
        }
        node.AddChild("BirthdayReminder").SetTextBytes(item->BirthdayReminder ? "True" : "False");
        node.AddChild("BirthdayReminderDaysBefore").SetTextBytes(QByteArray::number(item->BirthdayReminderDaysBefore));
        for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
            const TAdrBirthdaySlot b = item->Birthday(slot);
            if (b.Name.isEmpty())
                continue;
            node.AddChild(slotElement(slot, "Name")).SetText(b.Name);
            node.AddChild(slotElement(slot, "Date")).SetText(qvxml::FormatDateTime(b.Date));
        }
        if (item->LastRemindDate != 0)
            node.AddChild("LastRemindDate").SetText(qvxml::FormatDateTime(item->LastRemindDate));
        for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
            const TAdrBirthdaySlot b = item->Birthday(slot);
            if (b.NameWarnAgainIn.isEmpty())
                continue;
            node.AddChild(slotElement(slot, "NameWarnAgainIn")).SetText(b.NameWarnAgainIn);
            node.AddChild(slotElement(slot, "DateWarnAgainIn")).SetText(qvxml::FormatDateTime(b.DateWarnAgainIn));
        }
    }
    return SaveOrganizerDocument(document, FileName());
}

bool TAdrList::LoadFromFile()
{
    FLoadFailed = false;
    bool read = false;
    qvxml::Document document;
    switch (LoadOrganizerDocument(document, FileName())) {
    case TOrganizerFileState::Missing:
        break;
    case TOrganizerFileState::Damaged:
        FLoadFailed = true;
        ShowDamagedFileDialog(FileName(), AddressFileDescription());
    case TOrganizerFileState::Loaded:
        for (const qvxml::Node node : document.Root().Child("contacts").Children())
            readContact(node, Add());
        read = true;
        break;
    }

    const QString legacy = OrganizerFileName(QStringLiteral("quorvane.adr"));
    if (!FileExistsEx(legacy))
        return read;
    const int before = FItems.Count();
    if (!ImportLegacyFile())
        return read; // unreadable now: left for the next start
    if (!SaveToFile()) {
        // Not converted after all: without its file the old list would be
        // converted again next time, so its contacts must not be saved twice.
        while (FItems.Count() > before)
            FItems.RemoveAt(FItems.Count() - 1);
        return read;
    }
    RetireConvertedLegacyFile(legacy);
    return true;
}

bool TAdrList::ImportLegacyFile()
{
    QStringList lines;
    if (!LoadTextFileToStrings(OrganizerFileName(QStringLiteral("quorvane.adr")), lines))
        return false;
    TAdrItem* current = nullptr;
    for (const QString& line : std::as_const(lines)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || equals < 0)
            continue;
        const QString key = line.left(equals + 1).toUpper();
        // The list file cannot hold NUL characters: they are left out here,
        // so the imported contact is the one that is saved.
        const QString value = line.mid(equals + 1).remove(QChar(0));
        if (key == QLatin1String("NAME=")) {
            current = Add();
            current->Name = value;
            continue;
        }
        if (!current)
            continue;
        if (key == QLatin1String("COMPANY="))
            current->Company = value;
        else if (key == QLatin1String("NICKNAME="))
            current->NickName = value;
        else if (key == QLatin1String("STREET="))
            current->Street = value;
        else if (key == QLatin1String("ADDRESS="))
            current->Address = value;
        else if (key == QLatin1String("COUNTRY="))
            current->Country = value;
        else if (key == QLatin1String("PHONE="))
            current->Phone = value;
        else if (key == QLatin1String("PHONE2="))
            current->Phone2 = value;
        else if (key == QLatin1String("EMAIL="))
            current->EMail = value;
        else if (key == QLatin1String("HOMEPAGE="))
            current->Homepage = value;
        else if (key == QLatin1String("INFO="))
            current->Info = value;
        else if (key == QLatin1String("MEMO="))
            current->Memo = QString(value).replace(QStringLiteral("{crlf}"), QStringLiteral("\r\n"), Qt::CaseInsensitive);
    }
    return true;
}
