// Reading ahead of the walk: a worker thread walks the same directory tree in the
// same order and, for every text or HTML file that is not up to date, reads it,
// splits it into chunks and finds each chunk's new index words, while the walk
// writes the previous files into the word index. The walk takes a file's result
// when it gets there, or reads the file itself when there is none; either way the
// words, chunks and messages are the same (both use text_chunks.h).
//
// The worker never touches the word index, the options or the log. Memory stays
// bounded: the worker waits when kMaxQueued files or kMaxQueuedBytes are ready
// and untaken, and leaves files over kMaxFileBytes to the walk, which streams them.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "indexer/text_chunks.h"
#include "storage/records.h"

namespace tavik {

class TextPrefetcher {
 public:
  static constexpr int kMaxQueued = 4096;
  static constexpr qsizetype kMaxQueuedBytes = qsizetype(64) << 20;
  static constexpr qint64 kMaxFileBytes = qint64(16) << 20;

  // The stop-word test is called from the worker thread: it must be safe to call
  // from two threads at once (the stop-word store's is, while the store stays open).
  explicit TextPrefetcher(StopWordTest isStopWord);
  ~TextPrefetcher();
  TextPrefetcher(const TextPrefetcher&) = delete;
  TextPrefetcher& operator=(const TextPrefetcher&) = delete;

  // Starts reading ahead below dir (ending in "/"), replacing an earlier start.
  // `indexed` holds the file sources already indexed, by path; files that are up
  // to date by them are skipped, as the walk will find them so.
  void Start(const QString& dir, QHash<QString, SourceRecord> indexed);
  // Stops the worker and forgets what it read.
  void Stop();

  // The text of path read ahead with `reading`, when the file still has the
  // modification time it had then; waits only while the worker is reading that
  // very file. Null when the walk must read the file itself: the worker has not
  // got to it (it then passes the file over) or never will.
  std::shared_ptr<const PreparedText> Take(const QString& path, Reading reading, const QDateTime& modified);

  // How many files the walk took from the worker since Start.
  int taken() const { return m_taken; }
  // Waits until the worker has walked everything or has as much ready as it may
  // hold (tests use it to make the worker's lead certain).
  void WaitUntilIdle();

 private:
  struct Entry {
    QString path;
    Reading reading;
    std::shared_ptr<const PreparedText> text;
    qsizetype bytes = 0;
  };
  void Run(QString root);
  void Walk(const QString& dir);
  void PrepareFile(const QString& path, Reading reading);
  bool FullLocked() const;

  StopWordTest m_isStopWord;
  std::unique_ptr<Vocabulary> m_vocabulary;  // the worker's, new at every Start
  QHash<QString, SourceRecord> m_indexed;    // worker's own copy
  std::thread m_thread;
  std::atomic<bool> m_stop{false};

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Entry> m_queue;  // read ahead, in walk order
  qsizetype m_queuedBytes = 0;
  QString m_current;       // the file being read now
  QSet<QString> m_passed;  // files the walk read itself before the worker got there
  bool m_done = true;
  int m_taken = 0;
};

}  // namespace tavik
