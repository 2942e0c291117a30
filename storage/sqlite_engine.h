// The local engine: SQLite as shipped by SQLCipher, one file per store. The only
// unit that includes the engine's header; every engine error becomes a Status
// carrying the engine's message and the store's path or the statement's text.
#pragma once

#include "storage/sql_engine.h"

namespace tavik {

// Stores are files of 4 KB pages, keyed (encrypted) when opened with a password;
// a new store is built in `<path>.part` and renamed into place once whole.
class SqliteEngine final : public SqlEngine {
 public:
  QString Name() const override;
  // Fails (Unsupported) when the linked library is not SQLCipher with encryption
  // active: linked the wrong way, PRAGMA key is silently ignored and every
  // "encrypted" store would be written in the clear.
  Status SelfCheck() const override;
  Result<std::unique_ptr<SqlConnection>> Open(const QString& location, const QString& password,
                                              OpenMode mode) const override;
  bool HasStore(const QString& location) const override;
  Result<std::unique_ptr<SqlConnection>> StartStore(const QString& location,
                                                    const QString& password) const override;
  Status FinishStore(const QString& location, bool built) const override;
};

}  // namespace tavik
