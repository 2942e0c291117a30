// What document, table and directory indexing share while an index creation runs:
// the shared state (IndexBusy), the log, the event pump, the writer and the
// stop-word test, and the one abort poll they all call.
#pragma once

#include "common/ports.h"
#include "common/shared_state.h"
#include "indexer/index_writer.h"
#include "indexer/text_chunks.h"
#include "text/word_extraction.h"

namespace tavik {

inline const QString kAbortedWarning = QStringLiteral("WARNING: Creating word index aborted by user.");

// What became of the sources one index creation met, for its closing line. A
// source stopped by an abort counts in none.
struct IndexTally {
  int indexed = 0;    // read to their end (an empty text included)
  int unchanged = 0;  // up to date already
  int failed = 0;     // could not be read or written
  int Total() const { return indexed + unchanged + failed; }
};

struct IndexContext {
  SharedState& state;
  LogSink& log;
  EventPump& pump;
  IndexWriter& writer;
  StopWordTest isStopWord;
  // The vocabulary of this thread's own reading (files not read ahead, table
  // cells); made anew for every index creation.
  std::unique_ptr<Vocabulary> vocabulary = std::make_unique<Vocabulary>(isStopWord);
  IndexTally tally{};

  // Lets pending events run once (Abort clears IndexBusy there). True, with the
  // warning logged to the index log, when IndexBusy is false; every call after an
  // abort logs it again. A word index closed meanwhile also ends the work.
  bool IndexAborted() {
    pump.ProcessEvents();
    if (state.IndexBusy && writer.IsOpen()) return false;
    log.LogMessage(kAbortedWarning, kIndexLog);
    return true;
  }

  void Log(const QString& message) { log.LogMessage(message, kIndexLog); }
};

}  // namespace tavik
