// Tables: tblWords (Id, Word, WordKey), tblWordDescriptions (WDId, WordId, Type, Sense,
// DescriptionId), tblDescriptions (Id, Description), tblSynonyms (Id, WDId, SynonymId).
// WordKey is FoldKey(BlankQuotes(Word)) so a lookup of a word whose quotes were
// blanked still finds a stored word that has them ("o'clock"). Every read statement
// is prepared at open and is an index seek.
#include "storage/thesaurus_store.h"

#include <QFileInfo>

#include "common/native_files.h"

namespace tavik {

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

const QList<WordSense>* WordSenses::ForType(int type) const {
  return const_cast<WordSenses*>(this)->ForType(type);
}

QString BlankQuotes(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('\''), QLatin1Char(' '));
  qsizetype begin = 0;
  qsizetype end = out.size();
  while (begin < end && out[begin] == u' ') ++begin;
  while (end > begin && out[end - 1] == u' ') --end;
  return out.sliced(begin, end - begin);
}

QString ThesaurusWordKey(const QString& word) { return FoldKey(BlankQuotes(word)); }

bool ThesaurusStore::OpenThesaurusDb(const QString& setupDir) {
  CloseThesaurusDb();
  if (!m_db.Open(setupDir + QLatin1String(kThesaurusFileName), StorePassword(), OpenMode::ReadOnly).ok())
    return false;
  struct {
    Statement* target;
    const char* sql;
  } const statements[] = {
      {&m_wordId, "SELECT Id FROM tblWords WHERE WordKey = ?;"},
      {&m_senses,
       "SELECT WDId, Sense, DescriptionId FROM tblWordDescriptions WHERE WordId = ? AND Type = ? ORDER BY "
       "Sense;"},
      {&m_synonyms, "SELECT SynonymId FROM tblSynonyms WHERE WDId = ? ORDER BY Id;"},
      {&m_word, "SELECT Word FROM tblWords WHERE Id = ?;"},
      {&m_description, "SELECT Description FROM tblDescriptions WHERE Id = ?;"},
  };
  for (const auto& s : statements) {
    Result<Statement> st = m_db.Prepare(QString::fromLatin1(s.sql));
    if (!st.ok()) {
      CloseThesaurusDb();
      return false;
    }
    *s.target = std::move(*st);
  }
  return true;
}

bool ThesaurusStore::CloseThesaurusDb() {
  for (Statement* st : {&m_wordId, &m_senses, &m_synonyms, &m_word, &m_description}) *st = Statement();
  m_db.Close();
  return true;
}

void ThesaurusStore::GetWordSenses(const QString& word, WordSenses& senses) {
  senses = WordSenses();
  senses.Word = word;
  QString key = word;
  const qint64 id = GetThesaurusWordId(key);
  if (id <= 0) return;
  for (int type = kNoun; type <= kAdverb; ++type) LoadWordSenses(id, type, *senses.ForType(type));
}

qint64 ThesaurusStore::GetThesaurusWordId(QString& word) {
  word = BlankQuotes(word);
  if (!IsOpen() || !m_wordId.BindAll(ThesaurusWordKey(word)).ok()) return -1;
  Result<bool> row = m_wordId.Next();
  const qint64 id = (row.ok() && *row) ? m_wordId.Int(0) : -1;
  m_wordId.Reset();
  return id;
}

bool ThesaurusStore::LoadWordSenses(qint64 wordId, int type, QList<WordSense>& list) {
  list.clear();
  if (!IsOpen() || !m_senses.BindAll(wordId, type).ok()) return false;
  struct Row {
    qint64 wdId, sense, descriptionId;
  };
  QList<Row> rows;
  for (;;) {
    Result<bool> row = m_senses.Next();
    if (!row.ok()) {
      m_senses.Reset();
      return false;
    }
    if (!*row) break;
    rows.append({m_senses.Int(0), m_senses.Int(1), m_senses.Int(2)});
  }
  m_senses.Reset();
  list.reserve(rows.size());
  for (const Row& r : rows) {
    WordSense sense;
    sense.Description = GetDescription(r.descriptionId);
    sense.Sense = static_cast<int>(r.sense);
    LoadSynonyms(r.wdId, sense.Synonyms);
    list.append(std::move(sense));
  }
  return true;
}

bool ThesaurusStore::LoadSynonyms(qint64 wdId, QStringList& synonyms) {
  synonyms.clear();
  if (!IsOpen() || !m_synonyms.BindAll(wdId).ok()) return false;
  QList<qint64> ids;
  for (;;) {
    Result<bool> row = m_synonyms.Next();
    if (!row.ok()) {
      m_synonyms.Reset();
      return false;
    }
    if (!*row) break;
    ids.append(m_synonyms.Int(0));
  }
  m_synonyms.Reset();
  for (qint64 id : ids) {
    QString word = GetThesaurusWord(id);
    if (!word.isEmpty()) synonyms.append(std::move(word));
  }
  return true;
}

namespace {

// The text of column 0 of the one row that `st` finds for id; "" when none.
QString TextById(bool open, Statement& st, qint64 id) {
  if (!open || !st.BindAll(id).ok()) return QString();
  Result<bool> row = st.Next();
  QString text = (row.ok() && *row) ? st.Text(0) : QString();
  st.Reset();
  return text;
}

}  // namespace

QString ThesaurusStore::GetThesaurusWord(qint64 id) { return TextById(IsOpen(), m_word, id); }

QString ThesaurusStore::GetDescription(qint64 id) { return TextById(IsOpen(), m_description, id); }

Status ThesaurusWriter::Create(const QString& path, const QString& password) {
  if (PathExists(path)) return Status::Error(ErrorKind::Invalid, path + QStringLiteral(": already exists"));
  Status status = m_db.Open(path, password, OpenMode::Create);
  if (status.ok())
    status = m_db.Execute(QStringLiteral(
        "CREATE TABLE tblWords (Id INTEGER PRIMARY KEY, Word TEXT NOT NULL, WordKey TEXT NOT NULL);"
        "CREATE TABLE tblDescriptions (Id INTEGER PRIMARY KEY, Description TEXT NOT NULL);"
        "CREATE TABLE tblWordDescriptions (WDId INTEGER PRIMARY KEY, WordId INTEGER NOT NULL,"
        " Type INTEGER NOT NULL, Sense INTEGER NOT NULL, DescriptionId INTEGER NOT NULL);"
        "CREATE TABLE tblSynonyms (Id INTEGER PRIMARY KEY, WDId INTEGER NOT NULL, SynonymId INTEGER NOT "
        "NULL);"));
  if (status.ok()) status = m_db.Begin();
  struct {
    Statement* target;
    const char* sql;
  } const statements[] = {
      {&m_addWord, "INSERT INTO tblWords (Word, WordKey) VALUES (?, ?);"},
      {&m_addDescription, "INSERT INTO tblDescriptions (Description) VALUES (?);"},
      {&m_addSense,
       "INSERT INTO tblWordDescriptions (WordId, Type, Sense, DescriptionId) VALUES (?, ?, ?, ?);"},
      {&m_addSynonym, "INSERT INTO tblSynonyms (WDId, SynonymId) VALUES (?, ?);"},
  };
  for (const auto& s : statements) {
    if (!status.ok()) break;
    Result<Statement> st = m_db.Prepare(QString::fromLatin1(s.sql));
    if (st.ok())
      *s.target = std::move(*st);
    else
      status = st.status();
  }
  return status;
}

Result<qint64> ThesaurusWriter::Insert(Statement& st) {
  Status status = st.Run();
  if (!status.ok()) return status;
  return m_db.LastInsertId();
}

Result<qint64> ThesaurusWriter::AddWord(const QString& word) {
  Status status = m_addWord.BindAll(word, ThesaurusWordKey(word));
  if (!status.ok()) return status;
  return Insert(m_addWord);
}

Result<qint64> ThesaurusWriter::AddDescription(const QString& description) {
  Status status = m_addDescription.BindAll(description);
  if (!status.ok()) return status;
  return Insert(m_addDescription);
}

Result<qint64> ThesaurusWriter::AddWordSense(qint64 wordId, int type, int sense, qint64 descriptionId) {
  Status status = m_addSense.BindAll(wordId, type, sense, descriptionId);
  if (!status.ok()) return status;
  return Insert(m_addSense);
}

Status ThesaurusWriter::AddSynonym(qint64 wdId, qint64 synonymId) {
  Status status = m_addSynonym.BindAll(wdId, synonymId);
  if (!status.ok()) return status;
  return m_addSynonym.Run();
}

Status ThesaurusWriter::Finish() {
  for (Statement* st : {&m_addWord, &m_addDescription, &m_addSense, &m_addSynonym}) *st = Statement();
  Status status = m_db.Execute(
      QStringLiteral("CREATE UNIQUE INDEX idxWordsKey ON tblWords (WordKey);"
                     "CREATE INDEX idxWordDescriptionsWord ON tblWordDescriptions (WordId, Type, Sense);"
                     "CREATE INDEX idxSynonymsWDId ON tblSynonyms (WDId);"));
  if (status.ok()) status = m_db.Commit();
  m_db.Close();
  return status;
}

}  // namespace tavik
