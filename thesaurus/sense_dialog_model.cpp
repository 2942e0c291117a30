// The word-sense dialog's behaviour; the window only shows View().
#include "thesaurus/sense_dialog_model.h"

#include <utility>

#include "thesaurus/sense_caption.h"

namespace tavik {

namespace {
// Types run kNoun..kAdverb and index the four-slot arrays as type - 1; usage 0 (no part of speech
// chosen) fails, which keeps the paging and check handlers from indexing with -1.
bool ValidType(int type) { return type >= kNoun && type <= kAdverb; }
}  // namespace

SenseDialogModel::SenseDialogModel(ThesaurusStore& store, QString setupDir, LogSink& log)
    : m_store(store), m_setupDir(std::move(setupDir)), m_log(log) {}

// Only the page buttons are reset; the defined words and the current selection carry over into the
// next search.
void SenseDialogModel::Init() { m_view.page.buttonsVisible = false; }

void SenseDialogModel::SetWords(const QStringList& words) {
  m_view.queryWords = words;
  // With no row selected, AddToDefined does nothing until the user picks a query word again.
  m_view.queryRow = -1;
}

void SenseDialogModel::SetSynonyms(const QString& word) {
  // The flags start empty; LoadWord then sizes each list to that word's sense count, all false.
  m_current = SenseSelection{word, {}};
  LoadWord(word);
}

void SenseDialogModel::SelectQueryWord(int row) {
  if (row < 0 || row >= m_view.queryWords.size()) return;
  m_view.queryRow = row;
  // Clearing the other list's row keeps at most one list selected.
  m_view.definedRow = -1;
  SetSynonyms(m_view.queryWords[row]);
}

void SenseDialogModel::SelectDefinedWord(int row) {
  if (row < 0 || row >= m_defined.size()) return;
  m_view.definedRow = row;
  m_view.queryRow = -1;
  // A copy: changes made through the boxes stay in m_current and reach m_defined only through
  // AddToDefined. LoadWord's resize keeps the copied flags.
  m_current = m_defined[row];
  LoadWord(m_current.word);
}

void SenseDialogModel::LoadWord(const QString& word) {
  // The store is closed only when this call opened it; the read still runs when opening fails.
  const bool open = m_store.OpenThesaurusDb(m_setupDir);
  m_store.GetWordSenses(word, m_senses);  // a store that is not open: a word without senses
  if (open) m_store.CloseThesaurusDb();

  m_view.intro = word;
  m_view.page.buttonsVisible = false;
  // Every box is hidden and usage is 0, so nothing shows until ChooseUsage picks a part of speech.
  for (SenseBox& box : m_view.boxes) box.visible = false;
  m_view.usage = 0;
  m_current.word = word;
  for (int type = kNoun; type <= kAdverb; ++type) {
    m_view.usageEnabled[type - 1] = SenseCount(type) > 0;
    // resize keeps existing flags and fills new slots with false, so a defined word's copied
    // choices survive the load.
    m_current.flags[type - 1].resize(SenseCount(type), false);
  }
}

int SenseDialogModel::SenseCount(int type) const {
  const QList<WordSense>* senses = m_senses.ForType(type);
  // A type with no senses may have no list; it counts as 0, which disables its button.
  return senses ? static_cast<int>(senses->size()) : 0;
}

void SenseDialogModel::ChooseUsage(int type) {
  // usageEnabled comes from LoadWord, so only a type with at least one sense gets through and
  // DrawPage can rely on its list.
  if (!ValidType(type) || !m_view.usageEnabled[type - 1]) return;
  m_view.usage = type;
  // Each switch of part of speech starts at the first page; the flags of every type stay in
  // m_current.
  m_view.page = FirstSensePage(SenseCount(type));
  DrawPage();
}

void SenseDialogModel::NextPage() {
  if (!ValidType(m_view.usage)) return;
  m_view.page = NextSensePage(m_view.page, SenseCount(m_view.usage));
  DrawPage();
}

void SenseDialogModel::PreviousPage() {
  if (!ValidType(m_view.usage)) return;
  m_view.page = PreviousSensePage(m_view.page);
  DrawPage();
}

void SenseDialogModel::DrawPage() {
  // usage is non-zero only after ChooseUsage accepted an enabled type, which needed SenseCount >
  // 0, so ForType gives a list here.
  const QList<WordSense>& senses = *m_senses.ForType(m_view.usage);
  const QList<bool>& flags = m_current.flags[m_view.usage - 1];
  for (int box = 0; box < kSenseBoxes; ++box) {
    SenseBox& shown = m_view.boxes[box];
    const int sense = m_view.page.first + box;  // 1-based
    // Example: on page first 6, last 10, box 3 shows sense 9. A page with first 0 hides every box,
    // and the last page is cut at the sense count.
    shown.visible = m_view.page.first > 0 && sense <= m_view.page.last && sense <= senses.size();
    if (!shown.visible) continue;
    shown.caption = SenseCaption(sense, senses[sense - 1]);
    // value() with a default shows an unchecked box when the flag list is shorter than the sense
    // list.
    shown.checked = flags.value(sense - 1, false);
  }
}

void SenseDialogModel::CheckSense(int box, bool checked) {
  if (box < 0 || box >= kSenseBoxes || !m_view.boxes[box].visible || !ValidType(m_view.usage)) return;
  QList<bool>& flags = m_current.flags[m_view.usage - 1];
  // Turns the box into a 0-based flag index: box 4 on the page starting at 3 is sense 7, index 6.
  const int index = m_view.page.first + box - 1;
  if (index >= flags.size()) return;
  flags[index] = checked;
  m_view.boxes[box].checked = checked;
}

qsizetype SenseDialogModel::FindDefined(const QString& word) const {
  for (qsizetype i = 0; i < m_defined.size(); ++i) {
    if (m_defined[i].word == word) return i;
  }
  return -1;
}

void SenseDialogModel::AddToDefined() {
  if (m_view.queryRow < 0 || m_view.queryRow >= m_view.queryWords.size()) return;
  const QString& word = m_view.queryWords[m_view.queryRow];
  const qsizetype existing = FindDefined(word);
  if (existing >= 0) {
    // A word defined again is overwritten in place; its row in definedWords stays, so the list
    // keeps one entry per word.
    m_defined[existing] = m_current;
  } else {
    m_defined.append(m_current);
    // m_defined and definedWords are appended together, so row i of lstDWords is m_defined[i], as
    // SelectDefinedWord needs.
    m_view.definedWords.append(word);
  }
}

QStringList SenseDialogModel::GetSynonymsForWord(const QString& word) {
  // Loading the word resets the current selection and the dialog's view as a side effect, and it
  // refreshes m_senses used below.
  SetSynonyms(word);
  QStringList synonyms{word};
  const qsizetype defined = FindDefined(word);
  if (defined < 0) return synonyms;
  const SenseSelection& chosen = m_defined[defined];
  for (int type = kNoun; type <= kAdverb; ++type) {
    const QList<WordSense>& senses = *m_senses.ForType(type);
    const QList<bool>& flags = chosen.flags[type - 1];
    // The flags are the ones saved when the word was defined; the store read just now may have
    // fewer senses, for example when it could not be opened.
    for (qsizetype i = 0; i < flags.size(); ++i) {
      if (!flags[i]) continue;
      if (i >= senses.size()) {
        m_log.LogMessage(QStringLiteral("ERROR: Failed to retrieve synonyms."), kOutputLog);
        // Stops at the first checked sense that is missing and returns only the synonyms gathered
        // so far.
        return synonyms;
      }
      // Synonyms are appended unchanged, so a repeated word or the word itself can appear more
      // than once.
      synonyms += senses[i].Synonyms;
    }
  }
  return synonyms;
}

}  // namespace tavik
