#pragma once
// The process-wide factory of the grids' accessibility objects. Providers
// are asked in a fixed order (see CreateAccessible), so a unit can register
// a more specific provider after the standard ones.
#include <QList>

#include <memory>

class QAccessibleInterface;
class TQVNextGrid;

class INxAccessibleProvider
{
public:
    virtual ~INxAccessibleProvider() = default;
    // A new object for the grid, or nullptr when the provider does not
    // serve it. The caller takes ownership (Qt's accessibility cache).
    virtual QAccessibleInterface* CreateAccessible(TQVNextGrid* Grid) = 0;
};

using TNxAccessibleProviderRef = std::shared_ptr<INxAccessibleProvider>;

class TNxAccessibilityFactory
{
public:
    // Adds a provider that is not yet in the list; removes one that is.
    void AddProvider(const TNxAccessibleProviderRef& Provider);
    void RemoveProvider(const TNxAccessibleProviderRef& Provider);
    int ProviderCount() const { return int(Providers.size()); }

    // Result stays as it is without a grid. A grid without its grid object
    // gets provider 0's object; a grid that already has its item object
    // gets that; otherwise the providers are asked from the last down to
    // the second and the first answer wins, provider 0 when none answers
    // (nullptr with no providers).
    void CreateAccessible(TQVNextGrid* Grid, QAccessibleInterface*& Result);

private:
    QList<TNxAccessibleProviderRef> Providers;
};

// The factory, created at the first call and kept to the end of the process.
TNxAccessibilityFactory* GetNxAccessibilityFactory();
