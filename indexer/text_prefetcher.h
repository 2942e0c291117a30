// Reading ahead of the walk: a thread walks the same directory tree in the same
// order and queues every file that is not up to date; a small pool of workers,
// one per core, takes the queued files in that order and prepares their text:
// reads it (a text or HTML file) or converts it (a PDF, Word, OpenDocument or RTF
// document, through the same readers the conversion service uses), splits it into
// chunks and finds each chunk's new index words, while the walk writes the files
// before them into the word index. The walk takes a file's result when it gets
// there, waiting only for a file a worker is preparing at that moment, or reads
// the file itself when there is none; either way the words, chunks and messages
// are the same (both use text_chunks.h), and the walk alone decides the order in
// which files reach the index.
//
// The workers never touch the word index, the options or the log, and never run
// the office suite (it keeps one profile, used by the walk alone): a document our
// own readers cannot read is left to the walk, which reads it as it always does.
// Memory stays bounded: the walking thread waits when kMaxQueued files wait or are
// ready and untaken, the workers wait when kMaxQueuedBytes are ready, files over
// kMaxFileBytes are left to the walk, and each worker holds one document's text.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "indexer/text_chunks.h"
#include "storage/records.h"

namespace tavik {

class TextPrefetcher {
 public:
  static constexpr int kMaxQueued = 4096;
  // A few hundred files' words: enough to keep the workers ahead of the walk, which
  // gains nothing from a longer lead (64 MiB doubled the peak memory of an office
  // folder's first index for no time gained).
  static constexpr qsizetype kMaxQueuedBytes = qsizetype(16) << 20;
  static constexpr qint64 kMaxFileBytes = qint64(16) << 20;

  // The stop-word test is called from the worker thread: it must be safe to call
  // from two threads at once (the stop-word store's is, while the store stays open).
  explicit TextPrefetcher(StopWordTest isStopWord);
  ~TextPrefetcher();
  TextPrefetcher(const TextPrefetcher&) = delete;
  TextPrefetcher& operator=(const TextPrefetcher&) = delete;

  // Documents are converted ahead only when Start is given this: which names the
  // walk indexes (called from the walking thread, so it must not share state with
  // the caller's thread) and a private directory for the workers' work files.
  struct Documents {
    std::function<bool(const QString& name)> wanted;
    QString workDir;  // ending in "/"
  };

  // Starts reading ahead below dir (ending in "/"), replacing an earlier start.
  // `indexed` holds the file sources already indexed, by path; files that are up
  // to date by them are skipped, as the walk will find them so.
  void Start(const QString& dir, QHash<QString, SourceRecord> indexed, Documents documents = {});
  // Stops the walking thread and the workers (each finishes the file it is on)
  // and forgets what they read.
  void Stop();

  // The text of path read ahead with `reading`, when the file still has the
  // modification time it had then; waits only while the worker is reading that
  // very file. Null when the walk must read the file itself: the worker has not
  // got to it (it then passes the file over) or never will.
  std::shared_ptr<const PreparedText> Take(const QString& path, Reading reading, const QDateTime& modified);

  // How many files the walk took from the workers since Start.
  int taken() const { return m_taken; }
  // Waits until everything is walked and prepared, or as much is queued as may be
  // (tests use it to make the workers' lead certain).
  void WaitUntilIdle();

  // Workers started by Start: one per core, at least one, at most kMaxWorkers.
  static int WorkerCount();
  static constexpr int kMaxWorkers = 4;

 private:
  enum class State { Waiting, Working, Ready };
  struct Entry {
    QString path;
    Reading reading;
    QDateTime modified;  // of the file when it was queued
    State state = State::Waiting;
    bool dropped = false;                      // left the queue while a worker prepared it
    std::shared_ptr<const PreparedText> text;  // null when Ready: the walk reads the file itself
    qsizetype bytes = 0;
  };
  void Walk(const QString& dir);
  void Queue(const QString& path, Reading reading);
  void Work(int worker);
  std::shared_ptr<const PreparedText> Prepare(const Entry& entry, Vocabulary& vocabulary,
                                              const QString& workFile);
  std::shared_ptr<Entry> NextWaitingLocked();
  void DropFrontLocked(size_t count);
  bool FullLocked() const;
  bool IdleLocked() const;

  StopWordTest m_isStopWord;
  QHash<QString, SourceRecord> m_indexed;  // the walking thread's own copy
  Documents m_documents;
  std::thread m_walker;
  std::vector<std::thread> m_workers;
  std::atomic<bool> m_stop{false};

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::shared_ptr<Entry>> m_queue;  // in walk order
  qsizetype m_queuedBytes = 0;                 // of the ready entries in the queue
  int m_working = 0;                           // entries a worker prepares now
  QSet<QString> m_passed;  // files the walk read itself before the walking thread got there
  bool m_walked = true;
  int m_taken = 0;
};

}  // namespace tavik
