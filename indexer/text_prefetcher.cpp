// The worker behind TextPrefetcher. Its walk mirrors WalkDirectory's order: a
// directory's files in listing order, then each subdirectory in turn. Files the
// walk hands to table indexing (names holding ".xls" or ".mdb") and converted
// documents are left alone.
#include "indexer/text_prefetcher.h"

#include "common/directory_listing.h"
#include "common/native_files.h"
#include "storage/word_index.h"

namespace tavik {
namespace {

bool GoesToTables(const QString& name) {
  return name.contains(QLatin1String(".xls"), Qt::CaseInsensitive) ||
         name.contains(QLatin1String(".mdb"), Qt::CaseInsensitive);
}

}  // namespace

TextPrefetcher::TextPrefetcher(StopWordTest isStopWord) : m_isStopWord(std::move(isStopWord)) {}

TextPrefetcher::~TextPrefetcher() { Stop(); }

void TextPrefetcher::Start(const QString& dir, QHash<QString, SourceRecord> indexed) {
  Stop();
  m_indexed = std::move(indexed);
  m_vocabulary = std::make_unique<Vocabulary>(m_isStopWord);
  {
    std::lock_guard lock(m_mutex);
    m_done = false;
    m_taken = 0;
  }
  m_stop = false;
  m_thread = std::thread([this, dir] { Run(dir); });
}

void TextPrefetcher::Stop() {
  {
    // Under the lock: a worker between testing m_stop and waiting must not miss it.
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  if (m_thread.joinable()) m_thread.join();
  std::lock_guard lock(m_mutex);
  m_queue.clear();
  m_queuedBytes = 0;
  m_current.clear();
  m_passed.clear();
  m_done = true;
}

void TextPrefetcher::WaitUntilIdle() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_done || FullLocked(); });
}

bool TextPrefetcher::FullLocked() const {
  return m_queue.size() >= kMaxQueued || m_queuedBytes >= kMaxQueuedBytes;
}

void TextPrefetcher::Run(QString root) {
  Walk(root);
  std::lock_guard lock(m_mutex);
  m_done = true;
  m_changed.notify_all();
}

void TextPrefetcher::Walk(const QString& dir) {
  if (m_stop) return;
  Result<std::vector<DirectoryEntry>> listed = ListDirectory(dir);
  std::vector<QString> subdirs;
  if (listed) {
    for (const DirectoryEntry& e : *listed)
      if (e.kind == EntryKind::Directory) subdirs.push_back(dir + e.name + u'/');
    for (const DirectoryEntry& e : *listed) {
      if (m_stop) return;
      if (e.kind != EntryKind::File || GoesToTables(e.name)) continue;
      const QString path = dir + e.name;
      const Reading reading = ChooseReading(path, true);
      if (reading != Reading::Converted) PrepareFile(path, reading);
    }
  }
  for (const QString& s : subdirs) Walk(s);
}

void TextPrefetcher::PrepareFile(const QString& path, Reading reading) {
  const PathFacts facts = StatPath(path);
  if (!facts.isFile || facts.size > kMaxFileBytes) return;
  const QDateTime modified = facts.modified;
  const auto stored = m_indexed.constFind(path);
  if (stored != m_indexed.constEnd() && !SourceNeedsIndexing(*stored, modified, facts.size)) return;

  {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stop || !FullLocked(); });
    if (m_stop || m_passed.remove(path)) return;
    m_current = path;
  }
  auto text = std::make_shared<PreparedText>();
  text->modified = modified;
  ChunkReader reader;
  text->openStatus = reader.Open(path, reading);
  if (text->openStatus.ok()) {
    PrepareText(reader, *m_vocabulary, *text, &m_stop);
  }
  std::lock_guard lock(m_mutex);
  m_current.clear();
  if (!m_stop) {
    const qsizetype bytes = text->Bytes();
    m_queuedBytes += bytes;
    m_queue.push_back({path, reading, std::move(text), bytes});
  }
  m_changed.notify_all();
}

std::shared_ptr<const PreparedText> TextPrefetcher::Take(const QString& path, Reading reading,
                                                         const QDateTime& modified) {
  std::unique_lock lock(m_mutex);
  for (;;) {
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
      if (it->path != path) continue;
      // Files queued before this one were passed over by the walk.
      for (auto drop = m_queue.begin(); drop != std::next(it); ++drop) m_queuedBytes -= drop->bytes;
      Entry entry = std::move(*it);
      m_queue.erase(m_queue.begin(), std::next(it));
      m_changed.notify_all();
      if (entry.reading != reading || entry.text->modified != modified) return nullptr;
      ++m_taken;
      return entry.text;
    }
    if (m_current == path) {
      m_changed.wait(lock);
      continue;
    }
    // The worker is behind (or will never come here): the walk reads the file
    // itself, and the worker passes it over.
    if (!m_done) m_passed.insert(path);
    if (FullLocked()) {
      // Nothing ready is wanted soon: let the worker go on.
      m_queue.clear();
      m_queuedBytes = 0;
      m_changed.notify_all();
    }
    return nullptr;
  }
}

}  // namespace tavik
