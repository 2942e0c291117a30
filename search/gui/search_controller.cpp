// Widget events to the search command and its control state back to the widgets.
#include "search/gui/search_controller.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "app/session.h"
#include "indexer/convert/conversion_service.h"
#include "indexer/convert/document_text.h"
#include "options/options.h"
#include "storage/personal_store.h"
#include "storage/stop_words_store.h"
#include "storage/thesaurus_store.h"
#include "storage/word_index.h"

namespace tavik {

SearchController::SearchController(const SearchTabWidgets& widgets, Session& session, SynonymChooser& chooser,
                                   AddQueryNodesFn addQueryNodes, QObject* parent)
    : QObject(parent),
      m_w(widgets),
      m_session(session),
      m_core(SearchServices{session.state(), session.log(), m_pump, session.prompt(), session.wordIndex(),
                            [&session](const QString& w) { return session.stopWords().IsStopWord(w); },
                            [&session](const QString& path) {
                              return ExtractText(path, session.converter().Options());
                            }},
             session.Queries, session.QueryCapacity) {
  m_core.SetSynonymChooser(&chooser);
  m_core.SetAddQueryNodes(std::move(addQueryNodes));
  m_core.SetPersonalStore(&session.personal());
  m_core.SetThesaurusStore(&session.thesaurus());
  m_core.SetOnChanged([this] { ShowControls(); });
  Connect();
  ShowState();
}

void SearchController::Connect() {
  connect(m_w.cmdSearch, &QPushButton::clicked, this, [this] { Search(); });
  connect(m_w.txtSearchQuery, &QLineEdit::returnPressed, this, [this] {
    if (m_w.cmdSearch->isEnabled()) Search();
  });
  connect(m_w.cmdSearchStop, &QPushButton::clicked, this, [this] { m_core.cmdSearchStop_Click(); });
  connect(m_w.optAllWords, &QRadioButton::toggled, this, [this](bool on) {
    if (on) m_core.optAllWords_Click();
  });
  connect(m_w.optAnyWords, &QRadioButton::toggled, this, [this](bool on) {
    if (on) m_core.optAnyWords_Click();
  });
  connect(m_w.optIntelligentPhrase, &QRadioButton::toggled, this, [this](bool on) {
    if (on) m_core.optIntelligentPhrase_Click();
  });
  connect(m_w.optExactPhrase, &QRadioButton::toggled, this, [this](bool on) {
    if (on) m_core.optExactPhrase_Click();
  });
  connect(m_w.chkMaxResIgnore, &QCheckBox::toggled, this, [this](bool on) {
    m_core.tab.chkMaxResIgnore = on;
    m_core.chkMaxResIgnore_Click();
  });
  connect(m_w.chkUseThesaurus, &QCheckBox::clicked, this, [this](bool on) {
    m_core.tab.chkUseThesaurus = on;
    m_core.chkUseThesaurus_Click();
  });
  // The typed maximum is taken over when the box is left, and again before
  // each search (a value the box's validator holds back is refused then).
  connect(m_w.txtMaxResult, &QLineEdit::editingFinished, this, [this] {
    m_core.tab.txtMaxResult = m_w.txtMaxResult->text();
    m_core.txtMaxResult_Validate();
  });
}

void SearchController::Search() {
  m_core.tab.txtSearchQuery = m_w.txtSearchQuery->text();
  m_core.tab.txtMaxResult = m_w.txtMaxResult->text();
  m_core.SetSourceFilter(m_session.options());
  m_core.cmdSearch_Click();
}

void SearchController::ShowState() {
  const SharedState& state = m_session.state();
  m_core.tab.txtMaxResult = QString::number(state.MaxResults);
  m_core.tab.chkMaxResIgnore = state.IgnoreMaxResults;
  m_core.tab.chkUseThesaurus = state.UseThesaurus;
  m_core.tab.cmdSearchEnabled = !state.SearchBusy;
  m_core.tab.cmdSearchStopEnabled = state.SearchBusy;
  QRadioButton* type[] = {m_w.optAllWords, m_w.optAnyWords, m_w.optIntelligentPhrase, m_w.optExactPhrase};
  if (state.QueryType >= kAllWords && state.QueryType <= kExactPhrase) {
    const QSignalBlocker block(type[state.QueryType - 1]);
    type[state.QueryType - 1]->setChecked(true);
  }
  {
    const QSignalBlocker block(m_w.chkMaxResIgnore);
    m_w.chkMaxResIgnore->setChecked(state.IgnoreMaxResults);
  }
  ShowControls();
}

void SearchController::ShowControls() {
  const SearchTab& tab = m_core.tab;
  {
    const QSignalBlocker block(m_w.txtMaxResult);
    if (m_w.txtMaxResult->text() != tab.txtMaxResult) m_w.txtMaxResult->setText(tab.txtMaxResult);
  }
  {
    const QSignalBlocker block(m_w.chkUseThesaurus);
    m_w.chkUseThesaurus->setChecked(tab.chkUseThesaurus);
  }
  m_w.cmdSearch->setEnabled(tab.cmdSearchEnabled);
  m_w.cmdSearchStop->setEnabled(tab.cmdSearchStopEnabled);
}

}  // namespace tavik
