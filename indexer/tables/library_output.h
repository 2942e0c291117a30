// Keeps the reader libraries quiet. Some of them (the Access and dBASE
// libraries among them) print warnings to stdout or stderr on damaged files;
// core code must print nothing, and the text is useful as a failure reason.
// While a LibraryOutput lives, file descriptors 1 and 2 go into a private
// non-blocking pipe (the program has one thread, so nothing else is silenced
// by accident); Text() gives what was written, bounded by the pipe's size.
#pragma once

#include <QString>

namespace tavik {

class LibraryOutput {
 public:
  LibraryOutput();
  ~LibraryOutput();
  LibraryOutput(const LibraryOutput&) = delete;
  LibraryOutput& operator=(const LibraryOutput&) = delete;

  // What the library printed so far (whitespace simplified, at most a few
  // hundred characters), and it is drained from the pipe.
  QString Text();

 private:
  void Drain();
  void Restore();

  int m_pipeRead = -1;
  int m_savedOut = -1;
  int m_savedErr = -1;
  QByteArray m_captured;
};

}  // namespace tavik
