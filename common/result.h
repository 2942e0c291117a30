// Errors as values. Core modules return Status or Result<T> instead of throwing;
// library exceptions and C error codes are turned into one of these at the edge
// of the module that calls the library. The message carries its context (path,
// table, step) so the place that handles the error can log it once.
#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace tavik {

enum class ErrorKind {
  Ok,
  NotFound,      // the thing asked for does not exist
  IoError,       // the file system or a device failed
  Corrupt,       // the input is malformed, truncated or hostile
  Unsupported,   // a format or feature this build cannot read
  Busy,          // locked or in use
  Invalid,       // the caller passed something unusable
  Internal,      // a library or engine failed for its own reasons
  Aborted,       // the user or a bound stopped the operation
  Disconnected,  // a server engine's connection was lost; it must be opened again
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Ok() { return {}; }
  static Status Error(ErrorKind kind, QString message) { return Status(kind, std::move(message)); }

  bool ok() const { return m_kind == ErrorKind::Ok; }
  explicit operator bool() const { return ok(); }
  ErrorKind kind() const { return m_kind; }
  const QString& message() const { return m_message; }

 private:
  Status(ErrorKind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}
  ErrorKind m_kind = ErrorKind::Ok;
  QString m_message;
};

// "WARNING: PATH: reason" for a file that was passed over, naming the path once
// even when the reason already names it.
inline QString FilePassedOverWarning(const QString& path, const Status& why) {
  const QString& reason = why.message();
  return QStringLiteral("WARNING: ") +
         (reason.contains(path) ? reason : path + QStringLiteral(": ") + reason);
}

// A value or the Status that says why there is none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_value(std::move(value)) {}          // NOLINT: implicit by design
  Result(Status status) : m_status(std::move(status)) {}  // NOLINT: implicit by design

  bool ok() const { return m_value.has_value(); }
  explicit operator bool() const { return ok(); }
  const Status& status() const { return m_status; }
  T& value() { return *m_value; }
  const T& value() const { return *m_value; }
  T& operator*() { return *m_value; }
  const T& operator*() const { return *m_value; }
  T* operator->() { return &*m_value; }
  const T* operator->() const { return &*m_value; }
  T value_or(T fallback) const { return m_value ? *m_value : std::move(fallback); }

 private:
  std::optional<T> m_value;
  Status m_status;
};

}  // namespace tavik
