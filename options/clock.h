// The clock the schedule and the date dialog read. Tests inject a fixed or
// stepping clock so that a schedule can be run without waiting for its hour.
#pragma once

#include <QDateTime>

namespace tavik {

class Clock {
 public:
  virtual ~Clock() = default;
  // The current local date and time.
  virtual QDateTime Now() const = 0;
};

class SystemClock final : public Clock {
 public:
  QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

}  // namespace tavik
