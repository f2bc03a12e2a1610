#include "QVDateEditKeys.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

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

} // namespace

void TypeDatesWithTheirSeparators(QDateTimeEdit* edit)
{
    if (edit)
        edit->installEventFilter(new SeparatorAfterAutoAdvance(edit));
}
