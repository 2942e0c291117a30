// Date and time texts of the options: the "general date" shown in the filter
// labels (the locale's short date and time, widened so that it keeps the full
// year and the seconds and therefore reads back to the same second), and the
// fixed month/day/year texts of the date dialog and the initial labels.
// All values are local time.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace tavik {

// The zero date, 30 December 1899 00:00:00: the value of a date never set.
QDateTime ZeroDate();

// The locale's short date format with a four-digit year.
QString ShortDateFormat(const QLocale& locale = QLocale());
// ShortDateFormat, a blank, and the locale's short time format with seconds.
QString GeneralDateFormat(const QLocale& locale = QLocale());
QString FormatGeneralDate(const QDateTime& value, const QLocale& locale = QLocale());

// Reads "M/D/Y[ h:m[:s][ AM|PM]]" (blanks between the parts may repeat, no
// leading zeros needed, AM/PM in any case). 12 AM is the hour after midnight,
// 12 PM noon; an hour above 12 with AM or PM, or an impossible date, fails.
std::optional<QDateTime> ParseMonthDayYear(const QString& text);

// What a label's caption denotes: the general date of `locale` first, then the
// month/day/year form. Empty when neither reads.
std::optional<QDateTime> ParseGeneralDate(const QString& text, const QLocale& locale = QLocale());

}  // namespace tavik
