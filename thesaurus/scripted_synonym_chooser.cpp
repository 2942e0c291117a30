// ScriptedSynonymChooser: the table and the parsing of "WORD=SYN1,SYN2".
#include "thesaurus/scripted_synonym_chooser.h"

namespace tavik {

void ScriptedSynonymChooser::Define(const QString& word, const QStringList& synonyms) {
  m_synonyms.insert(word, synonyms);
}

Status ScriptedSynonymChooser::DefineFromOption(const QString& option) {
  // With no "=", indexOf gives -1 and the word is forced empty, so one isEmpty check rejects both
  // a missing "=" ("house") and a blank word (" =firm").
  const qsizetype equals = option.indexOf(u'=');
  const QString word = equals < 0 ? QString() : option.left(equals).trimmed();
  if (word.isEmpty()) {
    return Status::Error(ErrorKind::Invalid,
                         QStringLiteral("expected WORD=SYN1,SYN2 but got \"%1\"").arg(option));
  }
  QStringList synonyms;
  // sliced(equals + 1) keeps everything after the first "=" only, so "x=a=b" yields the single
  // synonym "a=b".
  for (const QString& item : option.sliced(equals + 1).split(u',')) {
    const QString synonym = item.trimmed();
    if (!synonym.isEmpty()) synonyms.append(synonym);
  }
  Define(word, synonyms);
  return Status::Ok();
}

QList<QStringList> ScriptedSynonymChooser::ChooseSynonyms(const QStringList& words) {
  ++m_calls;
  QList<QStringList> lists;
  lists.reserve(words.size());
  // The word always leads its list; value() gives an empty list for a word never defined, so that
  // word comes back alone.
  for (const QString& word : words) lists.append(QStringList{word} + m_synonyms.value(word));
  return lists;
}

}  // namespace tavik
