/*
 * Shows a grid to screen readers as a grid object with one row object below it, and announces row
 * changes. InitNxAccessibility fills the shared factory with providers and installs a hook in Qt.
 * When Qt asks for a grid's interface, the hook makes the grid object, then the row object, and
 * stores both pointers in the grid. NxNotifySelectionChange finds the row object through that
 * pointer, so it stays silent until then. The objects keep no copy of the grid's data: they
 * compute text and state from the grid at each query.
 */
#include "NxAccessibility.h"

#include <QWindow>

#include "QVNextGrid.h"

namespace {

// Holds the very instances that were registered, because the factory finds a provider to remove by
// comparing pointers.
struct StandardProviders
{
    TNxAccessibleProviderRef grid;
    TNxAccessibleProviderRef item;
    TNxAccessibleProviderRef multiColumnItem;
    bool registered = false;
};

// Created at the first call, so it does not depend on the initialization order of other static
// objects.
StandardProviders& standardProviders()
{
    static StandardProviders providers;
    return providers;
}

// Qt asks this for every object class up the hierarchy; the grids get the
// factory's objects. The grid object comes first, then the row object is
// made and registered, so it exists before the first selection event.
QAccessibleInterface* gridAccessibleFactory(const QString& key, QObject* object)
{
    // An exact match is enough for derived grids too, since Qt also asks with the names of their
    // base classes.
    if (key != QLatin1String("TQVNextGrid"))
        return nullptr;
    // A grid that already has its grid object must stop here: the factory would answer with a row
    // object, which Qt would then take for the grid itself.
    auto* grid = qobject_cast<TQVNextGrid*>(object);
    if (!grid || grid->GridAccessible())
        return nullptr;
    TNxAccessibilityFactory* factory = GetNxAccessibilityFactory();
    QAccessibleInterface* gridObject = nullptr;
    factory->CreateAccessible(grid, gridObject);
    if (!gridObject)
        return nullptr;
    // This must come before the second CreateAccessible call. The factory decides by this pointer:
    // while it is null it makes a grid object, once it is set it goes on to the row providers.
    grid->SetGridAccessible(gridObject);
    if (!grid->ItemAccessible()) {
        QAccessibleInterface* item = nullptr;
        factory->CreateAccessible(grid, item);
        if (item && item != gridObject) {
            // The row object has no object of its own that Qt could watch;
            // it goes when its grid goes.
            const QAccessible::Id id = QAccessible::registerAccessibleInterface(item);
            grid->SetItemAccessible(item);
            // The id is looked up again when the grid goes, because Qt may have dropped the row
            // object by then. Comparing with item makes sure that the id still stands for this
            // object before it is deleted.
            QObject::connect(grid, &QObject::destroyed, [id, item] {
                if (QAccessible::accessibleInterface(id) == item)
                    QAccessible::deleteAccessibleInterface(id);
            });
        }
    }
    return gridObject;
}

// Empty until NxSetEventObserver fills it, so it has to be tested before each call.
TNxEventObserver& eventObserver()
{
    static TNxEventObserver observer;
    return observer;
}

// The part of a hint after "|", or all of it.
QString longHint(const QString& hint)
{
    // The first bar counts: "Save|Saves the note" gives "Saves the note", and "a|b|c" gives "b|c".
    const int bar = int(hint.indexOf(QLatin1Char('|')));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

// Used for the grid object and the row object alike, so the row counts as focused, disabled or
// invisible exactly when its grid does.
QAccessible::State gridState(const TQVNextGrid* grid)
{
    QAccessible::State state;
    state.focusable = true;
    state.hotTracked = true;
    state.focused = grid->hasFocus();
    state.invisible = !grid->isVisible();
    state.disabled = !grid->isEnabled();
    return state;
}

} // namespace

// The order of the AddProvider calls is part of the design: the factory takes the first provider
// for grid objects and asks the others from the last backwards for row objects.
void InitNxAccessibility()
{
    StandardProviders& providers = standardProviders();
    if (providers.registered)
        return;
    providers.registered = true;
    providers.grid = std::make_shared<TNextGridDefaultAccessibleProvider>();
    providers.item = std::make_shared<TNextGridDefaultAccessibleItemProvider>();
    providers.multiColumnItem = std::make_shared<TNextGridMultiColumnAccessibleItemProvider>();
    TNxAccessibilityFactory* factory = GetNxAccessibilityFactory();
    factory->AddProvider(providers.grid);
    factory->AddProvider(providers.item);
    factory->AddProvider(providers.multiColumnItem);
    QAccessible::installFactory(gridAccessibleFactory);
}

void DoneNxAccessibility()
{
    StandardProviders& providers = standardProviders();
    if (!providers.registered)
        return;
    providers.registered = false;
    // The hook goes before the providers, so Qt cannot enter it with a factory that is partly
    // emptied. Objects already made are not touched here.
    QAccessible::removeFactory(gridAccessibleFactory);
    TNxAccessibilityFactory* factory = GetNxAccessibilityFactory();
    factory->RemoveProvider(providers.multiColumnItem);
    factory->RemoveProvider(providers.item);
    factory->RemoveProvider(providers.grid);
    // Drops the references held here and leaves the struct as at the start, so a later
    // InitNxAccessibility registers new providers.
    providers = StandardProviders();
}

void NxSetEventObserver(TNxEventObserver observer)
{
    eventObserver() = std::move(observer);
}

void NxNotifySelectionChange(TQVNextGrid* grid)
{
    QAccessibleInterface* item = grid ? grid->ItemAccessible() : nullptr;
    if (!item)
        return;
    // The observer runs first and synchronously. The events live on the stack of this function, so
    // an observer must not keep a reference to one.
    auto send = [](QAccessibleEvent& event) {
        if (eventObserver())
            eventObserver()(event);
        QAccessible::updateAccessibility(&event);
    };
    QAccessibleEvent location(item, QAccessible::LocationChanged);
    send(location);
    QAccessibleEvent name(item, QAccessible::NameChanged);
    send(name);
    // The event carries no value; the row's text is to be had from the row object itself.
    QAccessibleValueChangeEvent value(item, QVariant());
    send(value);
    // These flags name the states that changed, not their new values.
    QAccessible::State changed;
    changed.selected = true;
    changed.focused = true;
    QAccessibleStateChangeEvent state(item, changed);
    send(state);
    QAccessibleEvent selection(item, QAccessible::Selection);
    send(selection);
    QAccessibleEvent focus(item, QAccessible::Focus);
    send(focus);
}

QString NxGridAccessibleName(const TQVNextGrid* grid)
{
    if (!grid)
        return QString();
    if (!grid->AccessibleName().isEmpty())
        return grid->AccessibleName();
    if (!grid->objectName().isEmpty())
        return grid->objectName();
    const QString className = QString::fromLatin1(grid->metaObject()->className());
    return className.isEmpty() ? QStringLiteral("List") : className;
}

// The outer loop walks the display positions and the inner one looks for the visible column at
// that position, since column indexes need not follow the display order. With Priority at index 0,
// position 1 and Subject at index 1, position 0, Subject is read first.
QString NxGridRowText(const TQVNextGrid* grid)
{
    if (!grid)
        return QString();
    const int row = grid->GetValidSelectedRow();
    // With the accessible name "Tasks" this gives "Tasks:empty list", without a name just "empty
    // list". The object name and class name are not used as a substitute here.
    if (row < 0) {
        const QString name = grid->AccessibleName();
        return (name.isEmpty() ? QString() : name + QStringLiteral(":")) + QStringLiteral("empty list");
    }
    QString text;
    for (int position = 0; position < grid->ColumnCount(); ++position) {
        for (int index = 0; index < grid->ColumnCount(); ++index) {
            const TNxColumn* column = grid->Column(index);
            if (!column->Visible() || column->Position() != position)
                continue;
            QString cell;
            // Image, check box and list columns leave cell empty and so add nothing to the text.
            switch (column->Kind()) {
            case nckImage:
            case nckCheckBox:
            case nckList:
                break;
            case nckDate:
                // A date value of 0 counts as no date, so the column is skipped whatever text the
                // cell would show.
                if (grid->CellValue(index, row).toDouble() != 0)
                    cell = grid->CellText(index, row);
                break;
            default:
                cell = grid->CellText(index, row);
                break;
            }
            // An empty cell drops its caption as well, so a reader does not hear captions without
            // content.
            if (!cell.isEmpty())
                text += column->Caption() + QStringLiteral(": ") + cell + QStringLiteral("; ");
        }
    }
    // Each part ends with the separator, so exactly the last one is cut off. A row without
    // readable cells gives an empty string.
    if (text.endsWith(QLatin1String("; ")))
        text.chop(2);
    return text;
}

// ---------------------------------------------------------------------------
// The grid object
// ---------------------------------------------------------------------------

TNextGridAccessibility::TNextGridAccessibility(TQVNextGrid* grid) : QAccessibleWidget(grid, QAccessible::Tree) {}

TNextGridAccessibility::~TNextGridAccessibility()
{
    // Qt drops its objects at its clean-up while a grid may still live.
    if (TQVNextGrid* grid = Grid()) {
        // Both pointers are cleared so that the grid does not keep addresses of deleted objects.
        // With the grid pointer null, the hook accepts this grid again if Qt asks later.
        grid->SetItemAccessible(nullptr);
        grid->SetGridAccessible(nullptr);
    }
}

// Gives nullptr once the grid is destroyed, so every caller has to test the result.
TQVNextGrid* TNextGridAccessibility::Grid() const
{
    return qobject_cast<TQVNextGrid*>(object());
}

int TNextGridAccessibility::childCount() const
{
    return 1;
}

// Index 0 is the row object, or nullptr as long as none has been made.
QAccessibleInterface* TNextGridAccessibility::child(int index) const
{
    const TQVNextGrid* grid = Grid();
    return index == 0 && grid ? grid->ItemAccessible() : nullptr;
}

// A null child is refused first; otherwise it would equal a row pointer that is still null and be
// reported as child 0.
int TNextGridAccessibility::indexOfChild(const QAccessibleInterface* child) const
{
    const TQVNextGrid* grid = Grid();
    return grid && child && child == grid->ItemAccessible() ? 0 : -1;
}

QAccessibleInterface* TNextGridAccessibility::childAt(int, int) const
{
    return nullptr;
}

// Depends on the selection only, not on whether the grid has the keyboard focus.
QAccessibleInterface* TNextGridAccessibility::focusChild() const
{
    const TQVNextGrid* grid = Grid();
    if (grid && grid->GetValidSelectedRow() >= 0)
        return grid->ItemAccessible();
    return nullptr;
}

// The description is the long part of the tool tip; kinds of text other than name and description
// are empty.
QString TNextGridAccessibility::text(QAccessible::Text t) const
{
    const TQVNextGrid* grid = Grid();
    if (!grid)
        return QString();
    switch (t) {
    case QAccessible::Name:
        return NxGridAccessibleName(grid);
    case QAccessible::Description:
        return longHint(grid->toolTip());
    default:
        return QString();
    }
}

QAccessible::Role TNextGridAccessibility::role() const
{
    return QAccessible::Tree;
}

QAccessible::State TNextGridAccessibility::state() const
{
    const TQVNextGrid* grid = Grid();
    if (!grid)
        return QAccessible::State();
    return gridState(grid);
}

// ---------------------------------------------------------------------------
// The row objects
// ---------------------------------------------------------------------------

TNextGridItemAccessibility::TNextGridItemAccessibility(TQVNextGrid* grid) : FGrid(grid) {}

// The row object can outlive its grid for a moment. FGrid then becomes null by itself, and the
// methods that use it test for that.
bool TNextGridItemAccessibility::isValid() const
{
    return !FGrid.isNull();
}

// There is no QObject behind a row, which is why window() and parent() go through the grid
// instead.
QObject* TNextGridItemAccessibility::object() const
{
    return nullptr;
}

QWindow* TNextGridItemAccessibility::window() const
{
    if (!FGrid)
        return nullptr;
    const QWidget* top = FGrid->window();
    // The handle is null until the top-level widget has a native window.
    return top ? top->windowHandle() : nullptr;
}

QAccessibleInterface* TNextGridItemAccessibility::childAt(int, int) const
{
    return nullptr;
}

QAccessibleInterface* TNextGridItemAccessibility::parent() const
{
    // Asks Qt for the grid's interface, so it gives the cached grid object where there is one.
    return FGrid ? QAccessible::queryAccessibleInterface(FGrid.data()) : nullptr;
}

QAccessibleInterface* TNextGridItemAccessibility::child(int) const
{
    return nullptr;
}

int TNextGridItemAccessibility::childCount() const
{
    return 0;
}

int TNextGridItemAccessibility::indexOfChild(const QAccessibleInterface*) const
{
    return -1;
}

// The plain row object has no text; the multi-column one overrides this.
QString TNextGridItemAccessibility::text(QAccessible::Text) const
{
    return QString();
}

void TNextGridItemAccessibility::setText(QAccessible::Text, const QString&) {}

QRect TNextGridItemAccessibility::rect() const
{
    return QRect();
}

QAccessible::Role TNextGridItemAccessibility::role() const
{
    return QAccessible::TreeItem;
}

QAccessible::State TNextGridItemAccessibility::state() const
{
    return FGrid ? gridState(FGrid) : QAccessible::State();
}

TNextGridMultiColumnItemAccessibility::TNextGridMultiColumnItemAccessibility(TQVNextGrid* grid)
    : TNextGridItemAccessibility(grid)
{
}

// Name and description both give the full row text; other kinds stay empty.
QString TNextGridMultiColumnItemAccessibility::text(QAccessible::Text t) const
{
    if (!FGrid || (t != QAccessible::Name && t != QAccessible::Description))
        return QString();
    return RowText();
}

// Built anew at each call from the current selection, so one object can serve whichever row is
// selected.
QString TNextGridMultiColumnItemAccessibility::RowText() const
{
    return NxGridRowText(FGrid);
}

QAccessibleInterface* TNextGridDefaultAccessibleProvider::CreateAccessible(TQVNextGrid* Grid)
{
    return Grid ? new TNextGridAccessibility(Grid) : nullptr;
}

QAccessibleInterface* TNextGridDefaultAccessibleItemProvider::CreateAccessible(TQVNextGrid* Grid)
{
    return Grid ? new TNextGridItemAccessibility(Grid) : nullptr;
}

// Answers for every grid that is not null, so providers registered before it are not reached for
// row objects.
QAccessibleInterface* TNextGridMultiColumnAccessibleItemProvider::CreateAccessible(TQVNextGrid* Grid)
{
    return Grid ? new TNextGridMultiColumnItemAccessibility(Grid) : nullptr;
}
