// The 8-bit string lists: line splitting, comparison, sorted lists, owned
// objects and the stream writer.
#include <QBuffer>
#include <QObject>
#include <gtest/gtest.h>

#include "QVAnsiClasses.h"

namespace {

QList<QByteArray> items(const TAnsiStrings& list)
{
    QList<QByteArray> result;
    for (int i = 0; i < list.Count(); ++i)
        result.append(list.Get(i));
    return result;
}

} // namespace

TEST(AnsiStringList, SplitsTextAtEveryKindOfLineBreak)
{
    struct Case {
        QByteArray text;
        QList<QByteArray> expected;
    };
    // Only CR LF counts as one break: in "a\n\rb" the LF ends "a" and the CR ends an empty item. A
    // break at the end adds no empty item, a NUL byte ends the text, and bytes above 127 stay as
    // they are. The length 3 is needed to get the NUL into the array.
    const Case cases[] = {
        {QByteArray("a\r\nb\r\n"), {"a", "b"}},
        {QByteArray("a\n\rb"), {"a", "", "b"}},
        {QByteArray("a\rb\nc"), {"a", "b", "c"}},
        {QByteArray("a\r\n\r\nb"), {"a", "", "b"}},
        {QByteArray("x\0y", 3), {"x"}},
        {QByteArray("last"), {"last"}},
        {QByteArray(), {}},
        {QByteArray("\xE4\xC3\xA4"), {"\xE4\xC3\xA4"}},
    };
    for (const Case& c : cases) {
        TAnsiStringList list;
        list.SetTextStr(c.text);
        // Shown as hex because the texts hold line breaks and a NUL that would not be readable in
        // the failure message.
        EXPECT_EQ(items(list), c.expected) << c.text.toHex().constData();
    }
}

TEST(AnsiStringList, TextEndsEveryItemWithTheLineBreak)
{
    TAnsiStringList list;
    EXPECT_EQ(list.GetTextStr(), QByteArray());
    list.Add("a");
    list.Add("");
    EXPECT_EQ(list.GetTextStr(), QByteArray("a\r\n\r\n"));

    // The input has no break after "three" but the output has one, so reading and writing back a
    // text without a final break makes it longer.
    list.SetLineBreak("||");
    list.SetTextStr("one||two||three");
    EXPECT_EQ(items(list), (QList<QByteArray>{"one", "two", "three"}));
    EXPECT_EQ(list.GetTextStr(), QByteArray("one||two||three||"));
    // A custom break does not split at CR or LF.
    list.SetTextStr("a\r\nb");
    EXPECT_EQ(list.Count(), 1);

    list.SetText("z\r\nq");
    // GetText appends a NUL to the text. The custom break is still set, so "z\r\nq" is one item of
    // 4 bytes, plus 2 for "||" and 1 for the NUL.
    EXPECT_EQ(list.GetText(), QByteArray("z\r\nq||", 6).append('\0'));
}

TEST(AnsiStringList, IndexOfIgnoresCaseUnlessCaseSensitive)
{
    TAnsiStringList list;
    list.Add("alpha");
    list.Add("word");
    EXPECT_EQ(list.IndexOf("WORD"), 1);
    EXPECT_EQ(list.IndexOf("missing"), -1);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("WORD"), -1);
    EXPECT_EQ(list.IndexOf("word"), 1);

    list.Add("Key=Value");
    EXPECT_EQ(list.IndexOfName("Key"), 2);
    EXPECT_EQ(list.Values("Key"), QByteArray("Value"));
    // An item without "=" has no name, so it is not found by its whole text.
    EXPECT_EQ(list.IndexOfName("alpha"), -1);
}

TEST(AnsiStringList, SortedListKeepsOrderAndHandlesDuplicates)
{
    TAnsiStringList list;
    list.SetSorted(true);
    for (const char* s : {"pear", "apple", "fig", "Apple"})
        list.Add(s);
    // Duplicates are ignored by default, compared without case.
    EXPECT_EQ(items(list), (QList<QByteArray>{"apple", "fig", "pear"}));
    // An ignored duplicate is not an error: Add returns the index of the item already there, here
    // "fig" at 1.
    EXPECT_EQ(list.Add("FIG"), 1);

    int index = -1;
    EXPECT_TRUE(list.Find("pear", index));
    EXPECT_EQ(index, 2);
    // On a miss the index is the place where the item would go: "banana" belongs between "apple"
    // at 0 and "fig" at 1.
    EXPECT_FALSE(list.Find("banana", index));
    EXPECT_EQ(index, 1);

    // A position or item chosen by the caller could break the order that Find relies on, so a
    // sorted list refuses both calls.
    EXPECT_THROW(list.Insert(0, "x"), EAnsiStringListError);
    EXPECT_THROW(list.Put(0, "x"), EAnsiStringListError);

    list.SetDuplicates(TAnsiDuplicates::dupError);
    try {
        list.Add("apple");
        FAIL() << "duplicate accepted";
    } catch (const EAnsiStringListError& e) {
        EXPECT_STREQ(e.what(), "Duplicates not allowed");
    }

    list.SetDuplicates(TAnsiDuplicates::dupAccept);
    list.Add("fig");
    list.Add("fig");
    EXPECT_TRUE(list.Find("fig", index));
    EXPECT_EQ(index, 1); // the first of the equal items
    // The three items plus two more "fig" give apple, fig, fig, fig, pear.
    EXPECT_EQ(list.Count(), 5);
}

TEST(AnsiStringList, IndexErrorsNameTheIndex)
{
    TAnsiStringList list;
    list.Add("a");
    try {
        list.Get(5);
        FAIL() << "no error";
    } catch (const EAnsiStringListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (5)");
    }
    EXPECT_THROW(list.Delete(-1), EAnsiStringListError);
    // An index equal to the count appends. The list then holds 2 items, so index 3 is beyond the
    // end, and a capacity of 1 below would be smaller than the count.
    EXPECT_NO_THROW(list.Insert(1, "end"));
    EXPECT_THROW(list.Insert(3, "x"), EAnsiStringListError);
    try {
        list.SetCapacity(1);
        FAIL() << "no error";
    } catch (const EAnsiStringListError& e) {
        EXPECT_STREQ(e.what(), "List capacity out of bounds (1)");
    }
}

TEST(AnsiStringList, CapacityGrowsInSteps)
{
    TAnsiStringList list;
    QList<int> capacities;
    for (int i = 0; i < 100; ++i) {
        list.Add("x");
        if (capacities.isEmpty() || capacities.last() != list.GetCapacity())
            capacities.append(list.GetCapacity());
    }
    // Steps of 4 up to 12, then of 16 up to 76, then a quarter of the capacity rounded down: 76 +
    // 19 = 95 and 95 + 23 = 118, enough for 100 items.
    EXPECT_EQ(capacities, (QList<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
}

TEST(AnsiStringList, SortAndCustomSort)
{
    TAnsiStringList list;
    for (const char* s : {"delta", "Bravo", "alpha", "charlie", "echo", "alpha"})
        list.Add(s);
    // Case is ignored here; by byte values "Bravo" would come before "alpha".
    list.Sort();
    EXPECT_EQ(items(list), (QList<QByteArray>{"alpha", "alpha", "Bravo", "charlie", "delta", "echo"}));

    // The callback gets two indexes, not items, and orders by length. Only lengths are checked
    // afterwards, so the order of equally long items is left open.
    list.CustomSort([](const TAnsiStringList& l, int a, int b) {
        return l.Get(b).size() == l.Get(a).size() ? 0 : (l.Get(a).size() < l.Get(b).size() ? -1 : 1);
    });
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LE(list.Get(i - 1).size(), list.Get(i).size());
}

namespace {
class Tracked : public QObject
{
public:
    Tracked(TAnsiStringList& list, QList<int>& counts) : m_list(list), m_counts(counts) {}
    // Records how many items the list holds at the moment the object is freed, which shows whether
    // the item was removed before its object. The list and the counts must still be alive then.
    ~Tracked() override { m_counts.append(m_list.Count()); }

private:
    TAnsiStringList& m_list;
    QList<int>& m_counts;
};
} // namespace

TEST(AnsiStringList, OwnedObjectsAreFreedOnceAfterTheItemsAreGone)
{
    // Declared outside the block because the last destructor appends to it while the list itself
    // is being destroyed.
    QList<int> countsSeenByDestructors;
    {
        TAnsiStringList list(true);
        list.AddObject("a", new Tracked(list, countsSeenByDestructors));
        list.AddObject("b", new Tracked(list, countsSeenByDestructors));
        list.AddObject("c", new Tracked(list, countsSeenByDestructors));
        list.Delete(2);
        // Of three items two are left when the object is freed. Clear below removes both remaining
        // items before freeing either object, hence 0 twice.
        EXPECT_EQ(countsSeenByDestructors, QList<int>{2});
        list.Clear();
        EXPECT_EQ(countsSeenByDestructors, (QList<int>{2, 0, 0}));
        list.AddObject("d", new Tracked(list, countsSeenByDestructors));
    }
    EXPECT_EQ(countsSeenByDestructors.size(), 4);

    // Without ownership the objects stay.
    QObject kept;
    {
        TAnsiStringList list;
        // This object lives on the stack, so a list that deleted it would corrupt the program.
        list.AddObject("k", &kept);
        EXPECT_EQ(list.IndexOfObject(&kept), 0);
    }
}

TEST(AnsiStringList, ChangeEventsFireOncePerUpdate)
{
    TAnsiStringList list;
    int changing = 0;
    int changed = 0;
    list.OnChanging = [&](TAnsiStringList&) { ++changing; };
    list.OnChange = [&](TAnsiStringList&) { ++changed; };
    list.Add("a");
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
    // Replacing the whole text counts as one update, however many lines it adds.
    list.SetTextStr("x\r\ny\r\nz");
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);
    list.BeginUpdate();
    list.Add("1");
    list.BeginUpdate();
    list.Add("2");
    // Only the inner level is closed, so the event is held back until the outer EndUpdate, which
    // fires once for both additions.
    list.EndUpdate();
    EXPECT_EQ(changed, 2);
    list.EndUpdate();
    EXPECT_EQ(changed, 3);
}

TEST(AnsiStringList, AssignCopiesSettingsItemsAndSortRules)
{
    TAnsiStringList source;
    source.SetLineBreak("\n");
    source.SetCaseSensitive(true);
    source.SetSorted(true);
    source.SetDuplicates(TAnsiDuplicates::dupAccept);
    source.Add("b");
    source.Add("a");

    TAnsiStringList copy;
    copy.Add("old");
    copy.Assign(source);
    // The old item is replaced, not merged, and the items arrive in the sorted order of the
    // source.
    EXPECT_EQ(items(copy), (QList<QByteArray>{"a", "b"}));
    EXPECT_TRUE(copy.Sorted());
    EXPECT_TRUE(copy.CaseSensitive());
    EXPECT_EQ(copy.Duplicates(), TAnsiDuplicates::dupAccept);
    EXPECT_EQ(copy.GetTextStr(), QByteArray("a\nb\n"));
}

TEST(AnsiStringList, StreamsKeepBytesOrConvertWithPreamble)
{
    TAnsiStringList list;
    QBuffer input;
    input.setData(QByteArray("caf\xE9\r\n\xC3\xA4"));
    input.open(QIODevice::ReadOnly);
    ASSERT_TRUE(list.LoadFromStream(input, TAnsiEncoding::Utf8)); // the loader never decodes
    EXPECT_EQ(list.Get(0), QByteArray("caf\xE9"));
    EXPECT_EQ(list.Get(1), QByteArray("\xC3\xA4"));

    list.SetTextStr("caf\xE9");
    // The literals are split after the preamble because "c" and "a" are hex digits and would be
    // read as part of the escape before them. The UTF-16 cases need the length for their NUL
    // bytes: 2 for the preamble plus 6 characters of 2 bytes make 14.
    const struct {
        TAnsiEncoding encoding;
        QByteArray bytes;
    } cases[] = {
        {TAnsiEncoding::Ansi, QByteArray("caf\xE9\r\n")},
        {TAnsiEncoding::Utf8, QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9\r\n")},
        {TAnsiEncoding::Utf16LE, QByteArray("\xFF\xFE" "c\0a\0f\0\xE9\0\r\0\n\0", 14)},
        {TAnsiEncoding::Utf16BE, QByteArray("\xFE\xFF" "\0c\0a\0f\0\xE9\0\r\0\n", 14)},
    };
    for (const auto& c : cases) {
        QBuffer output;
        output.open(QIODevice::WriteOnly);
        ASSERT_TRUE(list.SaveToStream(output, c.encoding));
        EXPECT_EQ(output.data(), c.bytes) << int(c.encoding);
    }
    QBuffer raw;
    raw.open(QIODevice::WriteOnly);
    // Without an encoding the stored bytes are written unchanged and with no preamble.
    list.SaveToStream(raw);
    EXPECT_EQ(raw.data(), QByteArray("caf\xE9\r\n"));
}
