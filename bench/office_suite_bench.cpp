// The office suite's cost per file: every file of a folder (sorted) opened and
// saved as text through the conversion service, the suite kept running
// ("server") or started for each file ("once"). Prints the files converted, the
// wall time and the time per file, and checks both ways give the same texts when
// asked to ("both").
// Usage: office_suite_bench FOLDER server|once|both
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

#include "indexer/convert/conversion_service.h"

namespace {

struct Run {
  QStringList texts;
  int converted = 0;
  double seconds = 0;
  double firstSeconds = 0;  // the first file, the suite's start (and its new profile) included
};

Run ConvertAll(const QStringList& files, bool server) {
  tavik::ConversionSettings settings;
  settings.officeServer = server;
  tavik::ConversionService service(settings);
  Run run;
  if (!service.LocateWord() || !service.HasOfficeSuite()) return run;
  QElapsedTimer clock;
  clock.start();
  for (const QString& path : files) {
    tavik::Result<tavik::ConvertedDocument> document = service.OpenDocument(path);
    QString text;
    if (document && service.SaveAsText(*document, service.TextWorkFile()).ok()) {
      QFile out(service.TextWorkFile());
      if (out.open(QIODevice::ReadOnly)) text = QString::fromUtf8(out.readAll());
      ++run.converted;
    }
    if (document) service.CloseDocument(*document);
    run.texts << text;
    if (run.texts.size() == 1) run.firstSeconds = double(clock.nsecsElapsed()) / 1e9;
  }
  service.CloseWord();  // the suite's quitting is part of the cost
  run.seconds = double(clock.nsecsElapsed()) / 1e9;
  return run;
}

void Print(const char* mode, const Run& run, qsizetype files) {
  std::printf(
      "%-7s files %lld converted %d wall_s %.2f per_file_ms %.0f first_file_ms %.0f later_per_file_ms %.0f\n",
      mode, static_cast<long long>(files), run.converted, run.seconds,
      files ? 1000 * run.seconds / double(files) : 0.0, 1000 * run.firstSeconds,
      files > 1 ? 1000 * (run.seconds - run.firstSeconds) / double(files - 1) : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: office_suite_bench FOLDER server|once|both\n");
    return 2;
  }
  const QDir dir(args[1]);
  QStringList files;
  for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) files << dir.filePath(name);
  const QString mode = args[2];
  Run server, once;
  if (mode != u"once") Print("server", server = ConvertAll(files, true), files.size());
  if (mode != u"server") Print("once", once = ConvertAll(files, false), files.size());
  if (mode == u"both" && server.texts != once.texts) {
    std::printf("DIFFERENT texts\n");
    return 1;
  }
  return 0;
}
