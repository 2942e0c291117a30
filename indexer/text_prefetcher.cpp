// The walking thread and the workers behind TextPrefetcher. The walk mirrors
// WalkDirectory's order: a directory's files in listing order, then each
// subdirectory in turn. Files the walk hands to table indexing (names holding
// ".xls", ".mdb" or ".accdb") are left alone.
#include "indexer/text_prefetcher.h"

#include <QFile>
#include <algorithm>

#include "common/directory_listing.h"
#include "common/native_files.h"
#include "indexer/convert/document_text.h"
#include "indexer/convert/text_file.h"
#include "storage/word_index.h"

namespace tavik {
namespace {

bool GoesToTables(const QString& name) {
  return name.contains(QLatin1String(".xls"), Qt::CaseInsensitive) ||
         name.contains(QLatin1String(".mdb"), Qt::CaseInsensitive) ||
         name.contains(QLatin1String(".accdb"), Qt::CaseInsensitive);
}

}  // namespace

TextPrefetcher::TextPrefetcher(StopWordTest isStopWord) : m_isStopWord(std::move(isStopWord)) {}

TextPrefetcher::~TextPrefetcher() { Stop(); }

int TextPrefetcher::WorkerCount() {
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxWorkers);
}

void TextPrefetcher::Start(const QString& dir, QHash<QString, SourceRecord> indexed, Documents documents) {
  Stop();
  m_indexed = std::move(indexed);
  m_documents = std::move(documents);
  {
    std::lock_guard lock(m_mutex);
    m_walked = false;
    m_taken = 0;
  }
  m_stop = false;
  m_walker = std::thread([this, dir] {
    Walk(dir);
    std::lock_guard lock(m_mutex);
    m_walked = true;
    m_changed.notify_all();
  });
  for (int i = 0; i < WorkerCount(); ++i) m_workers.emplace_back([this, i] { Work(i); });
}

void TextPrefetcher::Stop() {
  {
    // Under the lock: a thread between testing m_stop and waiting must not miss it.
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  if (m_walker.joinable()) m_walker.join();
  for (std::thread& worker : m_workers) worker.join();
  m_workers.clear();
  std::lock_guard lock(m_mutex);
  m_queue.clear();
  m_queuedBytes = 0;
  m_working = 0;
  m_passed.clear();
  m_walked = true;
}

void TextPrefetcher::WaitUntilIdle() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return IdleLocked(); });
}

bool TextPrefetcher::FullLocked() const {
  return m_queue.size() >= kMaxQueued || m_queuedBytes >= kMaxQueuedBytes;
}

bool TextPrefetcher::IdleLocked() const {
  const bool walkerRests = m_walked || FullLocked();
  const bool workersRest =
      m_working == 0 &&
      (m_queuedBytes >= kMaxQueuedBytes ||
       std::none_of(m_queue.begin(), m_queue.end(), [](auto& e) { return e->state == State::Waiting; }));
  return walkerRests && workersRest;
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
      if (m_documents.wanted && !m_documents.wanted(e.name)) continue;
      const QString path = dir + e.name;
      const Reading reading = ChooseReading(path, true);
      if (reading != Reading::Converted || !m_documents.workDir.isEmpty()) Queue(path, reading);
    }
  }
  for (const QString& s : subdirs) Walk(s);
}

void TextPrefetcher::Queue(const QString& path, Reading reading) {
  const PathFacts facts = StatPath(path);
  if (!facts.isFile || facts.size > kMaxFileBytes) return;
  const std::optional<FileStamp> stamp = FileStampOf(path);
  if (!stamp) return;
  const auto stored = m_indexed.constFind(path);
  if (stored != m_indexed.constEnd() && !SourceNeedsIndexing(*stored, stamp->modified, stamp->size)) return;

  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_stop || !FullLocked(); });
  if (m_stop || m_passed.remove(path)) return;
  auto entry = std::make_shared<Entry>();
  entry->path = path;
  entry->reading = reading;
  entry->modified = stamp->modified;
  m_queue.push_back(std::move(entry));
  m_changed.notify_all();
}

std::shared_ptr<TextPrefetcher::Entry> TextPrefetcher::NextWaitingLocked() {
  for (const std::shared_ptr<Entry>& e : m_queue)
    if (e->state == State::Waiting) return e;
  return nullptr;
}

void TextPrefetcher::Work(int worker) {
  Vocabulary vocabulary(m_isStopWord);
  const QString workFile = m_documents.workDir.isEmpty()
                               ? QString()
                               : m_documents.workDir + QStringLiteral("ahead-%1.txt").arg(worker);
  for (;;) {
    std::shared_ptr<Entry> entry;
    {
      std::unique_lock lock(m_mutex);
      for (;;) {
        if (m_stop) return;
        if (m_queuedBytes < kMaxQueuedBytes) entry = NextWaitingLocked();
        if (entry) break;
        if (m_walked && !NextWaitingLocked()) return;
        m_changed.wait(lock);
      }
      entry->state = State::Working;
      ++m_working;
    }
    std::shared_ptr<const PreparedText> text = Prepare(*entry, vocabulary, workFile);
    std::lock_guard lock(m_mutex);
    --m_working;
    entry->state = State::Ready;
    if (!entry->dropped && !m_stop && text) {
      entry->bytes = text->Bytes();
      entry->text = std::move(text);
      m_queuedBytes += entry->bytes;
    }
    m_changed.notify_all();
  }
}

std::shared_ptr<const PreparedText> TextPrefetcher::Prepare(const Entry& entry, Vocabulary& vocabulary,
                                                            const QString& workFile) {
  auto text = std::make_shared<PreparedText>();
  text->modified = entry.modified;
  ChunkReader reader;
  if (entry.reading != Reading::Converted) {
    text->openStatus = reader.Open(entry.path, entry.reading);
    if (text->openStatus.ok()) PrepareText(reader, vocabulary, *text, &m_stop);
    return text;
  }
  // Only documents our own readers convert; text files under other names stream
  // through the walk, and anything else needs the office suite.
  Result<QByteArray> head = ReadFileHead(entry.path, kFormatSniffBytes);
  if (!head) return nullptr;
  const DocumentFormat format = DetectFormat(entry.path, *head);
  if (format == DocumentFormat::Other || IsTextFormat(format)) return nullptr;
  // Without the office suite: a document our readers fail on gets its second
  // reading from the walk, with the messages that go with it.
  Result<QString> converted = ExtractText(entry.path);
  if (!converted) return nullptr;
  {
    // Through a work file of its own, read back as the walk reads the service's:
    // a leading byte-order mark, line ends and overlong lines come out the same.
    QFile file(workFile);
    const QByteArray utf8 = std::exchange(*converted, QString()).toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(utf8) != utf8.size() ||
        !file.flush())
      return nullptr;
  }
  text->openStatus = reader.OpenWorkFile(workFile);
  if (text->openStatus.ok()) PrepareText(reader, vocabulary, *text, &m_stop);
  QFile::remove(workFile);
  if (!text->openStatus.ok() || !text->endStatus.ok()) return nullptr;
  return text;
}

void TextPrefetcher::DropFrontLocked(size_t count) {
  for (size_t i = 0; i < count; ++i) {
    Entry& e = *m_queue[i];
    if (e.state == State::Ready) m_queuedBytes -= e.bytes;
    if (e.state == State::Working) e.dropped = true;
  }
  m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(count));
  m_changed.notify_all();
}

std::shared_ptr<const PreparedText> TextPrefetcher::Take(const QString& path, Reading reading,
                                                         const QDateTime& modified) {
  std::unique_lock lock(m_mutex);
  for (;;) {
    const auto it = std::find_if(m_queue.begin(), m_queue.end(), [&](auto& e) { return e->path == path; });
    if (it != m_queue.end()) {
      if ((*it)->state == State::Working) {
        m_changed.wait(lock);
        continue;
      }
      // Files queued before this one were passed over by the walk. One no worker
      // has started on yet is read by the walk itself, now.
      const std::shared_ptr<Entry> entry = *it;
      DropFrontLocked(static_cast<size_t>(std::distance(m_queue.begin(), it)) + 1);
      if (!entry->text || entry->reading != reading || entry->text->modified != modified) return nullptr;
      ++m_taken;
      return entry->text;
    }
    // The walking thread is behind (or will never come here): the walk reads the
    // file itself, and the walking thread passes it over.
    if (!m_walked) m_passed.insert(path);
    // Nothing ready is wanted soon: let the walking thread and the workers go on.
    if (FullLocked()) DropFrontLocked(m_queue.size());
    return nullptr;
  }
}

}  // namespace tavik
