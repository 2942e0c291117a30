// What the end-to-end tests share: running the built tavik-cli as a separate
// process (to completion, or to be killed), a generated corpus of small text and
// HTML files with known words, and the stores read back through the storage layer
// (with the store password) as sorted text, so two setup directories can be
// compared whatever ids their rows were given.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "common/testsupport/test_support.h"

namespace tavik::e2e {

// The built tavik-cli.
QString CliPath();

struct CliResult {
  int exitCode = -1;
  bool crashed = false;   // ended by a signal
  bool timedOut = false;  // still running at the bound, then killed
  QString out, err;
};

// Runs tavik-cli with args to its end, killing it after timeoutMs. env defaults to
// this process's environment.
CliResult RunCli(const QStringList& args, int timeoutMs = 60'000,
                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
// Starts tavik-cli and leaves it running.
std::unique_ptr<QProcess> StartCli(const QStringList& args,
                                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
// Waits for a started tavik-cli (killing it after timeoutMs) and collects its output.
CliResult Finish(QProcess& process, int timeoutMs = 60'000);
// "--setupdir DIR index [--] DIR" as an argument list.
QStringList IndexArgs(const QString& setupDir, const QString& tree);
// The directory `name` below root, made if need be, with a trailing "/".
QString MakeDir(const QTemporaryDir& root, const QString& name);

// Writes `files` small .txt and .html files in ten subdirectories of root, made of
// pseudo-words drawn from a fixed vocabulary by the seed (some capitalised, some in
// capitals, some HTML with markup and entities). The same seed writes the same tree.
void WriteCorpus(const QString& root, int files, unsigned seed);

// The word index as sorted lines: words ("word"), sources ("source\ttable") and
// locations ("word\tsource\ttable\tfield\trecord").
struct IndexDump {
  QStringList words, sources, locations;
  bool operator==(const IndexDump&) const = default;
};
// Reads setupDir's word index; `error` gets the reason when it cannot.
IndexDump DumpWordIndex(const QString& setupDir, QString* error = nullptr);
// The sources that count as indexed (LastUpdated is not the never-indexed date)
// but have no location: a source must never be up to date without its locations.
QStringList UpToDateWithoutLocations(const QString& setupDir);
// PRAGMA integrity_check of a store through the storage layer: "ok", or what the
// engine (or the open) said. password "" for a plain store.
QString IntegrityCheck(const QString& storePath, const QString& password);
// IntegrityCheck of WordIndex.mdb and Personal.mdb with the store password, joined
// as "WordIndex.mdb: ok; Personal.mdb: ok" (a missing store is skipped).
QString CheckStores(const QString& setupDir);

// A line describing the first difference of two dumps, or "" when they are equal.
QString FirstDifference(const IndexDump& got, const IndexDump& want);

}  // namespace tavik::e2e
