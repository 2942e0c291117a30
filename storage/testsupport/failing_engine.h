// A test engine that fails a chosen write: it wraps another engine and passes
// everything through, except that the Nth write statement run on any of its
// connections (counted from the moment it is armed) fails with IoError, as a full
// disk would. A write statement is one whose text starts with INSERT, UPDATE,
// DELETE or REPLACE; each run of it counts once. Unarmed it changes nothing.
#pragma once

#include <memory>
#include <utility>

#include "storage/sql_engine.h"

namespace tavik::test {

// Every connection and statement it makes shares one Count through a shared_ptr. Writes are
// therefore counted across all of them, and the count stays valid while any wrapped connection is
// alive.
class FailingEngine final : public SqlEngine {
 public:
  // The inner engine is held by reference and must outlive this one.
  explicit FailingEngine(const SqlEngine& inner) : m_inner(inner), m_count(std::make_shared<Count>()) {}

  // The `nth` write from now fails (1: the next one); 0 disarms.
  void FailWrite(int nth) {
    // Arming restarts the count, so nth is measured from this call. The failed flag is left as it
    // was.
    m_count->writes = 0;
    m_count->failAt = nth;
  }
  // Whether the armed write has failed.
  bool Failed() const { return m_count->failed; }
  // The writes run since the engine was last armed (or made).
  int Writes() const { return m_count->writes; }

  QString Name() const override { return m_inner.Name(); }
  Status SelfCheck() const override { return m_inner.SelfCheck(); }
  Result<std::unique_ptr<SqlConnection>> Open(const QString& location, const QString& password,
                                              OpenMode mode) const override {
    return Wrap(m_inner.Open(location, password, mode));
  }
  bool HasStore(const QString& location) const override { return m_inner.HasStore(location); }
  Result<std::unique_ptr<SqlConnection>> StartStore(const QString& location,
                                                    const QString& password) const override {
    return Wrap(m_inner.StartStore(location, password));
  }
  Status FinishStore(const QString& location, bool built) const override {
    return m_inner.FinishStore(location, built);
  }

 private:
  struct Count {
    int failAt = 0;
    int writes = 0;
    bool failed = false;
    // True when this write is the one to fail.
    bool Strike() {
      // writes grows on every call, armed or not, so Writes counts all writes. Only the call that
      // lifts it to exactly failAt fails. Example: after FailWrite(2), write 1 passes, write 2
      // fails, and writes 3 and on pass again, so each arming fails at most one write. A failAt of
      // 0 or below never fails.
      if (++writes != failAt || failAt <= 0) return false;
      failed = true;
      return true;
    }
  };

  class Statement final : public SqlStatement {
   public:
    Statement(std::unique_ptr<SqlStatement> inner, std::shared_ptr<Count> count)
        : m_inner(std::move(inner)), m_count(std::move(count)) {
      // The head is the first word, split at a space only and upper-cased: "  insert into t" gives
      // "INSERT". A keyword followed by a newline, or a statement that begins with WITH, is not
      // taken for a write.
      const QString head = m_inner->Sql().trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
      m_write = head == QLatin1String("INSERT") || head == QLatin1String("UPDATE") ||
                head == QLatin1String("DELETE") || head == QLatin1String("REPLACE");
    }
    const QString& Sql() const override { return m_inner->Sql(); }
    // Clearing m_started makes the next Step the first of a new run, which counts again.
    void Rewind() override {
      m_started = false;
      m_inner->Rewind();
    }
    void Reset() override {
      m_started = false;
      m_inner->Reset();
    }
    Status Bind(int index, qint64 value) override { return m_inner->Bind(index, value); }
    Status Bind(int index, double value) override { return m_inner->Bind(index, value); }
    Status Bind(int index, const QString& value) override { return m_inner->Bind(index, value); }
    Status BindNull(int index) override { return m_inner->BindNull(index); }
    // A run is the steps from the first until an error or a false result. Only the first step of a
    // run can count as a write, so a write that yields many rows counts once.
    Result<bool> Step() override {
      const bool first = !m_started;
      m_started = true;
      if (m_write && first && m_count->Strike()) {
        // On the injected failure the inner statement is rewound and never stepped, so nothing
        // reaches the store. m_started is cleared so that a retry is a new, counted run.
        m_inner->Rewind();
        m_started = false;
        return Status::Error(ErrorKind::IoError,
                             QStringLiteral("disk I/O error (injected) (in: %1)").arg(Sql()));
      }
      Result<bool> row = m_inner->Step();
      // An error or the end of the rows closes the run; a row keeps it open.
      if (!row.ok() || !*row) m_started = false;
      return row;
    }
    int ColumnCount() const override { return m_inner->ColumnCount(); }
    QString ColumnName(int column) const override { return m_inner->ColumnName(column); }
    bool IsNull(int column) const override { return m_inner->IsNull(column); }
    qint64 Int(int column) const override { return m_inner->Int(column); }
    double Double(int column) const override { return m_inner->Double(column); }
    QString Text(int column) const override { return m_inner->Text(column); }

   private:
    std::unique_ptr<SqlStatement> m_inner;
    std::shared_ptr<Count> m_count;
    bool m_write = false;
    bool m_started = false;
  };

  class Connection final : public SqlConnection {
   public:
    Connection(std::unique_ptr<SqlConnection> inner, std::shared_ptr<Count> count)
        : m_inner(std::move(inner)), m_count(std::move(count)) {}
    SqlDialect Dialect() const override { return m_inner->Dialect(); }
    int MaxParameters() const override { return m_inner->MaxParameters(); }
    const QString& Location() const override { return m_inner->Location(); }
    // Text run through Execute is passed straight on and never counted, because only prepared
    // statements are wrapped.
    Status Execute(const QString& sql) override { return m_inner->Execute(sql); }
    Result<std::unique_ptr<SqlStatement>> Prepare(const QString& sql, const QString& idColumn) override {
      Result<std::unique_ptr<SqlStatement>> prepared = m_inner->Prepare(sql, idColumn);
      if (!prepared.ok()) return prepared;
      // Each prepared statement is wrapped with the shared Count, and a failed prepare passes
      // through as it is.
      return std::unique_ptr<SqlStatement>(std::make_unique<Statement>(std::move(*prepared), m_count));
    }
    Result<bool> HasTable(const QString& table) override { return m_inner->HasTable(table); }
    Result<bool> HasColumn(const QString& table, const QString& column) override {
      return m_inner->HasColumn(table, column);
    }
    Result<int> SchemaVersion() override { return m_inner->SchemaVersion(); }
    Status SetSchemaVersion(int version) override { return m_inner->SetSchemaVersion(version); }
    qint64 LastInsertId() const override { return m_inner->LastInsertId(); }
    int Changes() const override { return m_inner->Changes(); }
    Status Begin(int level) override { return m_inner->Begin(level); }
    Status Commit(int level) override { return m_inner->Commit(level); }
    Status Rollback(int level) override { return m_inner->Rollback(level); }
    bool InTransaction() const override { return m_inner->InTransaction(); }
    Status TuneForManyWrites() override { return m_inner->TuneForManyWrites(); }
    // Each CopyIn call counts as one write, whatever its text or number of rows. When it is the
    // one to fail, the inner CopyIn is not called.
    Status CopyIn(const QString& sql, const QByteArray& rows) override {
      if (m_count->Strike())
        return Status::Error(ErrorKind::IoError,
                             QStringLiteral("disk I/O error (injected) (in: %1)").arg(sql));
      return m_inner->CopyIn(sql, rows);
    }

   private:
    std::unique_ptr<SqlConnection> m_inner;
    std::shared_ptr<Count> m_count;
  };

  Result<std::unique_ptr<SqlConnection>> Wrap(Result<std::unique_ptr<SqlConnection>> opened) const {
    // A failed open or start is returned unwrapped.
    if (!opened.ok()) return opened;
    return std::unique_ptr<SqlConnection>(std::make_unique<Connection>(std::move(*opened), m_count));
  }

  const SqlEngine& m_inner;
  std::shared_ptr<Count> m_count;
};

}  // namespace tavik::test
