// tblStopWords (StopWord, StopWordKey) read once into a hash set of folded keys.
// The store is opened read-only: nothing in the program writes it.
#include "storage/stop_words_store.h"

#include <QFileInfo>

#include "common/native_files.h"
#include "storage/database.h"

namespace tavik {

namespace {

// For ASCII words (almost every word of English text, and table text arrives in
// capitals) the key is the word in lower case; building it in a reused buffer spares
// the normalization, the folding and an allocation per word. False for other words.
bool AsciiKey(const QString& word, QString& key) {
  key.resize(word.size());
  QChar* d = key.data();
  for (qsizetype i = 0; i < word.size(); ++i) {
    char16_t u = word[i].unicode();
    if (u >= 128) return false;
    if (u >= u'A' && u <= u'Z') u = static_cast<char16_t>(u + (u'a' - u'A'));
    d[i] = QChar(u);
  }
  return true;
}

}  // namespace

size_t StopWordsStore::KeyHash::operator()(const QString& key) const noexcept {
  size_t h = 14695981039346656037ull;
  for (QChar c : key) h = (h ^ c.unicode()) * 1099511628211ull;
  return h;
}

bool StopWordsStore::OpenStopWordsDb(const QString& setupDir) {
  CloseStopWordsDb();
  Database db;
  if (!db.Open(setupDir + QLatin1String(kStopWordsFileName), QString(), OpenMode::ReadOnly).ok())
    return false;
  Result<Statement*> st = db.Cached(QStringLiteral("SELECT StopWord FROM tblStopWords;"));
  if (!st.ok()) return false;
  std::unordered_set<QString, KeyHash> keys;
  for (;;) {
    Result<bool> row = (*st)->Next();
    if (!row.ok()) return false;
    if (!*row) break;
    keys.insert(FoldKey((*st)->Text(0)));
  }
  m_keys = std::move(keys);
  m_open = true;
  return true;
}

bool StopWordsStore::CloseStopWordsDb() {
  m_keys.clear();
  m_open = false;
  return true;
}

bool StopWordsStore::IsStopWord(const QString& word) const {
  if (m_keys.empty()) return false;
  thread_local QString key;
  if (!AsciiKey(word, key)) key = FoldKey(word);
  return m_keys.count(key) > 0;
}

void StopWordsStore::RemoveStopWords(QStringList& words) const {
  if (m_keys.empty()) return;
  words.removeIf([this](const QString& w) { return IsStopWord(w); });
}

Status CreateStopWordsStore(const QString& path, const QStringList& words) {
  if (PathExists(path)) return Status::Error(ErrorKind::Invalid, path + QStringLiteral(": already exists"));
  Database db;
  Status status = db.Open(path, QString(), OpenMode::Create);
  if (!status.ok()) return status;
  status = db.Execute(QStringLiteral(
      "CREATE TABLE tblStopWords (Id INTEGER PRIMARY KEY, StopWord TEXT NOT NULL, StopWordKey TEXT NOT NULL);"
      "CREATE UNIQUE INDEX idxStopWordsKey ON tblStopWords (StopWordKey);"));
  if (!status.ok()) return status;
  Transaction tx(db);
  if (!tx.status().ok()) return tx.status();
  Result<Statement*> insert =
      db.Cached(InsertOrIgnoreSql(db.Dialect(), QStringLiteral("tblStopWords"),
                                  {QStringLiteral("StopWord"), QStringLiteral("StopWordKey")}));
  if (!insert.ok()) return insert.status();
  for (const QString& w : words) {
    status = (*insert)->BindAll(w, FoldKey(w));
    if (status.ok()) status = (*insert)->Run();
    if (!status.ok()) return status;
  }
  return tx.Commit();
}

}  // namespace tavik
