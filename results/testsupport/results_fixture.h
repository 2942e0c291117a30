// Test scaffolding for the results core: a word index and a personal store in a
// scratch setup directory, sources added as indexing would add them, and query
// records built in one call.
#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "common/testsupport/test_support.h"
#include "storage/personal_store.h"
#include "storage/records.h"
#include "storage/word_index.h"

namespace tavik::test {

class ResultStores {
 public:
  ResultStores() {
    EXPECT_TRUE(m_index.OpenWordIndexDb(SetupDir()));
    EXPECT_TRUE(m_personal.OpenPersonalDb(SetupDir()));
    log.messages.clear();  // the stores' creation messages
  }
  QString SetupDir() const { return m_dir.path() + QLatin1Char('/'); }
  // A directory inside the scratch space, made when missing, ending in "/".
  QString Dir(const QString& name) const {
    QDir(m_dir.path()).mkpath(name);
    return m_dir.path() + QLatin1Char('/') + name + QLatin1Char('/');
  }
  // Writes a file and returns its path.
  static QString Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
  }
  // The id of a source entry, added when new.
  qint64 Source(const QString& path, const QString& table = kFileTableName) {
    bool changed = false;
    EXPECT_TRUE(m_index.AddOrUpdateSource(path, table, QDateTime::currentDateTime(), changed));
    return m_index.GetSourceId(path, table);
  }
  static QueryRecord Query(const QString& typed, int type, std::vector<Location> locations,
                           const QStringList& words = {}, int ut = 0) {
    QueryRecord q;
    q.Query = QStringLiteral("[ ") + typed + QStringLiteral(" ]");
    q.Type = type;
    q.UT = ut;
    q.Locations = std::move(locations);
    for (const QString& w : words) q.Words.push_back({w, {}});
    return q;
  }
  static Location At(qint64 source, qint64 field = 0, qint64 record = 0) {
    return {QString(), source, field, record};
  }

  RecordingLog log;
  QTemporaryDir m_dir;
  WordIndex m_index{log, QStringLiteral("results-test")};
  PersonalStore m_personal{log, m_index, QStringLiteral("results-test")};
};

}  // namespace tavik::test
