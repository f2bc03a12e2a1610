// What screen readers see of the grid: names, roles, the row text and the
// announcements of a row change; the providers of the factory.
#include <QAccessible>
#include <gtest/gtest.h>

#include "NxAccessibility.h"
#include "NxAccessibilityFactory.h"
#include "QVNextGrid.h"

namespace {

// Records the grid's accessibility events while it lives.
struct EventRecorder
{
    // The observer captures this, so the recorder must not be copied or moved, and its destructor
    // has to take the observer away before the object is gone.
    EventRecorder()
    {
        NxSetEventObserver([this](const QAccessibleEvent& event) {
            events.append({event.type(), event.accessibleInterface()});
        });
    }
    ~EventRecorder() { NxSetEventObserver(nullptr); }
    // Keeps the order of arrival, so comparing with a list also checks the sequence. The pointers
    // are only compared, never followed.
    QList<QAccessible::Event> typesFor(QAccessibleInterface* object) const
    {
        QList<QAccessible::Event> types;
        for (const auto& [type, subject] : events)
            if (subject == object)
                types << type;
        return types;
    }
    QList<std::pair<QAccessible::Event, QAccessibleInterface*>> events;
};

// The to-do grid's columns, in their order.
void addTodoColumns(TQVNextGrid& grid)
{
    // The expected row texts below depend on this set of columns: three without text of their own,
    // then subject, priority and due date.
    grid.SetOptions(goGrid | goHeader | goSelectFullRow | goMultiSelect);
    grid.AddColumn(nckCheckBox, "colDone", "Done", 20);
    grid.AddColumn(nckImage, "colTodoMemo", "Note", 22);
    TNxColumn* priority = grid.AddColumn(nckList, "colTodoPriorityImage", "Priority image", 22);
    priority->SetItems({"Urgent", "High", "Normal", "Low"});
    grid.AddColumn(nckText, "colTodoSubject", "Subject", 200);
    grid.AddColumn(nckText, "colTodoPriority", "Priority", 60);
    grid.AddColumn(nckDate, "colTodoDueDate", "Due date", 80);
}

} // namespace

// One grid is changed step by step, and later expectations rest on the state left by earlier ones,
// so the order of the blocks matters.
TEST(NextGridAccessibility, TheGridIsAnOutlineWhoseItemReadsTheSelectedRow)
{
    TQVNextGrid grid;
    grid.setObjectName("NextGridTodo1");
    addTodoColumns(grid);
    QAccessibleInterface* object = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(object, nullptr);
    // The query and the grid must hand out the same object, not two for one widget.
    EXPECT_EQ(object, grid.GridAccessible());
    EXPECT_EQ(object->role(), QAccessible::Tree);
    EXPECT_EQ(object->text(QAccessible::Name), "NextGridTodo1"); // no AccessibleName yet
    grid.SetAccessibleName("TODO");
    EXPECT_EQ(object->text(QAccessible::Name), "TODO");
    grid.setToolTip("To-do|All entries of the to-do list");
    // The description is the part of the tool tip after the bar; the short title before it is left
    // out.
    EXPECT_EQ(object->text(QAccessible::Description), "All entries of the to-do list");

    // The item exists even though the grid has no rows yet.
    ASSERT_EQ(object->childCount(), 1);
    QAccessibleInterface* item = object->child(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item, grid.ItemAccessible());
    EXPECT_EQ(item->role(), QAccessible::TreeItem);
    EXPECT_EQ(item->parent(), object);
    EXPECT_EQ(object->indexOfChild(item), 0);
    EXPECT_EQ(item->childCount(), 0);

    // The grid's name goes in front with a colon. Once that name is empty, the colon goes too.
    EXPECT_EQ(item->text(QAccessible::Name), "TODO:empty list");
    grid.SetAccessibleName(QString());
    EXPECT_EQ(item->text(QAccessible::Name), "empty list");
    EXPECT_EQ(object->focusChild(), nullptr);

    const int row = grid.AddRow();
    // The check box, image and priority image cells get values as well, yet the expected text
    // leaves them out. The due date is still empty and is left out too.
    grid.Cell("colDone", row).SetAsBoolean(true);
    grid.Cell("colTodoMemo", row).SetAsInteger(107);
    grid.Cell("colTodoPriorityImage", row).SetAsInteger(1);
    grid.Cell("colTodoSubject", row).SetAsString("Buy milk");
    grid.Cell("colTodoPriority", row).SetAsString("High");
    grid.SetSelectedRow(row);
    EXPECT_EQ(item->text(QAccessible::Name), "Subject: Buy milk; Priority: High");
    EXPECT_EQ(item->text(QAccessible::Description), item->text(QAccessible::Name));
    EXPECT_EQ(object->focusChild(), item);

    // The row text follows the positions on screen, not the order in which the columns were added.
    grid.ColumnByName("colTodoPriority")->SetPosition(0);
    EXPECT_EQ(item->text(QAccessible::Name), "Priority: High; Subject: Buy milk");
    grid.ColumnByName("colTodoDueDate")->SetPosition(0);
    grid.Cell("colTodoDueDate", row).SetAsDateTime(qvdt::Encode(2030, 1, 2));
    // Only the start is compared, so the test does not depend on how the date is written.
    EXPECT_TRUE(item->text(QAccessible::Name).startsWith("Due date: ")) << item->text(QAccessible::Name).toStdString();
    // Hidden columns drop out of the text although their cells keep their values, which leaves the
    // subject alone.
    grid.ColumnByName("colTodoDueDate")->SetVisible(false);
    grid.ColumnByName("colTodoPriority")->SetVisible(false);
    EXPECT_EQ(item->text(QAccessible::Name), "Subject: Buy milk");

    EXPECT_TRUE(object->state().invisible);
    grid.show();
    // Disabling the grid must reach the item too, while the grid stays marked as focusable.
    grid.setEnabled(false);
    EXPECT_FALSE(object->state().invisible);
    EXPECT_TRUE(object->state().disabled);
    EXPECT_TRUE(item->state().disabled);
    EXPECT_TRUE(object->state().focusable);
}

TEST(NextGridAccessibility, ARowChangeIsAnnouncedOnceAReaderHasAsked)
{
    // Made before the grid and so destroyed after it: the observer is in place for the grid's
    // whole life.
    EventRecorder recorder;
    TQVNextGrid grid;
    addTodoColumns(grid);
    for (const char* subject : {"one", "two"})
        grid.Cell("colTodoSubject", grid.AddRow()).SetAsString(subject);

    // Until someone asks for the accessible object, a row change creates none and sends nothing.
    grid.SetSelectedRow(0);
    EXPECT_EQ(grid.ItemAccessible(), nullptr);
    EXPECT_TRUE(recorder.events.isEmpty());

    // This query stands for the screen reader's first question. It creates the item too, which the
    // next row change can then report on.
    QAccessibleInterface* object = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(object, nullptr);
    QAccessibleInterface* item = grid.ItemAccessible();
    ASSERT_NE(item, nullptr);
    grid.SetSelectedRow(1);
    // One row change gives exactly these six events in this order; a repeated or missing one fails
    // the comparison.
    EXPECT_EQ(recorder.typesFor(item),
              QList<QAccessible::Event>({QAccessible::LocationChanged, QAccessible::NameChanged,
                                         QAccessible::ValueChanged, QAccessible::StateChanged,
                                         QAccessible::Selection, QAccessible::Focus}));
    EXPECT_EQ(item->text(QAccessible::Name), "Subject: two");

}

TEST(NextGridAccessibility, ObjectsAreFreedWithTheirGrid)
{
    // Ids are kept instead of pointers: after the grid's end a pointer would dangle, while looking
    // up an id that is no longer registered gives null.
    QAccessible::Id itemId = 0;
    QAccessible::Id gridId = 0;
    {
        TQVNextGrid grid;
        addTodoColumns(grid);
        gridId = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(&grid));
        itemId = QAccessible::uniqueId(grid.ItemAccessible());
        // Shows that the id was registered at first, so the null after the block really comes from
        // the grid's end.
        EXPECT_NE(QAccessible::accessibleInterface(itemId), nullptr);
    }
    EXPECT_EQ(QAccessible::accessibleInterface(gridId), nullptr);
    EXPECT_EQ(QAccessible::accessibleInterface(itemId), nullptr);
}

namespace {

// Gives the same text for each kind asked, so a test can tell this row object from the standard
// one by its name.
class NamedItem : public TNextGridItemAccessibility
{
public:
    using TNextGridItemAccessibility::TNextGridItemAccessibility;
    QString text(QAccessible::Text) const override { return QStringLiteral("custom row"); }
};

class NamedItemProvider : public INxAccessibleProvider
{
public:
    // Counts each request, also one without a grid, for which it makes no object.
    QAccessibleInterface* CreateAccessible(TQVNextGrid* Grid) override
    {
        ++calls;
        return Grid ? new NamedItem(Grid) : nullptr;
    }
    int calls = 0;
};

} // namespace

TEST(NextGridAccessibility, TheLastProviderAnswersFirstForTheRowObject)
{
    TQVNextGrid first; // registers the standard providers
    TNxAccessibilityFactory* factory = GetNxAccessibilityFactory();
    const int standard = factory->ProviderCount();
    EXPECT_EQ(standard, 3);
    auto custom = std::make_shared<NamedItemProvider>();
    // The same provider is added twice but must count once. It is taken out again at the end,
    // because the factory outlives this test and rows of later grids would otherwise read "custom
    // row".
    factory->AddProvider(custom);
    factory->AddProvider(custom);
    EXPECT_EQ(factory->ProviderCount(), standard + 1);
    {
        TQVNextGrid grid;
        QAccessibleInterface* object = QAccessible::queryAccessibleInterface(&grid);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->role(), QAccessible::Tree); // provider 0 still makes the grid object
        // Asking for the child makes the row object, and the provider added last is asked before
        // the standard ones.
        EXPECT_EQ(object->child(0)->text(QAccessible::Name), "custom row");
        EXPECT_EQ(custom->calls, 1);
        // Once the row object exists, the factory hands out that one.
        QAccessibleInterface* result = nullptr;
        factory->CreateAccessible(&grid, result);
        EXPECT_EQ(result, grid.ItemAccessible());
        EXPECT_EQ(custom->calls, 1);
    }
    factory->RemoveProvider(custom);
    EXPECT_EQ(factory->ProviderCount(), standard);

    // A marker value that is never followed: finding it again proves that a call without a grid
    // leaves the result alone, where null could also have been written.
    QAccessibleInterface* untouched = reinterpret_cast<QAccessibleInterface*>(0x1);
    factory->CreateAccessible(nullptr, untouched);
    EXPECT_EQ(untouched, reinterpret_cast<QAccessibleInterface*>(0x1));
}
