// The two questions other subsystems ask the options about a file: the
// indexer whether a file name is a datasource to index, the search whether a
// found source passes the result filter. Both are answered from the options'
// state at the moment of the call.
#pragma once

#include <QString>

namespace tavik {

class DatasourceTest {
 public:
  virtual ~DatasourceTest() = default;
  // `fileName` is the bare name, without its directory.
  virtual bool isValidDatasource(const QString& fileName) const = 0;
};

class SourceFilter {
 public:
  virtual ~SourceFilter() = default;
  // `path` is the source's file (for a table, its database file); empty when
  // the source is no longer known.
  virtual bool PassesFilter(const QString& path) const = 0;
};

}  // namespace tavik
