/*
 * Keeps the ordered provider list and chooses who makes a grid's next object by the objects the
 * grid already holds. It does not store the result in the grid: the caller must do so before
 * asking again, or another grid object is made.
 */
#include "NxAccessibilityFactory.h"

#include "QVNextGrid.h"

void TNxAccessibilityFactory::AddProvider(const TNxAccessibleProviderRef& Provider)
{
    // Null and repeated providers are ignored, so one RemoveProvider undoes any number of
    // additions.
    if (Provider && !Providers.contains(Provider))
        Providers.append(Provider);
}

void TNxAccessibilityFactory::RemoveProvider(const TNxAccessibleProviderRef& Provider)
{
    Providers.removeAll(Provider);
}

void TNxAccessibilityFactory::CreateAccessible(TQVNextGrid* Grid, QAccessibleInterface*& Result)
{
    if (!Grid)
        return;
    if (!Grid->GridAccessible() && !Providers.isEmpty()) {
        Result = Providers.first()->CreateAccessible(Grid);
        return;
    }
    if (Grid->ItemAccessible()) {
        Result = Grid->ItemAccessible();
        return;
    }
    Result = nullptr;
    if (Providers.isEmpty())
        return;
    for (int i = int(Providers.size()) - 1; i >= 1; --i) {
        Result = Providers.at(i)->CreateAccessible(Grid);
        if (Result)
            return;
    }
    Result = Providers.first()->CreateAccessible(Grid);
}

TNxAccessibilityFactory* GetNxAccessibilityFactory()
{
    static TNxAccessibilityFactory factory;
    return &factory;
}
