// The results controller's viewing side: showing a result in the Results tab's
// box, the Result Viewer with Find Next, Browse, Abort View and printing.
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "results/gui/result_viewer_window.h"
#include "results/gui/results_controller.h"
#include "results/gui/wait_cursor.h"

namespace tavik {

void ResultsController::tv1_DblClick() { ViewSelected(); }

void ResultsController::ViewSelected() {
  if (m_view.viewing) return;
  m_w.cmdAbortView->setEnabled(true);
  m_view.viewing = true;
  m_view.abortView = false;
  m_viewCancelled = false;
  {
    WaitCursor busy(Qt::BusyCursor);
    ShowResult(SelectedNode());
  }
  m_w.cmdAbortView->setEnabled(false);
  m_view.viewing = false;
}

bool ResultsController::Yield() {
  m_s.pump.ProcessEvents();
  return !m_viewCancelled;
}

void ResultsController::ShowResult(const NodeRef& node) {
  const ViewTarget target = ResolveViewTarget(*m_tree, m_s.wordIndex, node, m_view);
  if (target.kind == ViewTarget::Unreadable)
    m_s.log.LogMessage(
        QStringLiteral("WARNING: ") + target.path + QStringLiteral(" cannot be read from this workstation."),
        kOutputLog);
  if (target.kind != ViewTarget::File && target.kind != ViewTarget::TableRecord) return;
  // A copy: handlers that run while events are let through may change the list.
  const QueryRecord query = m_tree->Queries()[size_t(target.at.query)];
  if (target.kind == ViewTarget::TableRecord) {
    m_view.recordText = m_fetchRecord(target.path, target.table, target.field, target.record);
    m_view.recordContext = {
        target.table, target.field, target.record,
        m_fetchRow ? m_fetchRow(target.path, target.table, target.record) : std::vector<RecordField>{}};
    if (!Yield()) return;
    m_results.ShowPlainText(
        RecordViewText(m_view.recordText, m_view.recordContext, kResultsLineWidth, kViewLineSeparator));
    m_results.ResetFormat();
  } else {
    m_view.recordText.clear();
    const PreparedFile prepared = PrepareResultFile(target.path, m_s.converter, m_s.state.TempDir);
    if (!Yield()) return;
    if (!prepared.ok() || !m_results.Load(prepared)) {
      // Nothing on show, so a second try converts again.
      m_results.Clear();
      m_view.viewedPath.clear();
      return;
    }
  }
  if (!Yield()) return;
  m_view.viewedPath = target.path;
  m_view.viewedQuery = query.Query;
  m_view.viewedQueryIndex = target.at.query;
  HighlightKeywords(m_results, query, 0);
}

void ResultsController::HighlightKeywords(ResultTextBox& box, const QueryRecord& query, qsizetype start) {
  // The bound runs from here: the flag is cleared and the abort timer starts a
  // full interval, so a slow conversion before does not use up the highlighting.
  m_view.abortView = false;
  m_viewCancelled = false;
  if (m_w.TimerAbort->isActive()) m_w.TimerAbort->start();
  const StopWordTest stop = m_s.isStopWord;
  const QString text = box.PlainText();
  const std::vector<TextSpan> hits =
      FindKeywordHits(text, KeywordCandidatesFor(query, stop), start, stop, [this] {
        m_s.pump.ProcessEvents();
        return !m_view.abortView && !m_viewCancelled;
      });
  // "Abort View" emptied the box meanwhile: nothing left to colour.
  if (m_viewCancelled) return;
  box.Highlight(hits);
  // A long document opens where the first hit is, not at its top.
  if (!hits.empty())
    box.ScrollTo(std::min_element(hits.begin(), hits.end(), [](const TextSpan& a, const TextSpan& b) {
                   return a.start < b.start;
                 })->start);
}

const QueryRecord* ResultsController::ViewedQuery() const {
  const std::vector<QueryRecord>& queries = m_tree->Queries();
  const int i = m_view.viewedQueryIndex;
  if (i >= 0 && size_t(i) < queries.size() && queries[size_t(i)].Query == m_view.viewedQuery)
    return &queries[size_t(i)];
  // Deletes may have moved it.
  for (const QueryRecord& q : queries)
    if (q.Query == m_view.viewedQuery && !m_view.viewedQuery.isEmpty()) return &q;
  return nullptr;
}

void ResultsController::menuSearchResultView_Click() {
  WaitCursor wait;
  ViewSelected();
  if (m_view.recordText.isEmpty()) {
    m_viewerBox->Clear();
    if (m_results.LoadedFile().ok()) m_viewerBox->Load(m_results.LoadedFile());
  } else {
    m_viewerBox->ShowPlainText(
        RecordViewText(m_view.recordText, m_view.recordContext, kViewerLineWidth, kViewLineSeparator));
  }
  m_view.findPosition = 0;
  m_viewer->show();
  m_viewer->raise();
  // Opened at the first hit; Find Next still starts from the top and selects it.
  if (const QueryRecord* query = ViewedQuery()) {
    const StopWordTest stop = m_s.isStopWord;
    if (const std::optional<TextSpan> first =
            FindNextKeyword(m_viewerBox->PlainText(), KeywordCandidatesFor(*query, stop), 0, stop))
      m_viewerBox->ScrollTo(first->start);
  }
}

void ResultsController::HighlightNextKeyword() {
  const QueryRecord* query = ViewedQuery();
  if (!query) return;
  const StopWordTest stop = m_s.isStopWord;
  const std::optional<TextSpan> hit = FindNextKeyword(
      m_viewerBox->PlainText(), KeywordCandidatesFor(*query, stop), m_view.findPosition, stop);
  if (hit) {
    m_viewerBox->SelectHit(*hit);
    m_view.findPosition = hit->start + hit->length;
    return;
  }
  m_s.prompt.Ask(QStringLiteral("Result Viewer"),
                 QStringLiteral("Reached the end of the document.\nSearch will resume from the beginning."),
                 PromptButtons::Ok, PromptIcon::Information);
  m_view.findPosition = 0;
}

void ResultsController::menuSearchResultBrowse_Click() {
  ViewSelected();
  // Case-sensitive on purpose: ".htm" also finds ".html", and a page named in
  // capitals is only viewed.
  if (m_view.viewedPath.contains(QStringLiteral(".htm")) && m_openBrowser) m_openBrowser(m_view.viewedPath);
}

void ResultsController::cmdAbortView_Click() {
  m_results.Clear();
  m_w.cmdAbortView->setEnabled(false);
  m_view.abortView = true;
  m_viewCancelled = true;
  // The box is empty now, so the same result may be viewed again.
  m_view.viewedPath.clear();
}

void ResultsController::menuSearchResultPrint_Click() {
  WaitCursor wait;
  Print(m_results.PlainText());
}

void ResultsController::Print(const QString& text) {
  QPrinter printer;
  if (!m_choosePrinter || !m_choosePrinter(printer)) return;
  if (!PrintWrappedText(text, printer))
    m_s.log.LogMessage(QStringLiteral("WARNING: Failed to print datasource content."), kOutputLog);
}

}  // namespace tavik
