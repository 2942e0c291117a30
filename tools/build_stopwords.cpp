// Builds StopWords.mdb from a word list: one word per line; empty lines and lines
// starting with "#" are skipped. Writes beside the target and renames at the end,
// so an interrupted build never leaves a half-written store behind.
// Usage: build_stopwords LIST OUTPUT
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "storage/stop_words_store.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: build_stopwords LIST OUTPUT\n");
    return 2;
  }
  QFile list(args[1]);
  if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "build_stopwords: cannot read %s\n", qPrintable(args[1]));
    return 1;
  }
  QStringList words;
  QTextStream in(&list);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) words << line;
  }

  const QString output = args[2];
  const QString partial = output + QStringLiteral(".part");
  QFile::remove(partial);
  const tavik::Status status = tavik::CreateStopWordsStore(partial, words);
  if (!status.ok()) {
    std::fprintf(stderr, "build_stopwords: %s\n", qPrintable(status.message()));
    QFile::remove(partial);
    return 1;
  }
  QFile::remove(output);
  if (!QFile::rename(partial, output)) {
    std::fprintf(stderr, "build_stopwords: cannot write %s\n", qPrintable(output));
    return 1;
  }
  return 0;
}
