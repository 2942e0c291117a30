// The two questions other subsystems ask the options about a file: the
// indexer whether a file name is a datasource to index, the search whether a
// found source passes the result filter. Both are answered from the options'
// state at the moment of the call.
#pragma once

#include <QString>
#include <QStringList>

namespace tavik {

class DatasourceTest {
 public:
  virtual ~DatasourceTest() = default;
  // `fileName` is the bare name, without its directory.
  virtual bool isValidDatasource(const QString& fileName) const = 0;
  // The "To Index" items the test goes by now (ContainsAnyExtension): a copy that
  // a reader on another thread may keep while the options change.
  virtual QStringList DatasourceExtensions() const = 0;
};

class SourceFilter {
 public:
  virtual ~SourceFilter() = default;
  // `path` is the source as the word index names it (a file, a database file,
  // or a directory of tables); empty when the source is no longer known. The
  // type test reads it. `files` are the files that hold the source's content
  // (a file's is its path, a directory table's its table and memo files),
  // which the size and date tests read.
  virtual bool PassesFilter(const QString& path, const QStringList& files) const = 0;
};

}  // namespace tavik
