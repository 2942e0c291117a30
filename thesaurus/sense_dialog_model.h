// What the word-sense dialog (frmThesaurus) knows and does, without a window: the
// query words, the current word with its senses and check flags, the defined words
// with their choices, the chosen part of speech and the page of senses on show. The
// window forwards each control's event here and then shows View(). One model lives
// as long as the dialog, which lives for the whole run, so defined words carry over
// from one search to the next.
// A presentation model: it keeps the dialog's control names.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

#include "common/ports.h"
#include "storage/thesaurus_store.h"
#include "thesaurus/sense_page.h"

namespace tavik {

// One word's choices: a check flag for every sense of each part of speech, indexed
// [type - 1][sense - 1].
struct SenseSelection {
  QString word;
  std::array<QList<bool>, 4> flags;
};

struct SenseBox {
  bool visible = false;
  bool checked = false;
  QString caption;
};

// The state of every control of the dialog.
struct SenseDialogView {
  QStringList queryWords;    // lstQWords
  int queryRow = -1;         // its selected row, -1 for none
  QStringList definedWords;  // lstDWords, in the order the words were defined
  int definedRow = -1;
  QString intro;  // lblIntro: the current word
  // The part-of-speech buttons optNoun, optVerb, optAdj, optAdv by type - 1.
  std::array<bool, 4> usageEnabled{};
  int usage = 0;                            // the type whose button is on; 0 when all are off
  SensePage page;                           // the shown senses and the two page buttons
  std::array<SenseBox, kSenseBoxes> boxes;  // chkArray 0..4
};

class SenseDialogModel {
 public:
  // Each word load opens the store of setupDir, reads and closes it again, so a
  // store handle shared with the search option is closed after a load. The log
  // receives the one error of GetSynonymsForWord.
  SenseDialogModel(ThesaurusStore& store, QString setupDir, LogSink& log);

  const SenseDialogView& View() const { return m_view; }
  const SenseSelection& Current() const { return m_current; }
  const WordSenses& Senses() const { return m_senses; }

  // Called by the search before showing the dialog: hides both page buttons.
  void Init();
  // Replaces the query words (no row selected). Defined words stay.
  void SetWords(const QStringList& words);
  // Makes the word current: loads its senses, all flags clear.
  void SetSynonyms(const QString& word);

  // lstQWords_Click: clears the defined-word selection, loads that query word with
  // clear flags. Rows out of range are ignored.
  void SelectQueryWord(int row);
  // lstDWords_Click: clears the query-word selection, takes a copy of that defined
  // word's choices as the current selection and loads the word, so they show.
  void SelectDefinedWord(int row);
  // optNoun/optVerb/optAdj/optAdv turned on (type 1-4): that part of speech becomes
  // current and, when it has senses, its first page is shown. Ignored while that
  // button is disabled.
  void ChooseUsage(int type);
  // cmdNextPage_Click and cmdPreviousPage_Click (sense_page.h); the page is redrawn.
  void NextPage();
  void PreviousPage();
  // chkArray_Click: sets the flag of the sense that box shows. Hidden boxes ignored.
  void CheckSense(int box, bool checked);
  // cmdAdd_Click: the query word selected in lstQWords (none: nothing happens)
  // becomes a defined word with the current choices, replacing its earlier ones
  // when it is defined already (the list keeps one entry per word).
  void AddToDefined();

  // The word's synonym list, the word itself first. Loads the word as current. A
  // word that is not defined, or has no checked sense, gives the word alone;
  // otherwise every synonym of every checked sense follows, nouns, verbs,
  // adjectives, adverbs, each in sense order, unchanged and not deduplicated. A
  // checked sense the store no longer has (it could not be opened, say) logs
  // "ERROR: Failed to retrieve synonyms." to the output log and ends the list
  // where it is.
  QStringList GetSynonymsForWord(const QString& word);

  // The defined words' choices in lstDWords order.
  const QList<SenseSelection>& DefinedWords() const { return m_defined; }

 private:
  // Reads the word's senses (open, read, close), shows the word with every box and
  // page button hidden and each part-of-speech button off and enabled by its
  // senses, and fits the current flags to the sense counts (new flags clear).
  void LoadWord(const QString& word);
  void DrawPage();
  int SenseCount(int type) const;
  qsizetype FindDefined(const QString& word) const;

  ThesaurusStore& m_store;
  QString m_setupDir;
  LogSink& m_log;
  WordSenses m_senses;
  SenseSelection m_current;
  QList<SenseSelection> m_defined;
  SenseDialogView m_view;
};

}  // namespace tavik
