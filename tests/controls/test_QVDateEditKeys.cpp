// Dates and times typed the way they are shown, separators included, into
// date and time edits whose sections move on by themselves.
#include <QApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QLocale>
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

TEST(DateEditKeys, ADayTypedIsKeptWhateverMonthTheEditShowedBefore)
{
    // The edit measures a day against the month it shows while the day is
    // typed: 29 February typed over a date of a common year became 28
    // February, and 31 typed over a February date stopped after the "3".
    const char* const formats[] = {"dd.MM.yyyy", "M/d/yyyy", "d MMM yyyy", "yyyy/MM/dd", "d/M/yy"};
    const QDate shown[] = {QDate(2026, 12, 28), QDate(2026, 2, 10), QDate(2026, 4, 30)};
    const QDate typed[] = {QDate(1980, 2, 29), QDate(1975, 12, 31), QDate(2000, 4, 30),
                           QDate(1981, 2, 28), QDate(2010, 3, 15),  QDate(2020, 2, 9)};
    for (const char* format : formats) {
        for (const QDate& before : shown) {
            for (const QDate& date : typed) {
                const QString text = QLocale::c().toString(date, QString::fromLatin1(format));
                SCOPED_TRACE(std::string(format) + " " + text.toStdString() + " over " +
                             before.toString(Qt::ISODate).toStdString());
                QDateEdit edit;
                edit.setLocale(QLocale::c());
                edit.setDisplayFormat(QString::fromLatin1(format));
                edit.setMinimumDate(QDate(100, 1, 1));
                edit.setDate(before);
                TypeDatesWithTheirSeparators(&edit);
                edit.show();
                QApplication::setActiveWindow(&edit);
                edit.setFocus();
                edit.setSelectedSection(edit.sectionAt(0));
                // The capital of a month name is typed with Shift held.
                for (const QChar ch : text) {
                    if (ch.isUpper()) {
                        QTest::keyPress(&edit, Qt::Key_Shift);
                        QTest::keyClick(&edit, ch.toLatin1(), Qt::ShiftModifier);
                        QTest::keyRelease(&edit, Qt::Key_Shift);
                    } else {
                        QTest::keyClick(&edit, ch.toLatin1());
                    }
                }
                // Two-digit years stay in the century shown.
                const QDate expected = QString::fromLatin1(format).contains(QLatin1String("yyyy"))
                                           ? date
                                           : QDate(2000 + date.year() % 100, date.month(), date.day());
                EXPECT_EQ(edit.date(), expected);
                QTest::keyClick(&edit, Qt::Key_Tab);
                EXPECT_EQ(edit.date(), expected);
            }
        }
    }
}

TEST(DateEditKeys, ADayTypedAloneKeepsTheMonthShown)
{
    // Only the day is typed: the month and year shown stay, a day the month
    // does not have becomes its last day.
    const struct
    {
        QDate before;
        const char* typed;
        QDate expected;
    } cases[] = {
        {QDate(2026, 2, 10), "20", QDate(2026, 2, 20)},
        {QDate(2026, 2, 10), "31", QDate(2026, 2, 28)},
        {QDate(2024, 2, 10), "29", QDate(2024, 2, 29)},
        {QDate(2026, 4, 3), "7", QDate(2026, 4, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " over " + c.before.toString(Qt::ISODate).toStdString());
        QDateEdit edit;
        edit.setLocale(QLocale::c());
        edit.setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit.setDate(c.before);
        TypeDatesWithTheirSeparators(&edit);
        edit.show();
        QApplication::setActiveWindow(&edit);
        edit.setFocus();
        edit.setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        edit.clearFocus();
        EXPECT_EQ(edit.date(), c.expected);
    }

    {
        // A date box that leads a calendar hears of the dates typed, never
        // of the wider month a day is typed into.
        QDateEdit box;
        box.setLocale(QLocale::c());
        box.setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        box.setDate(QDate(2026, 2, 10));
        TypeDatesWithTheirSeparators(&box);
        QList<QDate> heard;
        QObject::connect(&box, &QDateEdit::dateChanged, [&heard](const QDate& date) { heard << date; });
        box.show();
        QApplication::setActiveWindow(&box);
        box.setFocus();
        box.setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(&box, QStringLiteral("25"));
        EXPECT_EQ(box.date(), QDate(2026, 2, 25));
        ASSERT_FALSE(heard.isEmpty());
        EXPECT_EQ(heard.last(), QDate(2026, 2, 25));
        for (const QDate& date : heard)
            EXPECT_EQ(date.month(), 2) << date.toString(Qt::ISODate).toStdString();
    }

    // An arrow key after a digit that leaves the day half typed steps a
    // day of the month shown, not of the month the day was typed into.
    QDateEdit edit;
    edit.setLocale(QLocale::c());
    edit.setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit.setDate(QDate(2026, 2, 10));
    TypeDatesWithTheirSeparators(&edit);
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    edit.setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&edit, '3');
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.date().month(), 2);
    EXPECT_EQ(edit.date().year(), 2026);

    // A read-only field shows no other month for a key that it refuses.
    edit.setDate(QDate(2026, 2, 10));
    edit.setReadOnly(true);
    edit.setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&edit, '2');
    EXPECT_EQ(edit.date(), QDate(2026, 2, 10));
}

// A date typed whole after a click into the field or after Home takes the
// place of the date shown, section by section, as it does after Tab.
TEST(DateEditKeys, ADateTypedAfterAClickOrHomeReplacesTheDateShown)
{
    for (const bool byClick : {true, false}) {
        SCOPED_TRACE(byClick ? "click" : "Home");
        QDateEdit edit;
        edit.setDisplayFormat(QStringLiteral("dd MMM yyyy"));
        edit.setDate(QDate(2026, 12, 28));
        TypeDatesWithTheirSeparators(&edit);
        edit.resize(200, 30);
        edit.show();
        QApplication::setActiveWindow(&edit);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
        QLineEdit* line = edit.findChild<QLineEdit*>();
        ASSERT_TRUE(line);
        if (byClick) {
            // Into the day, right of its first digit.
            QTest::mouseClick(
                line, Qt::LeftButton, Qt::NoModifier,
                QPoint(line->fontMetrics().horizontalAdvance(QLatin1Char(0x32)) + 4, line->height() / 2));
        } else {
            edit.setFocus();
            QTest::keyClick(&edit, Qt::Key_Home);
        }
        QTest::keyClicks(&edit, QStringLiteral("01 Feb 2027"));
        EXPECT_EQ(edit.date(), QDate(2027, 2, 1));
    }
}
