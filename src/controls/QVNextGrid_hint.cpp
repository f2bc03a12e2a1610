// The delayed cell hint of TQVNextGrid.
#include "QVNextGrid.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTimer>

#include "QVNextGrid_p.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "myvtutils.h"
#include "qvHintWindowU.h"

namespace {

// Milliseconds since the first call, from one clock that all grids share. Only the difference
// between two readings means anything.
qint64 monotonicMilliseconds()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

TQVNextGridHint::TQVNextGridHint(TQVNextGrid* grid) : QObject(grid), FGrid(grid)
{
    FHintWindow = new TQVHintWindowU(grid);
    FHintWindow->IsHtml = true;
    FTimer = new QTimer(this);
    FTimer->setInterval(10);
    connect(FTimer, &QTimer::timeout, this, &TQVNextGridHint::TimerTick);
}

TQVNextGridHint::~TQVNextGridHint()
{
    delete FHintWindow;
}

bool TQVNextGridHint::TimerActive() const
{
    return FTimer->isActive();
}

// An empty function brings Now back to the monotonic clock. Ticks are compared with each other, so
// a swap while a hint is pending or shown would mix two time bases.
void TQVNextGridHint::SetClock(std::function<qint64()> clock)
{
    FClock = std::move(clock);
}

qint64 TQVNextGridHint::Now() const
{
    return FClock ? FClock() : monotonicMilliseconds();
}

bool TQVNextGridHint::CellTextFits(int column, int row, const QString& text) const
{
    const TNxColumn* col = FGrid->Column(column);
    if (!col)
        return true;
    const QRect rect = FGrid->CellRect(column, row);
    // The text area of the cell: the padding on both sides, at least 2 px.
    const int margin = qMax(col->Padding(), ScaleToDpi(2));
    // A text longer than any line a screen shows never fits; measuring all of
    // a pasted document took seconds.
    const QString shown = ShownCellText(text);
    if (shown.size() < text.size())
        return false;
    const QFontMetrics metrics(col->Font());
    // The comparison is strict: in a cell 100 px wide with a margin of 2 px, a text of 95 px fits
    // and one of 96 px does not.
    return metrics.horizontalAdvance(shown) < rect.width() - 2 * margin;
}

// Only stores the request and starts the timer; the window opens later, in TimerTick.
void TQVNextGridHint::ShowCellHint(int column, int row, const QString& text)
{
    const TNxColumn* col = FGrid->Column(column);
    if (col && col->Kind() == nckCheckBox) {
        HideHint();
        FImmediate = false;
        return;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    if (trimmed == FLastHint) {
        KeepShown();
        return;
    }
    QString hint;
    bool delayed = true;
    if (!CellTextFits(column, row, trimmed))
        hint = trimmed;
    // The handler runs after the fit test and also for texts that fit. What it leaves in hint and
    // delayed decides whether a hint comes and whether it waits.
    if (AAA_OnBeforeQVHint)
        AAA_OnBeforeQVHint(column, row, hint, delayed);
    if (hint.isEmpty()) {
        FImmediate = false;
        return;
    }
    FHintWindow->IsHtml = false;
    FLastHint = WrapText(hint, 80, 160, false);
    FRequestTick = Now();
    FRequestDelayed = delayed;
    FState = StatePending;
    FTimer->start();
}

// FImmediate stays as it is, so once a hint has been shown the next one skips the delay, until a
// check box cell or an empty hint resets it.
void TQVNextGridHint::HideHint()
{
    FTimer->stop();
    FLastHint.clear();
    HideHintWindow(FHintWindow);
    FState = StateIdle;
}

void TQVNextGridHint::KeepShown()
{
    FShownTick = Now();
}

// Moves a pending request to shown once its delay is over, and a shown hint to idle once
// DisplayTime has passed since FShownTick.
void TQVNextGridHint::TimerTick()
{
    const qint64 now = Now();
    if (FState == StateShown) {
        if (now > FShownTick + DisplayTime) {
            HideHintWindow(FHintWindow);
            FState = StateIdle;
            FTimer->stop();
        }
        return;
    }
    if (FState != StatePending)
        return;
    if (!FImmediate && FRequestDelayed && now <= FRequestTick + ShowDelay)
        return;
    const QPoint at = QCursor::pos() + QPoint(ScaleToDpi(8), ScaleToDpi(22));
    FHintWindow->ShowAt(at.x(), at.y(), FLastHint, 300);
    FShownTick = now;
    FState = StateShown;
    FImmediate = true;
}
