// The source walk and the two buttons; see index_creation.h. This file meets the
// table readers but not the word index: everything written goes through
// IndexWriter, which keeps the two apart.
#include "indexer/index_creation.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include "common/directory_listing.h"
#include "common/native_files.h"
#include "common/program_files.h"
#include "indexer/convert/conversion_service.h"
#include "indexer/document_indexer.h"
#include "indexer/index_context.h"
#include "indexer/index_progress.h"
#include "indexer/index_writer.h"
#include "indexer/table_indexer.h"
#include "indexer/text_prefetcher.h"
#include "lan/lan_search.h"
#include "options/extensions.h"
#include "options/source_tests.h"

namespace tavik {
namespace {

const QString kAccessConnect;  // Access databases are opened without one

// The ISAM type's name in its messages: the connect string without its ";".
QString IsamTypeName(const QString& connect) { return connect.left(connect.size() - 1); }

bool IsIsamTableFile(const QString& name) {
  return name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive) ||
         name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive);
}

// The position of ext in name (letters compared without regard to case), and the
// extension as the name spells it, with one more letter when the name continues
// with `longer` there (".xls" + "x", ".mdb" has none).
struct NamedExtension {
  qsizetype at = -1;
  QString ext;
};

NamedExtension FindExtension(const QString& name, QLatin1String ext, QLatin1String longer) {
  NamedExtension found;
  found.at = name.indexOf(ext, 0, Qt::CaseInsensitive);
  if (found.at < 0) return found;
  qsizetype length = ext.size();
  if (longer.size() > 0 &&
      name.mid(found.at + length, longer.size()).compare(longer, Qt::CaseInsensitive) == 0)
    length += longer.size();
  found.ext = name.mid(found.at, length);
  return found;
}

}  // namespace

IndexCreation::IndexCreation(SharedState& state, LogSink& log, EventPump& pump, PromptPort& prompt,
                             WordIndex& wordIndex, StopWordTest isStopWord, ConversionService& converter,
                             const DatasourceTest& datasources, LanSearch& lan)
    : m_state(state),
      m_log(log),
      m_prompt(prompt),
      m_converter(converter),
      m_datasources(datasources),
      m_lan(lan),
      m_writer(std::make_unique<IndexWriter>(wordIndex, log)) {
  m_ctx.reset(new IndexContext{state, log, pump, *m_writer, isStopWord});
  m_prefetcher = std::make_unique<TextPrefetcher>(std::move(isStopWord));
  m_documents = std::make_unique<DocumentIndexer>(*m_ctx, converter, m_prefetcher.get());
  m_tables = std::make_unique<TableIndexer>(*m_ctx);
}

IndexCreation::~IndexCreation() {
  m_prefetcher->Stop();
  m_writer->CommitBatch();
}

void IndexCreation::SetButtons(bool createEnabled, bool abortEnabled) {
  if (m_buttons) m_buttons->SetIndexButtons(createEnabled, abortEnabled);
}

void IndexCreation::Create() {
  // m_running also covers the moments after an Abort while the walk unwinds: a
  // second creation must not start inside the first.
  if (m_state.IndexBusy || m_running) return;
  m_running = true;
  m_log.ClearLog(kIndexLog);
  m_ctx->Log(QStringLiteral("Initiating word index creation."));
  m_state.IndexBusy = true;
  SetButtons(false, true);
  const auto giveUp = [this] {
    SetButtons(true, false);
    m_state.IndexBusy = false;
    m_running = false;
  };
  if (!m_writer->IsOpen()) {
    // Nothing can be written: a failure to say, not an abort.
    const QString why = m_writer->WhyNotWritable();
    m_ctx->Log(why.isEmpty() ? kWordIndexNotOpen : QStringLiteral("ERROR: ") + why);
    giveUp();
    return;
  }
  if (!m_converter.LocateWord()) {
    m_prompt.Ask(QStringLiteral("Tavik"), kConverterFailedPrompt, PromptButtons::Ok);
    giveUp();
    return;
  }
  QElapsedTimer clock;
  clock.start();
  m_writer->ClearWordCache();
  // On a shared index others may have added sources since the last run.
  m_writer->LoadSources();
  m_writer->CheckIndexWordsVersion();
  m_listing.reset();
  m_ctx->vocabulary = std::make_unique<Vocabulary>(m_ctx->isStopWord);
  m_ctx->tally = IndexTally();
  m_removed = 0;
  m_lan.WalkIndexSources([this](const QString& dir) { WalkRoot(dir); });
  m_converter.StopOfficeSuite();
  IndexSummary summary;
  summary.aborted = !m_state.IndexBusy;
  m_writer->CommitBatch();
  SetButtons(true, false);
  m_state.IndexBusy = false;
  m_writer->LoadSources();
  // After a shutdown that closed the stores there is no one left to tell.
  if (m_writer->IsOpen()) {
    summary.indexed = m_ctx->tally.indexed;
    summary.unchanged = m_ctx->tally.unchanged;
    summary.failed = m_ctx->tally.failed;
    summary.removed = m_removed;
    summary.msecs = clock.elapsed();
    m_ctx->Log(SummaryText(summary));
  }
  m_running = false;
}

void IndexCreation::WalkRoot(const QString& dir) {
  const int before = m_ctx->tally.Total();
  // The chosen folder's own tables are indexed as its subfolders' are.
  IndexIsamDirectory(dir);
  WalkDirectory(dir);
  if (!m_state.IndexBusy || !m_writer->IsOpen()) return;
  m_removed += m_writer->PruneSourcesUnder(dir);
  if (m_ctx->tally.Total() == before)
    m_ctx->Log(QStringLiteral("Nothing to index in ") + dir +
               QStringLiteral(": no file there has a type of the list to index."));
}

void IndexCreation::Abort() {
  m_state.IndexBusy = false;
  m_prefetcher->Stop();
}

void IndexCreation::EndForShutdown() {
  Abort();
  if (m_running) m_writer->Interrupt();
}

bool IndexCreation::IndexAborted() { return m_ctx->IndexAborted(); }

bool IndexCreation::IndexFile(const QString& path) { return m_documents->IndexFile(path); }

bool IndexCreation::IsSubdirectory(const QString& dir, const QString& name) const {
  if (name.isEmpty() || name.startsWith(u'.')) return false;
  return KindOfPath(dir + name) == EntryKind::Directory;
}

bool IndexCreation::IsIndexable(const QString& dir, const QString& name) const {
  if (name == QLatin1String(kWordIndexFileName) || name == QLatin1String(kThesaurusFileName) ||
      name == QLatin1String(".") || name == QLatin1String(".."))
    return false;
  if (IsProgramFileName(name) && IsProgramDirectory(dir)) return false;
  return m_datasources.isValidDatasource(name);
}

bool IndexCreation::IsProgramDirectory(const QString& dir) const {
  if (dir == m_checkedDir) return m_checkedDirIsProgram;
  // The setup and output directories are prefixes of file names, maybe relative
  // (empty is the working directory) or through a link: compare the directories
  // that the names land in.
  const auto directoryOf = [](const QString& prefix) {
    return CanonicalPath(QFileInfo(prefix + u'x').absolutePath());
  };
  const QString here = directoryOf(dir);
  m_checkedDir = dir;
  m_checkedDirIsProgram =
      !here.isEmpty() && (here == directoryOf(m_state.SetupDir) || here == directoryOf(m_state.OutputDir));
  return m_checkedDirIsProgram;
}

void IndexCreation::WalkDirectory(const QString& dir) {
  struct Depth {
    IndexCreation& self;
    explicit Depth(IndexCreation& s) : self(s) { ++self.m_depth; }
    ~Depth() {
      if (--self.m_depth == 0) self.m_prefetcher->Stop();
    }
  } depth(*this);
  if (m_depth == 1 && m_readAhead && m_state.IndexBusy && m_converter.IsWordAvailable())
    m_prefetcher->Start(dir, m_writer->FileSources(),
                        {[list = m_datasources.DatasourceExtensions()](const QString& name) {
                           return ContainsAnyExtension(name, list);
                         },
                         m_converter.WorkDir()});

  std::vector<DirectoryEntry> entries;
  if (m_listing && m_listedDir == dir) {
    entries = std::move(*m_listing);
  } else {
    Result<std::vector<DirectoryEntry>> listed = ListDirectory(dir);
    if (!listed) {
      m_ctx->Log(QStringLiteral("WARNING: Failed to read directory ") + dir + QStringLiteral(" (") +
                 listed.status().message() + QStringLiteral(")."));
      return;
    }
    entries = std::move(*listed);
  }
  m_listing.reset();
  m_listedDir.clear();

  QStringList subdirectories;
  QStringList files;
  for (const DirectoryEntry& entry : entries) {
    if (IndexAborted()) return;
    if (entry.kind == EntryKind::Other) continue;
    if (entry.kind == EntryKind::Directory)
      subdirectories.append(entry.name);
    else if (IsIndexable(dir, entry.name))
      files.append(entry.name);
  }
  for (const QString& name : files) {
    if (IndexAborted()) return;
    RouteFile(dir, name);
  }
  for (const QString& name : subdirectories) {
    const QString sub = dir + name + u'/';
    IndexIsamDirectory(sub);
    if (IndexAborted()) {
      m_listing.reset();  // made for a walk that will not happen
      return;
    }
    WalkDirectory(sub);
  }
}

void IndexCreation::RouteFile(const QString& dir, const QString& name) {
  if (const NamedExtension xls = FindExtension(name, QLatin1String(".xls"), QLatin1String("x"));
      xls.at >= 0) {
    IndexExcelWorkbook(dir, name.left(xls.at), xls.ext);
    return;
  }
  if (const NamedExtension mdb = FindExtension(name, QLatin1String(".mdb"), QLatin1String()); mdb.at >= 0) {
    IndexAccessDatabase(dir, name.left(mdb.at), mdb.ext);
    return;
  }
  if (const NamedExtension accdb = FindExtension(name, QLatin1String(".accdb"), QLatin1String());
      accdb.at >= 0) {
    IndexAccessDatabase(dir, name.left(accdb.at), accdb.ext);
    return;
  }
  IndexFile(dir + name);
}

void IndexCreation::IndexAccessDatabase(const QString& dir, const QString& base, const QString& ext) {
  Result<std::unique_ptr<TableDatabase>> opened = OpenDatabase(dir + base + ext, kAccessConnect);
  if (!opened) {
    m_ctx->Log(QStringLiteral("WARNING: Failed to open database ") + dir + base + ext + QStringLiteral(" (") +
               opened.status().message() + QStringLiteral(")."));
    ++m_ctx->tally.failed;
    return;
  }
  IndexTables(**opened, dir, QStringLiteral("PATH (Access): "), base, ext, true);
}

void IndexCreation::IndexExcelWorkbook(const QString& dir, const QString& base, const QString& ext) {
  Result<std::unique_ptr<TableDatabase>> opened =
      OpenDatabase(dir + base + ext, QLatin1String(kExcelConnect));
  if (!opened) {
    m_ctx->Log(QStringLiteral("WARNING: Failed to open workbook ") + dir + base + ext + QStringLiteral(" (") +
               opened.status().message() + QStringLiteral(")."));
    ++m_ctx->tally.failed;
    return;
  }
  IndexTables(**opened, dir, QStringLiteral("PATH (EXCEL): "), base, ext, false);
}

void IndexCreation::IndexTables(TableDatabase& database, const QString& dir, const QString& pathCaption,
                                const QString& base, const QString& ext, bool separated) {
  bool first = true;
  for (const TableDef& table : database.Tables()) {
    if (table.system) continue;
    if (first) m_ctx->Log(pathCaption + dir);
    first = false;
    m_tables->IndexTable(m_tableCounter, database, dir, base, table.name, ext);
    if (separated) m_log.LogSeparator();
    ++m_tableCounter;
  }
}

bool IndexCreation::MayHoldIsamTables(const QString& dir) {
  // Every ISAM type reads .dbf or .db files; a directory without any cannot match,
  // and the walk that follows reuses this listing.
  Result<std::vector<DirectoryEntry>> listed = ListDirectory(dir);
  if (!listed) return true;  // let the types find out (and fail) themselves
  bool any = false;
  for (const DirectoryEntry& e : *listed) any = any || (e.kind == EntryKind::File && IsIsamTableFile(e.name));
  m_listedDir = dir;
  m_listing = std::make_unique<std::vector<DirectoryEntry>>(std::move(*listed));
  return any;
}

void IndexCreation::IndexIsamDirectory(const QString& dir) {
  if (!MayHoldIsamTables(dir)) return;
  for (const QString& connect : IsamConnectStrings()) {
    if (!HasIsamTables(dir, connect)) continue;
    const QString type = IsamTypeName(connect);
    if (IndexIsamDatabase(dir, connect))
      m_ctx->Log(QStringLiteral("Processed ") + type + QStringLiteral(" datasource."));
    else
      m_ctx->Log(QStringLiteral("ERROR: Failed to process ") + type + QStringLiteral(" datasource."));
    return;
  }
}

bool IndexCreation::HasIsamTables(const QString& dir, const QString& connect) {
  Result<std::unique_ptr<TableDatabase>> opened = OpenDatabase(dir, connect);
  return opened && ReadsAnyTable(**opened);
}

bool IndexCreation::IndexIsamDatabase(const QString& dir, const QString& connect) {
  Result<std::unique_ptr<TableDatabase>> opened = OpenDatabase(dir, connect);
  if (!opened) return false;
  IndexTables(**opened, dir, QStringLiteral("PATH (DATABASE): "), connect, QString(), false);
  return true;
}

}  // namespace tavik
