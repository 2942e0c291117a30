// How a search gets synonyms for its query words: the user picks word senses in the
// word-sense dialog (gui/), or a script stands in for the user (tavik-cli, tests).
#pragma once

#include <QList>
#include <QStringList>

namespace tavik {

class SynonymChooser {
 public:
  virtual ~SynonymChooser() = default;
  // Lets the user choose for the words and returns when the choice is over (the
  // dialog runs events until it is closed). Returns one list per word, in order,
  // each beginning with the word itself followed by the chosen synonyms.
  virtual QList<QStringList> ChooseSynonyms(const QStringList& words) = 0;
};

}  // namespace tavik
