#pragma once
// What screen readers see of a TQVNextGrid: an outline (role Tree) whose
// one child is the selected row (role TreeItem); the row's name reads each
// visible column's caption and cell text in display order ("Subject: Buy
// milk; Priority: High"), or "<AccessibleName>:empty list" without a
// selected row. A selection change in the grid is announced with
// accessibility events once the row object exists.
//
// The objects are made by providers registered with the process-wide
// factory (NxAccessibilityFactory.h): provider 0 makes the grid object,
// providers 1 and 2 the plain and the multi-column row object; the
// multi-column one is asked first and is the one in use. Qt owns the
// objects (its accessibility cache); they hold their grid weakly.
#include <QAccessibleWidget>
#include <QPointer>

#include <functional>

#include "NxAccessibilityFactory.h"

class TQVNextGrid;

// Registers the three providers and the grids' factory with Qt; done once,
// later calls do nothing. The grid's constructor calls it.
void InitNxAccessibility();
// Removes the providers again (in reverse order) and the factory.
void DoneNxAccessibility();

// The six events of a row change (location, name, value, state, selection,
// focus) for the grid's row object; nothing before a reader has asked.
void NxNotifySelectionChange(TQVNextGrid* grid);
// Sees each of those events before Qt passes it to the platform (which does
// nothing where no accessibility bridge runs); for tests. Empty removes it.
using TNxEventObserver = std::function<void(const QAccessibleEvent& event)>;
void NxSetEventObserver(TNxEventObserver observer);

// The name of the grid object: AccessibleName, else the object name, else
// the class name, else "List".
QString NxGridAccessibleName(const TQVNextGrid* grid);
// The text of the selected row (see above).
QString NxGridRowText(const TQVNextGrid* grid);

class TNextGridAccessibility : public QAccessibleWidget
{
public:
    explicit TNextGridAccessibility(TQVNextGrid* grid);
    ~TNextGridAccessibility() override;

    TQVNextGrid* Grid() const;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
};

class TNextGridItemAccessibility : public QAccessibleInterface
{
public:
    explicit TNextGridItemAccessibility(TQVNextGrid* grid);

    TQVNextGrid* Grid() const { return FGrid; }

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

protected:
    QPointer<TQVNextGrid> FGrid;
};

class TNextGridMultiColumnItemAccessibility : public TNextGridItemAccessibility
{
public:
    explicit TNextGridMultiColumnItemAccessibility(TQVNextGrid* grid);
    QString text(QAccessible::Text t) const override;
    // The row text of the grid's valid selected row.
    QString RowText() const;
};

class TNextGridDefaultAccessibleProvider : public INxAccessibleProvider
{
public:
    QAccessibleInterface* CreateAccessible(TQVNextGrid* Grid) override;
};

class TNextGridDefaultAccessibleItemProvider : public INxAccessibleProvider
{
public:
    QAccessibleInterface* CreateAccessible(TQVNextGrid* Grid) override;
};

class TNextGridMultiColumnAccessibleItemProvider : public INxAccessibleProvider
{
public:
    QAccessibleInterface* CreateAccessible(TQVNextGrid* Grid) override;
};
