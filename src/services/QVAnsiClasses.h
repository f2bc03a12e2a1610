#pragma once
// String lists whose items are 8-bit strings: bytes in the ANSI code page or
// UTF-8, stored exactly as given and never converted. They are the line store
// of the ini-file classes, which keep files as bytes so that UTF-8 and ANSI
// values can live side by side.
//
// Indexes are 0-based. Errors (index out of range, a forbidden operation on a
// sorted list, a refused duplicate) throw EAnsiStringListError.
#include <QByteArray>
#include <QList>

#include <functional>
#include <stdexcept>

class QIODevice;
class QObject;

class EAnsiStringListError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The encodings the stream writer can convert to. Ansi is Windows-1252.
enum class TAnsiEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

enum class TAnsiDuplicates { dupIgnore, dupAccept, dupError };

// The abstract list. The generic operations are built on Get, Put, GetCount,
// Insert and Delete of the concrete class.
class TAnsiStrings
{
public:
    TAnsiStrings() = default;
    TAnsiStrings(const TAnsiStrings&) = delete;
    TAnsiStrings& operator=(const TAnsiStrings&) = delete;
    virtual ~TAnsiStrings() = default;

    // Settings that shape the text forms of the list.
    char Delimiter() const { return m_delimiter; }
    void SetDelimiter(char c);
    char QuoteChar() const { return m_quoteChar; }
    void SetQuoteChar(char c);
    char NameValueSeparator() const { return m_nameValueSeparator; }
    void SetNameValueSeparator(char c);
    bool StrictDelimiter() const { return m_strictDelimiter; }
    void SetStrictDelimiter(bool strict);
    QByteArray LineBreak() const { return m_lineBreak; }
    void SetLineBreak(const QByteArray& lineBreak);
    int UpdateCount() const { return m_updateCount; }

    // Copies the settings and all items of another list inside one update.
    virtual void Assign(const TAnsiStrings& source);

    virtual QByteArray Get(int index) const = 0;
    virtual int GetCapacity() const { return GetCount(); }
    virtual int GetCount() const = 0;
    virtual QObject* GetObject(int index) const;
    virtual QByteArray GetTextStr() const;
    virtual void Put(int index, const QByteArray& s);
    virtual void PutObject(int index, QObject* object);
    virtual void SetCapacity(int newCapacity);
    virtual void SetTextStr(const QByteArray& text);
    virtual void SetUpdateState(bool updating);
    // -1, 0 or 1 by the user's locale; case-sensitive in this base class.
    virtual int CompareStrings(const QByteArray& s1, const QByteArray& s2) const;
    virtual int Add(const QByteArray& s);
    virtual int AddObject(const QByteArray& s, QObject* object);
    virtual void AddStrings(const TAnsiStrings& strings);
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual void Exchange(int index1, int index2);
    // The text as a zero-terminated copy (the terminator is part of the array).
    virtual QByteArray GetText() const;
    virtual int IndexOf(const QByteArray& s) const;
    virtual int IndexOfName(const QByteArray& name) const;
    virtual int IndexOfObject(const QObject* object) const;
    virtual void Insert(int index, const QByteArray& s) = 0;
    virtual void InsertObject(int index, const QByteArray& s, QObject* object);
    // The file's bytes go through SetTextStr unchanged; the encoding of the
    // second form is ignored, as the loader never decodes. False when the file
    // cannot be read.
    virtual bool LoadFromFile(const QString& fileName);
    virtual bool LoadFromFile(const QString& fileName, TAnsiEncoding encoding);
    virtual bool LoadFromStream(QIODevice& stream);
    virtual bool LoadFromStream(QIODevice& stream, TAnsiEncoding encoding);
    virtual void Move(int curIndex, int newIndex);
    // The file is written whole through the safe writer. False on failure.
    virtual bool SaveToFile(const QString& fileName) const;
    virtual bool SaveToFile(const QString& fileName, TAnsiEncoding encoding) const;
    // Without an encoding the text bytes are written as they are; with one,
    // the items are read in the ANSI code page, converted and written after
    // the encoding's byte-order mark (none for Ansi).
    virtual bool SaveToStream(QIODevice& stream) const;
    virtual bool SaveToStream(QIODevice& stream, TAnsiEncoding encoding) const;
    // Sets the text from a zero-terminated string (it ends at the first 0).
    virtual void SetText(const char* text);

    void BeginUpdate();
    void EndUpdate();

    // Name and value of "name=value" items.
    QByteArray Names(int index) const;
    QByteArray Values(const QByteArray& name) const;

    int Count() const { return GetCount(); }
    QByteArray operator[](int index) const { return Get(index); }

    // The bytes a text in the given encoding would be written as.
    static QByteArray EncodeText(const QByteArray& ansiText, TAnsiEncoding encoding, bool withPreamble);

protected:
    [[noreturn]] static void Error(const char* format, int value);

private:
    enum DefinedFlag { DefinedDelimiter = 1, DefinedQuoteChar = 2, DefinedNameValueSeparator = 4,
                       DefinedLineBreak = 8, DefinedStrictDelimiter = 16 };
    int m_defined = 0;
    char m_delimiter = ',';
    char m_quoteChar = '"';
    char m_nameValueSeparator = '=';
    bool m_strictDelimiter = false;
    QByteArray m_lineBreak = QByteArrayLiteral("\r\n");
    int m_updateCount = 0;
};

class TAnsiStringList;
using TAnsiStringListSortCompare = std::function<int(const TAnsiStringList& list, int index1, int index2)>;

// The array-backed list with sorting and search.
class TAnsiStringList : public TAnsiStrings
{
public:
    TAnsiStringList() = default;
    explicit TAnsiStringList(bool ownsObjects) : m_ownsObjects(ownsObjects) {}
    ~TAnsiStringList() override;

    void Assign(const TAnsiStrings& source) override;

    QByteArray Get(int index) const override;
    // The text of an item without copying it, for scans over many items;
    // the index must lie within 0..Count-1.
    const QByteArray& At(int index) const { return m_items.at(index).text; }
    int GetCapacity() const override { return m_capacity; }
    int GetCount() const override { return static_cast<int>(m_items.size()); }
    QObject* GetObject(int index) const override;
    void Put(int index, const QByteArray& s) override;
    void PutObject(int index, QObject* object) override;
    void SetCapacity(int newCapacity) override;
    void SetUpdateState(bool updating) override;
    // Ignores case unless CaseSensitive is set.
    int CompareStrings(const QByteArray& s1, const QByteArray& s2) const override;
    int Add(const QByteArray& s) override;
    int AddObject(const QByteArray& s, QObject* object) override;
    void Clear() override;
    void Delete(int index) override;
    void Exchange(int index1, int index2) override;
    int IndexOf(const QByteArray& s) const override;
    void Insert(int index, const QByteArray& s) override;
    void InsertObject(int index, const QByteArray& s, QObject* object) override;

    // Binary search of a sorted list: true when found; index is where the
    // string is, or would be inserted.
    virtual bool Find(const QByteArray& s, int& index) const;
    virtual void Sort();
    virtual void CustomSort(const TAnsiStringListSortCompare& compare);

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    TAnsiDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TAnsiDuplicates duplicates) { m_duplicates = duplicates; }
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool caseSensitive);
    bool OwnsObjects() const { return m_ownsObjects; }
    void SetOwnsObjects(bool owns) { m_ownsObjects = owns; }

    std::function<void(TAnsiStringList&)> OnChange;
    std::function<void(TAnsiStringList&)> OnChanging;

protected:
    virtual void Changed();
    virtual void Changing();
    virtual void InsertItem(int index, const QByteArray& s, QObject* object);

private:
    struct Item {
        QByteArray text;
        QObject* object = nullptr;
    };
    void Grow();
    void ExchangeItems(int index1, int index2);
    void QuickSort(int left, int right, const TAnsiStringListSortCompare& compare);
    void CheckIndex(int index) const;

    QList<Item> m_items;
    int m_capacity = 0;
    bool m_sorted = false;
    TAnsiDuplicates m_duplicates = TAnsiDuplicates::dupIgnore;
    bool m_caseSensitive = false;
    bool m_ownsObjects = false;
    bool m_updating = false;
};
