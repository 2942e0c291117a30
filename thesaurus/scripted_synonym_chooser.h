// A SynonymChooser that answers from a fixed table instead of asking the user:
// what tavik-cli's --synonyms options and the search tests use.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "common/result.h"
#include "thesaurus/synonym_chooser.h"

namespace tavik {

class ScriptedSynonymChooser final : public SynonymChooser {
 public:
  // The word's synonyms (without the word itself); a later call for the same word
  // replaces the earlier ones. Words are matched exactly, as the dialog matches
  // defined words, so give them as the prepared query has them (lower case).
  void Define(const QString& word, const QStringList& synonyms);
  // One "WORD=SYN1,SYN2" option: blanks around each item are trimmed and empty
  // items dropped, so "WORD=" defines the word with no synonyms. Invalid when the
  // "=" is missing or the word is empty.
  Status DefineFromOption(const QString& option);

  // Each word followed by its defined synonyms; a word never defined stands alone.
  QList<QStringList> ChooseSynonyms(const QStringList& words) override;
  // How many times ChooseSynonyms was called (a search with the thesaurus off must
  // not ask).
  int Calls() const { return m_calls; }

 private:
  QHash<QString, QStringList> m_synonyms;
  int m_calls = 0;
};

}  // namespace tavik
