// Qt parses a two-digit year into the 1900s and many locales' short time has no
// seconds; the general format widens both so a caption written by
// FormatGeneralDate denotes exactly the value it was made from.
#include "options/dates.h"

#include <QRegularExpression>

namespace tavik {

QDateTime ZeroDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0)); }

QString ShortDateFormat(const QLocale& locale) {
  QString date = locale.dateFormat(QLocale::ShortFormat);
  // Replaces every "yy" with "yyyy" so the caption keeps the century, e.g. "M/d/yy" becomes
  // "M/d/yyyy"; a format that already has "yyyy" is left as it is.
  if (!date.contains(QLatin1String("yyyy"))) date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return date;
}

QString GeneralDateFormat(const QLocale& locale) {
  const QString date = ShortDateFormat(locale);
  QString time = locale.timeFormat(QLocale::ShortFormat);
  // Widens the minutes to minutes and seconds, e.g. "h:mm AP" becomes "h:mm:ss AP"; a time format
  // with no "mm" gets no seconds.
  if (!time.contains(QLatin1Char('s'))) {
    const qsizetype m = time.indexOf(QLatin1String("mm"));
    if (m >= 0) time.insert(m + 2, QLatin1String(":ss"));
  }
  return date + QLatin1Char(' ') + time;
}

QString FormatGeneralDate(const QDateTime& value, const QLocale& locale) {
  return locale.toString(value, GeneralDateFormat(locale));
}

std::optional<QDateTime> ParseMonthDayYear(const QString& text) {
  static const QRegularExpression kForm(QStringLiteral(
      R"(^\s*(\d{1,2})/(\d{1,2})/(\d{1,4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\s*([AaPp][Mm]))?)?\s*$)"));
  const QRegularExpressionMatch m = kForm.match(text);
  if (!m.hasMatch()) return std::nullopt;
  // The captures run month, day, year, and the year is taken as written, so "99" is the year 99; a
  // time left out gives empty captures, which read as 0 (midnight).
  const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
  int hour = m.captured(4).toInt();
  const int minute = m.captured(5).toInt();
  const int second = m.captured(6).toInt();
  const QString half = m.captured(7).toUpper();
  // Worked hours: 12 AM gives 0, 12 PM gives 0 + 12 = 12, and 3 PM gives 15. Without AM or PM the
  // hour is read as on a 24-hour clock.
  if (!half.isEmpty()) {
    if (hour > 12) return std::nullopt;
    if (hour == 12) hour = 0;
    if (half == QLatin1String("PM")) hour += 12;
  }
  const QTime time(hour, minute, second);
  // QDate and QTime reject what the pattern lets through, such as 2/30 or minute 75.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  return QDateTime(date, time);
}

std::optional<QDateTime> ParseGeneralDate(const QString& text, const QLocale& locale) {
  // simplified() folds runs of blanks into one before the locale's format is tried.
  const QDateTime local = locale.toDateTime(text.simplified(), GeneralDateFormat(locale));
  if (local.isValid()) return local;
  return ParseMonthDayYear(text);
}

}  // namespace tavik
