// Index creation as the user starts it: the Create and Abort buttons of the index
// tab, the recursive walk of SearchDir (or of the LAN's shares), the choice of what
// each directory entry is, and the dBASE, Paradox and FoxPro tables found in the
// chosen directory and below it. Files go to DocumentIndexer, tables to TableIndexer.
//
// Runs on the thread that owns the word index; events are let run at every abort
// poll and inside every log message, so handlers may re-enter (Abort clears
// IndexBusy; Create while a creation runs does nothing). Files ahead of the walk
// are read and documents converted by a pool of workers (see text_prefetcher.h).
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "common/ports.h"
#include "common/shared_state.h"
#include "text/word_extraction.h"

namespace tavik {

class ConversionService;
class DatasourceTest;
class DocumentIndexer;
class IndexWriter;
class LanSearch;
class TableDatabase;
class TableIndexer;
class TextPrefetcher;
class WordIndex;
struct DirectoryEntry;
struct IndexContext;

// The index tab's two buttons, as the window shows them.
class IndexButtons {
 public:
  virtual ~IndexButtons() = default;
  virtual void SetIndexButtons(bool createEnabled, bool abortEnabled) = 0;
};

// The message box text when the converter cannot be started.
inline const QString kConverterFailedPrompt =
    QStringLiteral("Failed to initialize Index db.\r\nAborting Create db Index.");
// Create while the word index is not open: nothing can be written.
inline const QString kWordIndexNotOpen =
    QStringLiteral("ERROR: The word index is not open: no word index can be created.");

class IndexCreation {
 public:
  // Everything is borrowed and must outlive this object. The stop-word test is also
  // called from the reader ahead of the walk (see TextPrefetcher).
  IndexCreation(SharedState& state, LogSink& log, EventPump& pump, PromptPort& prompt, WordIndex& wordIndex,
                StopWordTest isStopWord, ConversionService& converter, const DatasourceTest& datasources,
                LanSearch& lan);
  ~IndexCreation();
  IndexCreation(const IndexCreation&) = delete;
  IndexCreation& operator=(const IndexCreation&) = delete;

  // The window's buttons (may stay unset: nothing is shown then).
  void SetButtons(IndexButtons* buttons) { m_buttons = buttons; }
  // Reading ahead of the walk on a worker thread (on by default).
  void SetReadAhead(bool on) { m_readAhead = on; }

  // Create: nothing while a creation runs; otherwise empties the index log, logs
  // "Initiating word index creation.", sets IndexBusy, swaps the buttons, checks
  // that the word index is open (else logs kWordIndexNotOpen and gives up), starts
  // the converter (when it cannot start: the message box, then buttons and
  // IndexBusy back), walks SearchDir or the LAN. After each directory walked to
  // its end, the sources below it that are gone are dropped, and a directory that
  // held nothing to index is named. At the end it restores the buttons, clears
  // IndexBusy, reloads the sources and logs the summary line (SummaryText).
  void Create();
  // Abort: clears IndexBusy; the work stops at its next abort poll. The reader
  // ahead of the walk stops at once.
  void Abort();
  // The program is closing, maybe from inside a running creation: ends it the way
  // Abort does, but at once, since the walk cannot unwind before the stores close:
  // what is complete is committed and the source under way is marked as not up to
  // date. The stores may close as soon as this returns.
  void EndForShutdown();
  bool IsRunning() const { return m_running; }

  // Indexes every accepted source below dir (ending in "/"): the directory's
  // accepted files first, then each subdirectory (its ISAM tables, then its walk).
  void WalkDirectory(const QString& dir);
  // A real directory (not a symbolic link) whose name does not start with ".".
  bool IsSubdirectory(const QString& dir, const QString& name) const;
  // Not the program's own word index or thesaurus, not a file the program writes
  // in its setup or output directory (a store, a journal, the lock, the log), and
  // accepted by the options' list of extensions to index.
  bool IsIndexable(const QString& dir, const QString& name) const;

  // An Access database dir + base + ext (".mdb", ".accdb" as the name spells it)
  // and an Excel workbook (".xls", ".xlsx"): each table or sheet in turn.
  void IndexAccessDatabase(const QString& dir, const QString& base,
                           const QString& ext = QStringLiteral(".mdb"));
  void IndexExcelWorkbook(const QString& dir, const QString& base,
                          const QString& ext = QStringLiteral(".xls"));
  // The first ISAM type that finds a table in dir indexes it and logs its message.
  void IndexIsamDirectory(const QString& dir);
  bool HasIsamTables(const QString& dir, const QString& connect);
  bool IndexIsamDatabase(const QString& dir, const QString& connect);

  bool IndexFile(const QString& path);
  bool IndexAborted();

  // Shown in front of each table's message; counts on across creations.
  qint64 TableCounter() const { return m_tableCounter; }

 private:
  void SetButtons(bool createEnabled, bool abortEnabled);
  void RouteFile(const QString& dir, const QString& name);
  bool MayHoldIsamTables(const QString& dir);
  // dir is the setup or the output directory (links and spellings resolved).
  bool IsProgramDirectory(const QString& dir) const;
  // Walks one directory that index creation was given, then prunes below it.
  void WalkRoot(const QString& dir);
  // Every table of `database` but the system ones, in turn, the first after the
  // line pathCaption + dir. TableIndexer keeps each under `base` and `ext`; with
  // `separated` a separator follows each table in the log.
  void IndexTables(TableDatabase& database, const QString& dir, const QString& pathCaption,
                   const QString& base, const QString& ext, bool separated);

  SharedState& m_state;
  LogSink& m_log;
  PromptPort& m_prompt;
  ConversionService& m_converter;
  const DatasourceTest& m_datasources;
  LanSearch& m_lan;
  IndexButtons* m_buttons = nullptr;
  std::unique_ptr<IndexWriter> m_writer;
  std::unique_ptr<IndexContext> m_ctx;
  std::unique_ptr<TextPrefetcher> m_prefetcher;
  std::unique_ptr<DocumentIndexer> m_documents;
  std::unique_ptr<TableIndexer> m_tables;
  qint64 m_tableCounter = 1;
  bool m_running = false;
  bool m_readAhead = true;
  int m_depth = 0;
  int m_removed = 0;             // sources dropped as gone in this creation
  mutable QString m_checkedDir;  // the last directory IsProgramDirectory answered
  mutable bool m_checkedDirIsProgram = false;
  // The listing IndexIsamDirectory made of a directory, which the walk of that
  // directory right after it uses instead of listing again.
  QString m_listedDir;
  std::unique_ptr<std::vector<DirectoryEntry>> m_listing;
};

}  // namespace tavik
