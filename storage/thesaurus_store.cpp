// Tables: tblWords (Id, Word, WordKey), tblWordDescriptions (WDId, WordId, Type, Sense,
// DescriptionId), tblDescriptions (Id, Description), tblSynonyms (Id, WDId, SynonymId).
// WordKey is FoldKey(BlankQuotes(Word)) so a lookup of a word whose quotes were
// blanked still finds a stored word that has them ("o'clock"). Every read statement
// is prepared at open and is an index seek.
#include "storage/thesaurus_store.h"

#include <QFileInfo>

#include "common/native_files.h"

namespace tavik {

// Maps the part-of-speech codes 1..4 to their lists, so kAdjective (3) gives &adjs and 0 or 5
// gives nullptr; GetWordSenses dereferences the result for every code from kNoun to kAdverb, so
// those four codes must each keep a case here.
QList<WordSense>* WordSenses::ForType(int type) {
  switch (type) {
    case kNoun:
      return &nouns;
    case kVerb:
      return &verbs;
    case kAdjective:
      return &adjs;
    case kAdverb:
      return &advs;
    default:
      return nullptr;
  }
}

// Reuses the non-const overload; the cast only picks that overload, and the pointer comes back
// const, so nothing is written through it.
const QList<WordSense>* WordSenses::ForType(int type) const {
  return const_cast<WordSenses*>(this)->ForType(type);
}

// Worked case: " 'quoted' " becomes "  quoted  " after the replace, and the two loops then trim it
// to "quoted"; "'''" becomes three blanks, begin meets end, and the result is "". Only U+0020 is
// trimmed, not tabs or other white space.
QString BlankQuotes(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('\''), QLatin1Char(' '));
  qsizetype begin = 0;
  qsizetype end = out.size();
  while (begin < end && out[begin] == u' ') ++begin;
  while (end > begin && out[end - 1] == u' ') --end;
  return out.sliced(begin, end - begin);
}

// The quotes are blanked before folding, so "o'clock" and "o clock" get one key; BlankQuotes gives
// the same text when applied twice, so a word that was already blanked keeps its key.
QString ThesaurusWordKey(const QString& word) { return FoldKey(BlankQuotes(word)); }

namespace {

const QString kWordIdSql = QStringLiteral("SELECT Id FROM tblWords WHERE WordKey = ?;");
const QString kSensesSql = QStringLiteral(
    "SELECT WDId, Sense, DescriptionId FROM tblWordDescriptions WHERE WordId = ? AND Type = ? ORDER BY "
    "Sense;");
const QString kSynonymsSql = QStringLiteral("SELECT SynonymId FROM tblSynonyms WHERE WDId = ? ORDER BY Id;");
const QString kWordSql = QStringLiteral("SELECT Word FROM tblWords WHERE Id = ?;");
const QString kDescriptionSql = QStringLiteral("SELECT Description FROM tblDescriptions WHERE Id = ?;");
const QString kAddWordSql = QStringLiteral("INSERT INTO tblWords (Word, WordKey) VALUES (?, ?);");
const QString kAddDescriptionSql = QStringLiteral("INSERT INTO tblDescriptions (Description) VALUES (?);");
const QString kAddSenseSql = QStringLiteral(
    "INSERT INTO tblWordDescriptions (WordId, Type, Sense, DescriptionId) VALUES (?, ?, ?, ?);");
const QString kAddSynonymSql = QStringLiteral("INSERT INTO tblSynonyms (WDId, SynonymId) VALUES (?, ?);");

// The statement for `sql`, prepared once per connection; null when the store is
// not open or the statement cannot be prepared.
Statement* Cached(Database& db, const QString& sql) {
  // A closed store yields null here, so every reader below returns its empty or -1 result instead
  // of an error, as the closed-store test expects.
  if (!db.IsOpen()) return nullptr;
  Result<Statement*> st = db.Cached(sql);
  return st.ok() ? *st : nullptr;
}

// The text of column 0 of the one row that `sql` finds for id; "" when none.
QString TextById(Database& db, const QString& sql, qint64 id) {
  Statement* st = Cached(db, sql);
  // Only the first row is read, and the shared cached statement is reset afterwards so that the
  // next caller can bind it again.
  if (!st || !st->BindAll(id).ok()) return QString();
  Result<bool> row = st->Next();
  QString text = (row.ok() && *row) ? st->Text(0) : QString();
  st->Reset();
  return text;
}

// Every value of column 0 that `st` yields as bound; false on an engine error.
template <typename T, typename Read>
bool Column(Statement& st, QList<T>& out, Read read) {
  // Reset runs on both the error path and the normal end, so the statement is never left mid-read
  // for its next user.
  for (;;) {
    Result<bool> row = st.Next();
    if (!row.ok()) {
      st.Reset();
      return false;
    }
    if (!*row) break;
    out.append(read(st));
  }
  st.Reset();
  return true;
}

}  // namespace

bool ThesaurusStore::OpenThesaurusDb(const QString& setupDir) {
  CloseThesaurusDb();
  // Closing first means a reopen, such as one per looked-up word, replaces the previous handle.
  if (!m_db.Open(setupDir + QLatin1String(kThesaurusFileName), StorePassword(), OpenMode::ReadOnly).ok())
    return false;
  // Every statement is prepared now, so a store without the expected tables is
  // refused here rather than at its first lookup.
  for (const QString* sql : {&kWordIdSql, &kSensesSql, &kSynonymsSql, &kWordSql, &kDescriptionSql}) {
    if (!Cached(m_db, *sql)) {
      CloseThesaurusDb();
      return false;
    }
  }
  return true;
}

bool ThesaurusStore::CloseThesaurusDb() {
  m_db.Close();
  return true;
}

void ThesaurusStore::GetWordSenses(const QString& word, WordSenses& senses) {
  // Resetting the struct clears lists from an earlier call, so an unknown word leaves all four
  // empty.
  senses = WordSenses();
  senses.Word = word;
  // A copy is passed because GetThesaurusWordId blanks its argument in place, while senses.Word
  // must keep the word as given.
  QString key = word;
  const qint64 id = GetThesaurusWordId(key);
  if (id <= 0) return;
  // A failure for one part of speech leaves only that list empty; the other codes still load.
  for (int type = kNoun; type <= kAdverb; ++type) LoadWordSenses(id, type, *senses.ForType(type));
}

qint64 ThesaurusStore::GetThesaurusWordId(QString& word) {
  // The caller's string is changed here: "'house'" becomes "house" before its key is looked up.
  word = BlankQuotes(word);
  Statement* st = Cached(m_db, kWordIdSql);
  if (!st || !st->BindAll(ThesaurusWordKey(word)).ok()) return -1;
  Result<bool> row = st->Next();
  const qint64 id = (row.ok() && *row) ? st->Int(0) : -1;
  st->Reset();
  return id;
}

bool ThesaurusStore::LoadWordSenses(qint64 wordId, int type, QList<WordSense>& list) {
  list.clear();
  Statement* st = Cached(m_db, kSensesSql);
  if (!st || !st->BindAll(wordId, type).ok()) return false;
  struct Row {
    qint64 wdId, sense, descriptionId;
  };
  QList<Row> rows;
  // All sense rows are read and the statement reset before the per-row lookups run, so only one
  // cached statement is mid-read at a time.
  if (!Column(*st, rows, [](const Statement& s) { return Row{s.Int(0), s.Int(1), s.Int(2)}; })) return false;
  list.reserve(rows.size());
  for (const Row& r : rows) {
    WordSense sense;
    sense.Description = GetDescription(r.descriptionId);
    sense.Sense = static_cast<int>(r.sense);
    // The result is ignored: on failure the sense is still added, with no synonyms.
    LoadSynonyms(r.wdId, sense.Synonyms);
    list.append(std::move(sense));
  }
  return true;
}

bool ThesaurusStore::LoadSynonyms(qint64 wdId, QStringList& synonyms) {
  synonyms.clear();
  Statement* st = Cached(m_db, kSynonymsSql);
  if (!st || !st->BindAll(wdId).ok()) return false;
  QList<qint64> ids;
  if (!Column(*st, ids, [](const Statement& s) { return s.Int(0); })) return false;
  for (qint64 id : ids) {
    QString word = GetThesaurusWord(id);
    // Ids that resolve to no word give "" and are dropped, so rows 9999, beta and 8888 yield just
    // ["beta"]; a stored word with empty text would be dropped too.
    if (!word.isEmpty()) synonyms.append(std::move(word));
  }
  return true;
}

QString ThesaurusStore::GetThesaurusWord(qint64 id) { return TextById(m_db, kWordSql, id); }

QString ThesaurusStore::GetDescription(qint64 id) { return TextById(m_db, kDescriptionSql, id); }

Status ThesaurusWriter::Create(const QString& path, const QString& password) {
  if (PathExists(path)) return Status::Error(ErrorKind::Invalid, path + QStringLiteral(": already exists"));
  Status status = m_db.Open(path, password, OpenMode::Create);
  // The tables are made without indexes; Finish adds them after the rows are loaded.
  if (status.ok())
    status = m_db.Execute(QStringLiteral(
        "CREATE TABLE tblWords (Id INTEGER PRIMARY KEY, Word TEXT NOT NULL, WordKey TEXT NOT NULL);"
        "CREATE TABLE tblDescriptions (Id INTEGER PRIMARY KEY, Description TEXT NOT NULL);"
        "CREATE TABLE tblWordDescriptions (WDId INTEGER PRIMARY KEY, WordId INTEGER NOT NULL,"
        " Type INTEGER NOT NULL, Sense INTEGER NOT NULL, DescriptionId INTEGER NOT NULL);"
        "CREATE TABLE tblSynonyms (Id INTEGER PRIMARY KEY, WDId INTEGER NOT NULL, SynonymId INTEGER NOT "
        "NULL);"));
  // The transaction stays open through every Add call until Finish commits it.
  if (status.ok()) status = m_db.Begin();
  // The insert statements are prepared now, so a bad schema fails in Create; the loop stops at the
  // first error.
  for (const QString* sql : {&kAddWordSql, &kAddDescriptionSql, &kAddSenseSql, &kAddSynonymSql}) {
    if (!status.ok()) break;
    if (Result<Statement*> st = m_db.Cached(*sql); !st.ok()) status = st.status();
  }
  return status;
}

Result<qint64> ThesaurusWriter::Insert(const QString& sql, const std::function<Status(Statement&)>& bind) {
  Result<Statement*> st = m_db.Cached(sql);
  if (!st.ok()) return st.status();
  Status status = bind(**st);
  // Run happens only if binding succeeded; the id comes from the connection's last insert.
  if (status.ok()) status = (*st)->Run();
  if (!status.ok()) return status;
  return m_db.LastInsertId();
}

Result<qint64> ThesaurusWriter::AddWord(const QString& word) {
  // Keys are not checked when added: two words with one key make the unique index in Finish fail,
  // and Finish returns that error.
  return Insert(kAddWordSql, [&](Statement& st) { return st.BindAll(word, ThesaurusWordKey(word)); });
}

Result<qint64> ThesaurusWriter::AddDescription(const QString& description) {
  return Insert(kAddDescriptionSql, [&](Statement& st) { return st.BindAll(description); });
}

Result<qint64> ThesaurusWriter::AddWordSense(qint64 wordId, int type, int sense, qint64 descriptionId) {
  return Insert(kAddSenseSql, [&](Statement& st) { return st.BindAll(wordId, type, sense, descriptionId); });
}

Status ThesaurusWriter::AddSynonym(qint64 wdId, qint64 synonymId) {
  const Result<qint64> added =
      Insert(kAddSynonymSql, [&](Statement& st) { return st.BindAll(wdId, synonymId); });
  return added.ok() ? Status::Ok() : added.status();
}

Status ThesaurusWriter::Finish() {
  Status status = m_db.Execute(
      QStringLiteral("CREATE UNIQUE INDEX idxWordsKey ON tblWords (WordKey);"
                     "CREATE INDEX idxWordDescriptionsWord ON tblWordDescriptions (WordId, Type, Sense);"
                     "CREATE INDEX idxSynonymsWDId ON tblSynonyms (WDId);"));
  if (status.ok()) status = m_db.Commit();
  // The file is closed whether or not the index creation or the commit succeeded.
  m_db.Close();
  return status;
}

}  // namespace tavik
