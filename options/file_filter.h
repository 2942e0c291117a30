// The result filter: whether a found source may be shown, by extension, size
// and date. The search calls it for the source of every location it reads;
// it examines the file each time it is called (callers that test one source
// many times cache the answer themselves).
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "options/source_tests.h"

namespace tavik {

struct FilterSettings {
  bool typeOn = false;     // keep only the listed extensions
  bool sizeOn = false;     // keep only sizes in range
  bool dateOn = false;     // keep only dates in range
  QStringList extensions;  // FilterExtensions
  qint32 minKBytes = 0;    // FilterMinSize; a KByte is 1000 bytes
  qint32 maxKBytes = 0;    // FilterMaxSize
  QDateTime start, end;    // FilterStart, FilterEnd, both inclusive, whole seconds
};

// The tests run in the order type, size, date, and the first that fails
// decides. The type test needs only the path's text. The size and date tests
// read `files`, the files that hold the source's content: their sizes added,
// the latest of their modification times. A source that cannot be examined
// (no files, or one missing or unreadable) passes them.
bool PassesFilter(const FilterSettings& filter, const QString& path, const QStringList& files);
// A file source: its content is the path itself.
bool PassesFilter(const FilterSettings& filter, const QString& path);

// The result filter of fixed settings, for a search run without the options
// dialog (tavik-cli, tests).
class SettingsFilter final : public SourceFilter {
 public:
  explicit SettingsFilter(FilterSettings settings) : m_settings(std::move(settings)) {}
  bool PassesFilter(const QString& path, const QStringList& files) const override {
    return tavik::PassesFilter(m_settings, path, files);
  }

 private:
  FilterSettings m_settings;
};

// A size text as Apply reads it: a number, its fraction rounded half to even,
// that fits 32 bits; nothing for anything else (empty, "abc", too large).
std::optional<qint32> ParseKBytes(const QString& text);

inline constexpr qint32 kDefaultMaxKBytes = 1000000000;

}  // namespace tavik
