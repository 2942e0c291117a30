// The thesaurus store: Thesaurus.mdb in the setup directory, encrypted with the store
// password and only read by the program. A word has senses per part of speech, each
// with a description and the other words of the sense as synonyms. Words are found
// without regard to letter case; single quotes in a looked-up word count as blanks.
// ThesaurusWriter, beside the reader, is how the build tool (and tests) make a store,
// so the tables are defined in this one module.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "common/program_files.h"
#include "common/result.h"
#include "storage/database.h"

namespace tavik {

// Part-of-speech codes of tblWordDescriptions.Type.
inline constexpr int kNoun = 1;
inline constexpr int kVerb = 2;
inline constexpr int kAdjective = 3;
inline constexpr int kAdverb = 4;

struct WordSense {
  QString Description;
  int Sense = 0;         // the sense number within its part of speech, from 1
  QStringList Synonyms;  // the other words of the sense, in the store's order
};

// All senses of one word, by part of speech, each list in sense order.
struct WordSenses {
  QString Word;
  QList<WordSense> nouns;
  QList<WordSense> verbs;
  QList<WordSense> adjs;
  QList<WordSense> advs;

  // The list of one part-of-speech code (1..4); nullptr for any other code.
  QList<WordSense>* ForType(int type);
  const QList<WordSense>* ForType(int type) const;
};

// Every single quote replaced by a blank, then blanks trimmed from both ends.
QString BlankQuotes(const QString& text);
// The key a word is stored and found under: FoldKey of BlankQuotes. Two spellings
// with one key are one word of the thesaurus.
QString ThesaurusWordKey(const QString& word);

class ThesaurusStore {
 public:
  // Opens setupDir + "Thesaurus.mdb" (setupDir a prefix used as given) read-only with
  // the store password. False when the file is missing, the password is wrong or the
  // file lacks the thesaurus tables.
  [[nodiscard]] bool OpenThesaurusDb(const QString& setupDir);
  // Closes; true always, also when nothing is open.
  bool CloseThesaurusDb();
  bool IsOpen() const { return m_db.IsOpen(); }

  // Fills senses for the word: Word is the word as given; the lists stay empty when
  // the word is unknown or the store is not open.
  void GetWordSenses(const QString& word, WordSenses& senses);
  // The Id of the word, after blanking its quotes in place (BlankQuotes); -1 when
  // absent or on failure.
  qint64 GetThesaurusWordId(QString& word);
  // The senses of one part of speech in sense order; false (list empty) on failure.
  bool LoadWordSenses(qint64 wordId, int type, QList<WordSense>& list);
  // The synonym words of one sense; ids that resolve to no word are skipped. False
  // (list empty) on failure.
  bool LoadSynonyms(qint64 wdId, QStringList& synonyms);
  // The word or description with that Id; "" when absent or on failure.
  QString GetThesaurusWord(qint64 id);
  QString GetDescription(qint64 id);

 private:
  Database m_db;
};

// Builds a new store in one transaction. Rows are added in the order the reader
// should return them (senses by number, synonyms in order); the indexes that make
// the reader's lookups index seeks are made by Finish. A word's key ignores letter
// case and quotes, so each key may be added once.
class ThesaurusWriter {
 public:
  // Creates the file with its tables; fails when it already exists.
  Status Create(const QString& path, const QString& password);
  Result<qint64> AddWord(const QString& word);
  Result<qint64> AddDescription(const QString& description);
  // Returns the WDId of the new sense.
  Result<qint64> AddWordSense(qint64 wordId, int type, int sense, qint64 descriptionId);
  Status AddSynonym(qint64 wdId, qint64 synonymId);
  // Makes the indexes and commits; the store is complete only after this.
  Status Finish();

 private:
  // Binds and runs the statement for `sql`; the new row's id.
  Result<qint64> Insert(const QString& sql, const std::function<Status(Statement&)>& bind);

  Database m_db;
};

}  // namespace tavik
