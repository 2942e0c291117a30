// For reader tests: opens a database and reads every field of every row of
// every user table, as indexing would; the first failure, or Ok.
#pragma once

#include "indexer/tables/table_reader.h"

namespace tavik::test {

inline Status WalkAllTables(const QString& path, const QString& connect) {
  auto db = OpenDatabase(path, connect);
  if (!db) return db.status();
  for (const TableDef& t : (*db)->Tables()) {
    if (t.system) continue;
    auto cursor = (*db)->OpenTable(t.name);
    if (!cursor) return cursor.status();
    const int n = int((*cursor)->Fields().size());
    while ((*cursor)->Next())
      for (int f = 0; f < n; ++f) (void)(*cursor)->FieldText(f);
    if (!(*cursor)->status().ok()) return (*cursor)->status();
  }
  return Status::Ok();
}

}  // namespace tavik::test
