// frmThesaurus, "Word Senses": the window in which the user picks, for each query
// word, the senses whose synonyms join the search. Made once and kept for the run
// (hidden by Exit, never destroyed), so defined words carry over between searches.
// The behaviour is SenseDialogModel's; this class forwards events and shows its view.
#pragma once

#include <QDialog>
#include <array>

#include "thesaurus/sense_dialog_model.h"
#include "thesaurus/synonym_chooser.h"

class QCheckBox;
class QEventLoop;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tavik {

class ThesaurusDialog final : public QDialog, public SynonymChooser {
  Q_OBJECT

 public:
  // Word loads open the store of setupDir and close it again (see SenseDialogModel).
  ThesaurusDialog(ThesaurusStore& store, const QString& setupDir, LogSink& log, QWidget* parent = nullptr);

  // What the search calls: Init, show, SetWords, then waits, running events, until
  // the dialog is hidden (Exit, Escape or the window's close button), and then asks
  // GetSynonymsForWord for each word. The dialog is not modal: the main window
  // stays usable meanwhile.
  QList<QStringList> ChooseSynonyms(const QStringList& words) override;

  void Init();
  void SetWords(const QStringList& words);
  QStringList GetSynonymsForWord(const QString& word);
  void SetSynonyms(const QString& word);

  SenseDialogModel& model() { return m_model; }

  // Escape hides the dialog as Exit does.
  void reject() override;

  // Controls, named as their objectName.
  QListWidget* lstQWords = nullptr;
  QListWidget* lstDWords = nullptr;
  QPushButton* cmdAdd = nullptr;
  QGroupBox* fraWordUsages = nullptr;
  std::array<QRadioButton*, 4> optUsage{};         // optNoun, optVerb, optAdj, optAdv
  std::array<QCheckBox*, kSenseBoxes> chkArray{};  // objectNames chkArray0..chkArray4
  QPushButton* cmdPreviousPage = nullptr;
  QPushButton* cmdNextPage = nullptr;
  QLabel* lblIntro2 = nullptr;
  QLabel* lblIntro = nullptr;
  QPushButton* cmdThesaurusExit = nullptr;

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void BuildControls();
  void Connect();
  // Copies the model's view onto the controls without firing their handlers.
  void Render();

  SenseDialogModel m_model;
  QEventLoop* m_waiting = nullptr;  // set while ChooseSynonyms waits for the hide
};

}  // namespace tavik
