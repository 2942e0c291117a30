// Widget events to the search command and its control state back to the widgets.
#include "search/gui/search_controller.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace tavik {

// Members initialize in declaration order, so m_state binds to services.search.state before
// services.search is moved into m_core.
SearchController::SearchController(const SearchTabWidgets& widgets, SearchTabServices services,
                                   SynonymChooser& chooser, AddQueryNodesFn addQueryNodes, QObject* parent)
    : QObject(parent),
      m_w(widgets),
      m_state(services.search.state),
      m_sourceFilter(std::move(services.sourceFilter)),
      m_core(std::move(services.search), services.queries) {
  m_core.SetSynonymChooser(&chooser);
  m_core.SetAddQueryNodes(std::move(addQueryNodes));
  // The service's reference members point at the stores themselves, so these addresses stay valid
  // after the by-value services is gone.
  m_core.SetPersonalStore(&services.personal);
  m_core.SetThesaurusStore(&services.thesaurus);
  // Any change the command reports redraws the thesaurus box and the two buttons.
  m_core.SetOnChanged([this] { ShowControls(); });
  Connect();
  ShowState();
}

void SearchController::Connect() {
  connect(m_w.cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
  // Return searches only while the Search button is enabled, that is while no search is busy.
  connect(m_w.txtSearchQuery, &QLineEdit::returnPressed, this, [this] {
    if (m_w.cmdSearch->isEnabled()) cmdSearch_Click();
  });
  connect(m_w.cmdSearchStop, &QPushButton::clicked, this, [this] { cmdSearchStop_Click(); });
  const std::pair<QRadioButton*, int> types[] = {{m_w.optAllWords, kAllWords},
                                                 {m_w.optAnyWords, kAnyWords},
                                                 {m_w.optIntelligentPhrase, kIntelligentPhrase},
                                                 {m_w.optExactPhrase, kExactPhrase}};
  for (const auto& [button, type] : types)
    connect(button, &QRadioButton::toggled, this, [this, type = type](bool on) {
      if (on) m_core.SetQueryType(type);
    });
  connect(m_w.chkMaxResIgnore, &QCheckBox::toggled, this, [this](bool on) { chkMaxResIgnore_Click(on); });
  connect(m_w.chkUseThesaurus, &QCheckBox::clicked, this, [this](bool on) { chkUseThesaurus_Click(on); });
  // The typed maximum is taken over when the box is left, and again before
  // each search (a value the box's validator holds back is refused then).
  connect(m_w.txtMaxResult, &QLineEdit::editingFinished, this, [this] { txtMaxResult_Validate(); });
}

void SearchController::txtMaxResult_Validate() {
  // A refused text puts the current maximum back in the box, with its signals blocked while the
  // text is set.
  if (m_core.SetMaxResults(m_w.txtMaxResult->text())) return;
  const QSignalBlocker block(m_w.txtMaxResult);
  m_w.txtMaxResult->setText(QString::number(m_state.MaxResults));
}

void SearchController::cmdSearch_Click() {
  // The guard covers callers other than the disabled button.
  if (m_state.SearchBusy) return;
  txtMaxResult_Validate();
  // The filter is asked for at each search because the options may be made after this controller;
  // null means no filter.
  m_core.SetSourceFilter(m_sourceFilter ? m_sourceFilter() : nullptr);
  m_core.Search(m_core.CurrentRequest(m_w.txtSearchQuery->text()));
}

void SearchController::ShowState() {
  QRadioButton* type[] = {m_w.optAllWords, m_w.optAnyWords, m_w.optIntelligentPhrase, m_w.optExactPhrase};
  // A query type outside the four leaves the buttons as they are; blocking keeps setChecked from
  // calling SetQueryType back.
  if (m_state.QueryType >= kAllWords && m_state.QueryType <= kExactPhrase) {
    const QSignalBlocker block(type[m_state.QueryType - 1]);
    type[m_state.QueryType - 1]->setChecked(true);
  }
  {
    const QSignalBlocker block(m_w.chkMaxResIgnore);
    m_w.chkMaxResIgnore->setChecked(m_state.IgnoreMaxResults);
  }
  {
    const QSignalBlocker block(m_w.txtMaxResult);
    const QString shown = QString::number(m_state.MaxResults);
    // The text is set only when it differs, so a matching box is left as typed.
    if (m_w.txtMaxResult->text() != shown) m_w.txtMaxResult->setText(shown);
  }
  ShowControls();
}

void SearchController::ShowControls() {
  {
    const QSignalBlocker block(m_w.chkUseThesaurus);
    m_w.chkUseThesaurus->setChecked(m_state.UseThesaurus);
  }
  // Search and Stop are never enabled together.
  m_w.cmdSearch->setEnabled(!m_state.SearchBusy);
  m_w.cmdSearchStop->setEnabled(m_state.SearchBusy);
}

}  // namespace tavik
