#include "QVAnsiClasses.h"

#include "mytool.h"

#include <QCollator>
#include <QFile>
#include <QIODevice>
#include <QLocale>
#include <QObject>

#include <cstring>

namespace {

QString fromAnsi(const QByteArray& bytes)
{
    return DecodeAnsiBytes(bytes);
}

// One collator per thread and case mode: building a collator is costly and a
// collator must not be shared between threads.
int localeCompare(const QByteArray& s1, const QByteArray& s2, bool caseSensitive)
{
    thread_local QCollator sensitive = [] {
        QCollator c(QLocale::system());
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    thread_local QCollator insensitive = [] {
        QCollator c(QLocale::system());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int result = (caseSensitive ? sensitive : insensitive).compare(fromAnsi(s1), fromAnsi(s2));
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

} // namespace

// ---------------------------------------------------------------------------
// TAnsiStrings

void TAnsiStrings::Error(const char* format, int value)
{
    throw EAnsiStringListError(QString::asprintf(format, value).toStdString());
}

void TAnsiStrings::SetDelimiter(char c)
{
    m_delimiter = c;
    m_defined |= DefinedDelimiter;
}

void TAnsiStrings::SetQuoteChar(char c)
{
    m_quoteChar = c;
    m_defined |= DefinedQuoteChar;
}

void TAnsiStrings::SetNameValueSeparator(char c)
{
    m_nameValueSeparator = c;
    m_defined |= DefinedNameValueSeparator;
}

void TAnsiStrings::SetStrictDelimiter(bool strict)
{
    m_strictDelimiter = strict;
    m_defined |= DefinedStrictDelimiter;
}

void TAnsiStrings::SetLineBreak(const QByteArray& lineBreak)
{
    m_lineBreak = lineBreak;
    m_defined |= DefinedLineBreak;
}

void TAnsiStrings::Assign(const TAnsiStrings& source)
{
    if (&source == this)
        return;
    BeginUpdate();
    try {
        Clear();
        m_defined = source.m_defined;
        m_delimiter = source.m_delimiter;
        m_quoteChar = source.m_quoteChar;
        m_nameValueSeparator = source.m_nameValueSeparator;
        m_strictDelimiter = source.m_strictDelimiter;
        m_lineBreak = source.m_lineBreak;
        AddStrings(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QObject* TAnsiStrings::GetObject(int) const
{
    return nullptr;
}

QByteArray TAnsiStrings::GetTextStr() const
{
    QByteArray text;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        text += Get(i);
        text += m_lineBreak;
    }
    return text;
}

void TAnsiStrings::Put(int index, const QByteArray& s)
{
    BeginUpdate();
    try {
        QObject* object = GetObject(index);
        Delete(index);
        InsertObject(index, s, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TAnsiStrings::PutObject(int, QObject*) {}

void TAnsiStrings::SetCapacity(int) {}

void TAnsiStrings::SetTextStr(const QByteArray& value)
{
    // The text ends at its first zero byte.
    const int zero = value.indexOf('\0');
    const QByteArray text = zero >= 0 ? value.left(zero) : value;

    BeginUpdate();
    try {
        Clear();
        const int length = static_cast<int>(text.size());
        if (m_lineBreak == QByteArrayLiteral("\r\n")) {
            // The default break also accepts a lone CR or LF; CR LF is one break.
            int start = 0;
            int i = 0;
            while (i < length) {
                const char c = text.at(i);
                if (c == '\r' || c == '\n') {
                    Add(text.mid(start, i - start));
                    if (c == '\r' && i + 1 < length && text.at(i + 1) == '\n')
                        ++i;
                    ++i;
                    start = i;
                } else {
                    ++i;
                }
            }
            if (start < length)
                Add(text.mid(start));
        } else if (!m_lineBreak.isEmpty()) {
            int start = 0;
            while (start < length) {
                const int at = static_cast<int>(text.indexOf(m_lineBreak, start));
                if (at < 0) {
                    Add(text.mid(start));
                    break;
                }
                Add(text.mid(start, at - start));
                start = at + static_cast<int>(m_lineBreak.size());
            }
        } else if (length > 0) {
            Add(text);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TAnsiStrings::SetUpdateState(bool) {}

int TAnsiStrings::CompareStrings(const QByteArray& s1, const QByteArray& s2) const
{
    return localeCompare(s1, s2, true);
}

int TAnsiStrings::Add(const QByteArray& s)
{
    const int index = GetCount();
    Insert(index, s);
    return index;
}

int TAnsiStrings::AddObject(const QByteArray& s, QObject* object)
{
    const int index = Add(s);
    PutObject(index, object);
    return index;
}

void TAnsiStrings::AddStrings(const TAnsiStrings& strings)
{
    BeginUpdate();
    try {
        const int count = strings.GetCount();
        for (int i = 0; i < count; ++i)
            AddObject(strings.Get(i), strings.GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TAnsiStrings::Exchange(int index1, int index2)
{
    BeginUpdate();
    try {
        const QByteArray s = Get(index1);
        QObject* object = GetObject(index1);
        Put(index1, Get(index2));
        PutObject(index1, GetObject(index2));
        Put(index2, s);
        PutObject(index2, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QByteArray TAnsiStrings::GetText() const
{
    QByteArray text = GetTextStr();
    text.append('\0');
    return text;
}

int TAnsiStrings::IndexOf(const QByteArray& s) const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (CompareStrings(Get(i), s) == 0)
            return i;
    return -1;
}

int TAnsiStrings::IndexOfName(const QByteArray& name) const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const QByteArray s = Get(i);
        const int at = static_cast<int>(s.indexOf(m_nameValueSeparator));
        if (at >= 0 && CompareStrings(s.left(at), name) == 0)
            return i;
    }
    return -1;
}

int TAnsiStrings::IndexOfObject(const QObject* object) const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

void TAnsiStrings::InsertObject(int index, const QByteArray& s, QObject* object)
{
    Insert(index, s);
    PutObject(index, object);
}

bool TAnsiStrings::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return LoadFromStream(file);
}

bool TAnsiStrings::LoadFromFile(const QString& fileName, TAnsiEncoding)
{
    return LoadFromFile(fileName);
}

bool TAnsiStrings::LoadFromStream(QIODevice& stream)
{
    BeginUpdate();
    try {
        const QByteArray bytes = stream.readAll();
        SetTextStr(bytes);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return true;
}

bool TAnsiStrings::LoadFromStream(QIODevice& stream, TAnsiEncoding)
{
    return LoadFromStream(stream);
}

void TAnsiStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    BeginUpdate();
    try {
        const QByteArray s = Get(curIndex);
        QObject* object = GetObject(curIndex);
        PutObject(curIndex, nullptr);
        Delete(curIndex);
        InsertObject(newIndex, s, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

bool TAnsiStrings::SaveToFile(const QString& fileName) const
{
    return SaveFileBytes(fileName, GetTextStr(), true);
}

bool TAnsiStrings::SaveToFile(const QString& fileName, TAnsiEncoding encoding) const
{
    return SaveFileBytes(fileName, EncodeText(GetTextStr(), encoding, true), true);
}

bool TAnsiStrings::SaveToStream(QIODevice& stream) const
{
    const QByteArray text = GetTextStr();
    return stream.write(text) == text.size();
}

bool TAnsiStrings::SaveToStream(QIODevice& stream, TAnsiEncoding encoding) const
{
    const QByteArray bytes = EncodeText(GetTextStr(), encoding, true);
    return stream.write(bytes) == bytes.size();
}

QByteArray TAnsiStrings::EncodeText(const QByteArray& ansiText, TAnsiEncoding encoding, bool withPreamble)
{
    const QString text = fromAnsi(ansiText);
    QByteArray bytes;
    switch (encoding) {
    case TAnsiEncoding::Ansi:
        return EncodeAnsiText(text);
    case TAnsiEncoding::Utf8:
        if (withPreamble)
            bytes = QByteArrayLiteral("\xEF\xBB\xBF");
        return bytes + text.toUtf8();
    case TAnsiEncoding::Utf16LE:
    case TAnsiEncoding::Utf16BE: {
        const bool little = encoding == TAnsiEncoding::Utf16LE;
        if (withPreamble)
            bytes = little ? QByteArrayLiteral("\xFF\xFE") : QByteArrayLiteral("\xFE\xFF");
        bytes.reserve(bytes.size() + text.size() * 2);
        for (const QChar ch : text) {
            const char high = static_cast<char>(ch.unicode() >> 8);
            const char low = static_cast<char>(ch.unicode() & 0xFF);
            bytes.append(little ? low : high);
            bytes.append(little ? high : low);
        }
        return bytes;
    }
    }
    return bytes;
}

void TAnsiStrings::SetText(const char* text)
{
    SetTextStr(text ? QByteArray(text, static_cast<qsizetype>(std::strlen(text))) : QByteArray());
}

void TAnsiStrings::BeginUpdate()
{
    if (m_updateCount == 0)
        SetUpdateState(true);
    ++m_updateCount;
}

void TAnsiStrings::EndUpdate()
{
    if (m_updateCount <= 0)
        return;
    --m_updateCount;
    if (m_updateCount == 0)
        SetUpdateState(false);
}

QByteArray TAnsiStrings::Names(int index) const
{
    const QByteArray s = Get(index);
    const int at = static_cast<int>(s.indexOf(m_nameValueSeparator));
    return at >= 0 ? s.left(at) : QByteArray();
}

QByteArray TAnsiStrings::Values(const QByteArray& name) const
{
    const int index = IndexOfName(name);
    if (index < 0)
        return {};
    const QByteArray s = Get(index);
    return s.mid(s.indexOf(m_nameValueSeparator) + 1);
}

// ---------------------------------------------------------------------------
// TAnsiStringList

TAnsiStringList::~TAnsiStringList()
{
    OnChange = nullptr;
    OnChanging = nullptr;
    Clear();
}

void TAnsiStringList::Assign(const TAnsiStrings& source)
{
    if (&source == this)
        return;
    BeginUpdate();
    try {
        if (const auto* list = dynamic_cast<const TAnsiStringList*>(&source)) {
            // Clear first so the sorted flag is not applied to the old items.
            Clear();
            m_sorted = list->m_sorted;
            m_duplicates = list->m_duplicates;
            m_caseSensitive = list->m_caseSensitive;
        }
        TAnsiStrings::Assign(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TAnsiStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        Error("List index out of bounds (%d)", index);
}

QByteArray TAnsiStringList::Get(int index) const
{
    CheckIndex(index);
    return m_items.at(index).text;
}

QObject* TAnsiStringList::GetObject(int index) const
{
    CheckIndex(index);
    return m_items.at(index).object;
}

void TAnsiStringList::Put(int index, const QByteArray& s)
{
    if (m_sorted)
        Error("Operation not allowed on sorted list", 0);
    CheckIndex(index);
    Changing();
    m_items[index].text = s;
    Changed();
}

void TAnsiStringList::PutObject(int index, QObject* object)
{
    CheckIndex(index);
    Changing();
    m_items[index].object = object;
    Changed();
}

void TAnsiStringList::SetCapacity(int newCapacity)
{
    if (newCapacity < GetCount())
        Error("List capacity out of bounds (%d)", newCapacity);
    m_capacity = newCapacity;
    m_items.reserve(newCapacity);
}

void TAnsiStringList::Grow()
{
    int delta;
    if (m_capacity > 64)
        delta = m_capacity / 4;
    else if (m_capacity > 8)
        delta = 16;
    else
        delta = 4;
    SetCapacity(m_capacity + delta);
}

void TAnsiStringList::SetUpdateState(bool updating)
{
    m_updating = updating;
    if (updating)
        Changing();
    else
        Changed();
}

void TAnsiStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(*this);
}

void TAnsiStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(*this);
}

int TAnsiStringList::CompareStrings(const QByteArray& s1, const QByteArray& s2) const
{
    return localeCompare(s1, s2, m_caseSensitive);
}

int TAnsiStringList::Add(const QByteArray& s)
{
    return AddObject(s, nullptr);
}

int TAnsiStringList::AddObject(const QByteArray& s, QObject* object)
{
    int index;
    if (!m_sorted) {
        index = GetCount();
    } else if (Find(s, index)) {
        switch (m_duplicates) {
        case TAnsiDuplicates::dupIgnore:
            return index;
        case TAnsiDuplicates::dupError:
            Error("Duplicates not allowed", 0);
        case TAnsiDuplicates::dupAccept:
            break;
        }
    }
    InsertItem(index, s, object);
    return index;
}

void TAnsiStringList::Clear()
{
    if (m_items.isEmpty())
        return;
    Changing();
    // The items are gone before their objects are freed, so an object's
    // destructor never sees a half-cleared list.
    QList<Item> removed;
    removed.swap(m_items);
    m_capacity = 0;
    if (m_ownsObjects)
        for (const Item& item : removed)
            delete item.object;
    Changed();
}

void TAnsiStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    QObject* object = m_items.at(index).object;
    m_items.removeAt(index);
    if (m_ownsObjects)
        delete object;
    Changed();
}

void TAnsiStringList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    ExchangeItems(index1, index2);
    Changed();
}

void TAnsiStringList::ExchangeItems(int index1, int index2)
{
    m_items.swapItemsAt(index1, index2);
}

bool TAnsiStringList::Find(const QByteArray& s, int& index) const
{
    bool found = false;
    int low = 0;
    int high = GetCount() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int c = CompareStrings(m_items.at(middle).text, s);
        if (c < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (c == 0) {
                found = true;
                if (m_duplicates != TAnsiDuplicates::dupAccept)
                    low = middle;
            }
        }
    }
    index = low;
    return found;
}

int TAnsiStringList::IndexOf(const QByteArray& s) const
{
    if (!m_sorted)
        return TAnsiStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

void TAnsiStringList::Insert(int index, const QByteArray& s)
{
    InsertObject(index, s, nullptr);
}

void TAnsiStringList::InsertObject(int index, const QByteArray& s, QObject* object)
{
    if (m_sorted)
        Error("Operation not allowed on sorted list", 0);
    if (index < 0 || index > GetCount())
        Error("List index out of bounds (%d)", index);
    InsertItem(index, s, object);
}

void TAnsiStringList::InsertItem(int index, const QByteArray& s, QObject* object)
{
    Changing();
    if (GetCount() >= m_capacity)
        Grow();
    m_items.insert(index, Item{s, object});
    Changed();
}

void TAnsiStringList::SetSorted(bool sorted)
{
    if (m_sorted == sorted)
        return;
    if (sorted)
        Sort();
    m_sorted = sorted;
}

void TAnsiStringList::SetCaseSensitive(bool caseSensitive)
{
    if (m_caseSensitive == caseSensitive)
        return;
    m_caseSensitive = caseSensitive;
    if (m_sorted) {
        // The order depends on the comparison: sort again under the new rule.
        m_sorted = false;
        Sort();
        m_sorted = true;
    }
}

void TAnsiStringList::Sort()
{
    CustomSort([](const TAnsiStringList& list, int index1, int index2) {
        return list.CompareStrings(list.m_items.at(index1).text, list.m_items.at(index2).text);
    });
}

void TAnsiStringList::CustomSort(const TAnsiStringListSortCompare& compare)
{
    if (m_sorted || GetCount() < 2)
        return;
    Changing();
    QuickSort(0, GetCount() - 1, compare);
    Changed();
}

void TAnsiStringList::QuickSort(int left, int right, const TAnsiStringListSortCompare& compare)
{
    // Hoare partition around the middle element; recursion on the left part,
    // a loop on the right one. The pivot index follows its item on exchanges.
    int l = left;
    do {
        int i = l;
        int j = right;
        int pivot = (l + right) / 2;
        do {
            while (compare(*this, i, pivot) < 0)
                ++i;
            while (compare(*this, j, pivot) > 0)
                --j;
            if (i <= j) {
                if (i != j)
                    ExchangeItems(i, j);
                if (pivot == i)
                    pivot = j;
                else if (pivot == j)
                    pivot = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j)
            QuickSort(l, j, compare);
        l = i;
    } while (l < right);
}
