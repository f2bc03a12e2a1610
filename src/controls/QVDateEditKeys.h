#pragma once
// Typing a date or time into a QDateTimeEdit the way it is shown, with its
// separators: the edit moves on to the next section by itself once a
// section cannot take another digit ("3" in a month, "15" in a day), and a
// separator typed then would move it on once more, so "3/15/2010" gave
// 3/28/1520 and "15.03.2010" 15.12.0320. With this, a separator typed right
// after such a move is taken as the one the move stood for. A day is typed
// as if the month shown had 31 days and is kept once the month and year
// typed after it have that day (29.02.1980 over a date of 2026).
class QDateTimeEdit;

void TypeDatesWithTheirSeparators(QDateTimeEdit* edit);
