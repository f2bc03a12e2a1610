// Dates and times typed the way they are shown, separators included, into
// date and time edits whose sections move on by themselves.
#include <QApplication>
#include <QDateTimeEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "QVDateEditKeys.h"

TEST(DateEditKeys, DatesAndTimesTypedWithTheirSeparatorsGiveWhatWasTyped)
{
    const struct
    {
        const char* format;
        const char* typed;
        QDateTime expected;
    } cases[] = {
        // A section that cannot take another digit moves on by itself.
        {"M/d/yyyy", "3/15/2010", QDateTime(QDate(2010, 3, 15), QTime(0, 0))},
        {"M/d/yyyy", "12/5/1985", QDateTime(QDate(1985, 12, 5), QTime(0, 0))},
        {"dd.MM.yyyy", "15.03.1925", QDateTime(QDate(1925, 3, 15), QTime(0, 0))},
        {"dd.MM.yyyy", "5.3.2010", QDateTime(QDate(2010, 3, 5), QTime(0, 0))},
        {"d. M. yyyy", "15. 3. 2010", QDateTime(QDate(2010, 3, 15), QTime(0, 0))},
        {"yyyy-MM-dd", "1850-3-5", QDateTime(QDate(1850, 3, 5), QTime(0, 0))},
        {"h:mm:ss", "9:30:15", QDateTime(QDate(2026, 12, 28), QTime(9, 30, 15))},
        {"d MMM yyyy", "5 Mar 2010", QDateTime(QDate(2010, 3, 5), QTime(0, 0))},
        // Sections that wait for a separator, and digits alone, as before.
        {"M/d/yyyy", "1/2/1985", QDateTime(QDate(1985, 1, 2), QTime(0, 0))},
        {"dd.MM.yyyy", "05032010", QDateTime(QDate(2010, 3, 5), QTime(0, 0))},
        {"M/d/yyyy", "3152010", QDateTime(QDate(2010, 3, 15), QTime(0, 0))},
        {"h:mm AP", "9:30 pm", QDateTime(QDate(2026, 12, 28), QTime(21, 30))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.typed);
        QDateTimeEdit edit;
        edit.setDisplayFormat(QString::fromLatin1(c.format));
        edit.setMinimumDate(QDate(100, 1, 1));
        edit.setDateTime(QDateTime(QDate(2026, 12, 28), QTime(0, 0)));
        TypeDatesWithTheirSeparators(&edit);
        edit.show();
        QApplication::setActiveWindow(&edit);
        edit.setFocus();
        edit.setSelectedSection(edit.sectionAt(0));
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.dateTime().toString(Qt::ISODate).toStdString(),
                  c.expected.toString(Qt::ISODate).toStdString());
    }
}
