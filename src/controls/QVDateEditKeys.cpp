#include "QVDateEditKeys.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QObject>

#include <algorithm>

namespace {

class SeparatorAfterAutoAdvance : public QObject
{
public:
    explicit SeparatorAfterAutoAdvance(QDateTimeEdit* edit) : QObject(edit), FEdit(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            const QChar first = text.isEmpty() ? QChar() : text.at(0);
            if (first.isDigit()) {
                // The section the digit goes into; the edit may move on
                // while it handles the key.
                FSectionOfDigit = FEdit->currentSectionIndex();
                FSwallowing = false;
                return false;
            }
            // The characters of a separator ("/", ".", ". ", ":") typed
            // after a digit moved the edit on stand for that move.
            const bool separator = first.isPrint() && !first.isLetterOrNumber();
            FSwallowing =
                separator &&
                (FSwallowing || (FSectionOfDigit >= 0 && FEdit->currentSectionIndex() != FSectionOfDigit));
            FSectionOfDigit = -1;
            return FSwallowing;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
            FSectionOfDigit = -1;
            FSwallowing = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDateTimeEdit* FEdit;
    int FSectionOfDigit = -1;
    bool FSwallowing = false;
};

// The day of the month as it was typed. The edit measures a day against the
// month it shows at that moment and moves a day the month or year cannot
// hold onto the month's last day: typing 29.02.1980 into a field that
// showed a date of 2026 gave 28 February, and "31" into a field that showed
// February stopped after the "3" and put the "1" into the month. Here a day
// is typed as if the month had 31 days, and the typed day comes back as
// soon as the month and year typed after it have that day.
class TypedDayOfMonth : public QObject
{
public:
    explicit TypedDayOfMonth(QDateTimeEdit* edit) : QObject(edit), FEdit(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != FEdit || FEdit->isReadOnly() ||
            !(FEdit->displayedSections() & QDateTimeEdit::DaySection))
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Shift for a capital letter of a month name, AltGr for a
            // separator: the typing goes on.
            switch (key->key()) {
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Alt:
            case Qt::Key_AltGr:
            case Qt::Key_Meta:
            case Qt::Key_CapsLock:
                return false;
            default:
                break;
            }
            const QString text = key->text();
            const QChar first = text.isEmpty() ? QChar() : text.at(0);
            if (!first.isPrint() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
                // An arrow, Enter or Escape ends the typing: the month shown
                // comes back before the key does its work.
                settle(true);
                forget();
                return false;
            }
            const int section = FEdit->currentSectionIndex();
            const QDateTimeEdit::Section kind = FEdit->currentSection();
            const bool digit = first.isDigit();
            if (digit) {
                if (section != FDigitSection)
                    FDigits.clear();
                FDigitSection = section;
                FDigits += first;
                if (kind == QDateTimeEdit::DaySection)
                    widenMonth();
            }
            // The edit takes the key here, so that what it made of it can
            // be put right before the next key.
            static_cast<QObject*>(FEdit)->event(event);
            if (digit && kind == QDateTimeEdit::DaySection && settled())
                FTypedDay = FEdit->date().day();
            // Only a section typed to its end is put right: a date set
            // while a section is typed would end its typing.
            if (FEdit->currentSectionIndex() != section || (digit && sectionFull(kind))) {
                FDigits.clear();
                FDigitSection = -1;
                settle();
            }
            return true;
        }
        case QEvent::FocusOut:
            static_cast<QObject*>(FEdit)->event(event);
            settle(true);
            forget();
            return true;
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
            settle(true);
            forget();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDateTimeEdit* FEdit;
    // The month shown before a day was typed into a wider one; 0 when none.
    // While the wider month stands in, the edit's signals wait, so that the
    // calendar a date box leads does not turn to it and back.
    int FShownMonth = 0;
    bool FSignalsWereBlocked = false;
    int FTypedDay = 0;
    // The digits typed into the section FDigitSection.
    int FDigitSection = -1;
    QString FDigits;

    void endWidening()
    {
        if (FShownMonth == 0)
            return;
        FShownMonth = 0;
        FEdit->blockSignals(FSignalsWereBlocked);
    }

    void forget()
    {
        endWidening();
        FTypedDay = 0;
        FDigitSection = -1;
        FDigits.clear();
    }

    // The section cannot take another digit.
    bool sectionFull(QDateTimeEdit::Section kind) const
    {
        const int value = FDigits.toInt();
        switch (kind) {
        case QDateTimeEdit::DaySection:
            return FDigits.size() >= 2 || value * 10 > 31;
        case QDateTimeEdit::MonthSection:
            return FDigits.size() >= 2 || value * 10 > 12;
        case QDateTimeEdit::YearSection:
            return FDigits.size() >= (FEdit->displayFormat().contains(QLatin1String("yyyy")) ? 4 : 2);
        default:
            return false;
        }
    }

    // The text of the edit stands for its date (no section half typed).
    bool settled() const
    {
        return FEdit->text() == FEdit->locale().toString(FEdit->date(), FEdit->displayFormat());
    }

    void widenMonth()
    {
        const QDate date = FEdit->date();
        if (FShownMonth != 0 || !date.isValid() || date.daysInMonth() == 31 || !settled())
            return;
        // December: no minimum date lies after it in the same year.
        const QDate wide(date.year(), 12, date.day());
        if (!wide.isValid() || wide > FEdit->maximumDate())
            return;
        FShownMonth = date.month();
        FSignalsWereBlocked = FEdit->blockSignals(true);
        setDateKeepingSection(wide);
    }

    // Puts back the month shown and the day typed. Only once the typing
    // has ended (ended) is a section that is still half typed given up.
    void settle(bool ended = false)
    {
        if (!ended && !settled())
            return;
        const QDate date = FEdit->date();
        if (!date.isValid())
            return;
        const int month = FShownMonth != 0 ? FShownMonth : date.month();
        endWidening();
        const int last = QDate(date.year(), month, 1).daysInMonth();
        const int day = std::min(FTypedDay > 0 ? FTypedDay : date.day(), last);
        const QDate wanted(date.year(), month, day);
        if (wanted.isValid() && wanted != date && wanted >= FEdit->minimumDate() &&
            wanted <= FEdit->maximumDate())
            setDateKeepingSection(wanted);
    }

    // A new date can change the width of a section's text ("12" to "2"):
    // the section the edit was at is selected again, as the edit selects
    // a section it moves on to, so that the next digits replace its text.
    void setDateKeepingSection(const QDate& date)
    {
        const QDateTimeEdit::Section section = FEdit->currentSection();
        const auto* line = FEdit->findChild<QLineEdit*>();
        const bool selected = line && line->hasSelectedText();
        FEdit->setDate(date);
        if (selected && section != QDateTimeEdit::NoSection)
            FEdit->setSelectedSection(section);
    }
};

} // namespace

namespace {

// A click into the field or Home and End select the section they reach, as
// Tab does: digits typed then take its place. Qt leaves the caret in the
// section instead, so that a date typed whole after a click into the day
// ("01 Feb 2027" over "28 Dec 2026") put its digits beside the day's and
// ended as 28 Feb 2027.
class SectionSelectedOnArrival : public QObject
{
public:
    SectionSelectedOnArrival(QDateTimeEdit* edit, QLineEdit* line) : QObject(edit), FEdit(edit), FLine(line)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (FEdit->isReadOnly() || FEdit->sectionCount() == 0)
            return QObject::eventFilter(watched, event);
        if (watched == FEdit && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() == Qt::NoModifier &&
                (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
                FEdit->setSelectedSection(
                    FEdit->sectionAt(key->key() == Qt::Key_Home ? 0 : FEdit->sectionCount() - 1));
                return true;
            }
        } else if (watched == FLine && event->type() == QEvent::MouseButtonRelease && !FInRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The release is handled first, so that a drag that selected
            // text keeps its selection.
            FInRelease = true;
            QCoreApplication::sendEvent(FLine, event);
            FInRelease = false;
            if (!FLine->hasSelectedText())
                FEdit->setSelectedSection(FEdit->currentSection());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDateTimeEdit* FEdit;
    QLineEdit* FLine;
    bool FInRelease = false;
};

} // namespace

void TypeDatesWithTheirSeparators(QDateTimeEdit* edit)
{
    if (!edit)
        return;
    // Filters run last installed first: the separators are looked at
    // before the day takes a key. The editor of a grid cell is left as it
    // was: the grid's own filter takes its date at Enter or Tab before the
    // month shown could come back.
    const QWidget* parent = edit->parentWidget();
    const bool cellEditor =
        parent && qobject_cast<const QAbstractItemView*>(parent->parentWidget()) != nullptr;
    // Home and End reach the section filter last, after the others saw
    // them as the keys they are.
    if (QLineEdit* line = edit->findChild<QLineEdit*>()) {
        auto* arrival = new SectionSelectedOnArrival(edit, line);
        edit->installEventFilter(arrival);
        line->installEventFilter(arrival);
    }
    if (!cellEditor)
        edit->installEventFilter(new TypedDayOfMonth(edit));
    edit->installEventFilter(new SeparatorAfterAutoAdvance(edit));
}
