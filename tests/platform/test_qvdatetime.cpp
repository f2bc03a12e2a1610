/*
 * Checks day numbers, which count days from 30 December 1899 with the time as a fraction (noon is
 * .5), and the replaceable clock behind Today and Now.
 */
#include <gtest/gtest.h>

#include "qvdatetime.h"

TEST(DayNumbers, KnownValuesAndRoundTrip)
{
    EXPECT_EQ(qvdt::FromDate(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(qvdt::FromDate(QDate(2024, 1, 31)), 45322.0);
    EXPECT_DOUBLE_EQ(qvdt::Encode(2024, 1, 31, 12), 45322.5);

    const QDateTime dt(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
    EXPECT_EQ(qvdt::ToDateTime(qvdt::FromDateTime(dt)), dt);
    const QDateTime early(QDate(2024, 3, 1), QTime(0, 0, 0, 1));
    EXPECT_EQ(qvdt::ToDateTime(qvdt::FromDateTime(early)), early);
    EXPECT_FALSE(qvdt::ToDateTime(0).isValid());
}

TEST(DayNumbers, InjectedClock)
{
    qvdt::SetClock([] { return QDateTime(QDate(2030, 6, 1), QTime(8, 0)); });
    EXPECT_EQ(qvdt::ToDate(qvdt::Today()), QDate(2030, 6, 1));
    EXPECT_EQ(qvdt::ToTime(qvdt::Now()), QTime(8, 0));
    // The clock is shared by the whole process, so a replacement left in place would reach later
    // tests.
    qvdt::ResetClock();
    EXPECT_NE(qvdt::ToDate(qvdt::Today()), QDate(2030, 6, 1));
}
