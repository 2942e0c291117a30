// The office suite kept running between files: one process for many files, a new
// one after a crash, a bound on a hung conversion, and the per-file start when the
// helper cannot run. The helper's failures are played by small shell scripts; the
// real suite, when installed with its Python bridge, shows the rest.
#include "indexer/convert/office_server.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "common/native_files.h"
#include "common/paths.h"
#include "common/testsupport/test_support.h"
#include "indexer/convert/office_suite.h"

namespace tavik {
namespace {

// Waits (boundedly) for a process to be gone; a zombie counts as gone.
bool Gone(qint64 pid) {
  for (int i = 0; i < 500; ++i) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray fields = stat.readAll();
    const qsizetype close = fields.lastIndexOf(')');
    if (close >= 0 && fields.mid(close + 2, 1) == "Z") return true;
    QThread::msleep(20);
  }
  return false;
}

bool HasPythonBridge() {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-I"), QStringLiteral("-c"), QStringLiteral("import uno")});
  return python.waitForFinished(30'000) && python.exitStatus() == QProcess::NormalExit &&
         python.exitCode() == 0;
}

class OfficeServerTest : public ::testing::Test {
 protected:
  QString Script(const QString& name, const QByteArray& body) {
    const QString path =
        test::WriteFile(m_dir.filePath(name), "#!/bin/sh\ncd '" + m_dir.path().toUtf8() + "'\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }
  int Lines(const QString& name) { return int(test::ReadFile(m_dir.filePath(name)).count('\n')); }
  QString Out(const QString& name) { return m_dir.filePath(name); }
  QTemporaryDir m_dir;
};

// A helper that counts its starts, hangs on "hang" (with a child in its group)
// and dies on "crash".
constexpr char kFakeHelper[] = R"(echo start >> starts
echo '{"ready": true, "office": '$$'}'
while read -r line; do
  case "$line" in
    *hang*) sleep 600 & echo $! > sleeper; wait;;
    *crash*) exit 1;;
  esac
  echo '{"ok": true, "office": '$$'}'
done
)";

TEST_F(OfficeServerTest, AHungOrCrashedConversionFailsAndTheNextFileStartsAgain) {
  const QString helper = Script(QStringLiteral("helper"), kFakeHelper);
  OfficeServer server({QStringLiteral("/bin/sh"), helper});
  const auto convert = [&](const char* input, int timeoutMs) {
    return server.Convert(Out(QString::fromUtf8(input)), Out(QStringLiteral("o.txt")), QStringLiteral("f"),
                          QString(), timeoutMs);
  };
  struct Case {
    const char* input;
    ErrorKind kind;
  };
  const Case cases[] = {{"hang.doc", ErrorKind::Aborted}, {"crash.doc", ErrorKind::Internal}};
  int starts = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ASSERT_TRUE(convert("fine.doc", 30'000).ok());
    ++starts;
    EXPECT_EQ(convert(c.input, 1'000).kind(), c.kind);
    EXPECT_EQ(Lines(QStringLiteral("starts")), starts);
    EXPECT_TRUE(server.available());
  }
  // The hung helper's own child went with its process group.
  EXPECT_TRUE(Gone(test::ReadFile(Out(QStringLiteral("sleeper"))).trimmed().toLongLong()));
  ASSERT_TRUE(convert("fine.doc", 30'000).ok());
  EXPECT_EQ(Lines(QStringLiteral("starts")), starts + 1);
  EXPECT_EQ(server.OfficeStarts(), starts + 1);
}

TEST_F(OfficeServerTest, AHelperThatCannotRunLeavesTheSuiteStartedPerFile) {
  const QString helper =
      Script(QStringLiteral("helper"), "echo start >> starts\necho '{\"fatal\": \"no bridge\"}'\nexit 3\n");
  // Writes what --convert-to would: <outdir>/<base>.txt
  const QString suite = Script(QStringLiteral("suite"), R"(while [ $# -gt 1 ]; do
  [ "$1" = --outdir ] && out=$2
  shift
done
b=$(basename "$1")
echo "one file, one start" > "$out/${b%.*}.txt"
)");
  OfficeSuite office{suite, Out(QStringLiteral("profile")), m_dir.path()};
  office.server = std::make_shared<OfficeServer>(QStringList{QStringLiteral("/bin/sh"), helper});
  const QString input = test::WriteFile(Out(QStringLiteral("a note.wpd")), "words");
  for (int i = 0; i < 2; ++i) {
    Result<QByteArray> text = ConvertWithOfficeSuite(office, input, OfficeOutput::Text);
    ASSERT_TRUE(text.ok()) << text.status().message().toStdString();
    EXPECT_EQ(*text, "one file, one start\n");
  }
  EXPECT_FALSE(office.server->available());
  EXPECT_EQ(Lines(QStringLiteral("starts")), 1);  // not asked again
}

QString WriteFlatDocument(const QString& path, const QString& words) {
  QFile file;
  if (!OpenFile(file, path, QIODevice::WriteOnly).ok()) return QString();
  file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>
<text:p>)" + words.toUtf8() +
             "</text:p></office:text></office:body></office:document>");
  return path;
}

TEST_F(OfficeServerTest, OneSuiteProcessConvertsFileAfterFileAndComesBackAfterAKill) {
  const QString program = FindOfficeProgram();
  if (program.isEmpty()) GTEST_SKIP() << "no office suite installed";
  if (!HasPythonBridge()) GTEST_SKIP() << "no Python bridge to the office suite (python3-uno)";
  const QString profile = Out(QStringLiteral("profile"));
  std::shared_ptr<OfficeServer> server = OfficeServer::ForOffice(program, profile);
  ASSERT_TRUE(server);
  const OfficeSuite office{program, profile, m_dir.path(), server};
  // Names a shell or a URL would mangle, and one that is not UTF-8.
  const QString names[] = {QStringLiteral("plain.fodt"), QStringLiteral("it's a \"quoted\" #1 name%20.fodt"),
                           PathFromBytes("caf\xe9 \xff.fodt")};
  QList<QByteArray> texts;
  for (int i = 0; i < 3; ++i) {
    const QString words = QStringLiteral("zebra%1 über alles").arg(i);
    const QString path = WriteFlatDocument(Out(names[i]), words);
    Result<QByteArray> text = ConvertWithOfficeSuite(office, path, OfficeOutput::Text);
    ASSERT_TRUE(text.ok()) << text.status().message().toStdString();
    EXPECT_TRUE(text->contains(words.toUtf8())) << names[i].toStdString();
    texts << *text;
  }
  EXPECT_EQ(server->OfficeStarts(), 1);

  // The same bytes as a suite started for the file alone (another profile: a
  // second process on the same one would hand its work to the first).
  const OfficeSuite once{program, Out(QStringLiteral("profile-once")), m_dir.path()};
  Result<QByteArray> alone = ConvertWithOfficeSuite(once, Out(names[0]), OfficeOutput::Text);
  ASSERT_TRUE(alone.ok()) << alone.status().message().toStdString();
  EXPECT_EQ(*alone, texts[0]);

  const qint64 first = server->OfficePid();
  ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
  ASSERT_TRUE(Gone(first));
  Result<QByteArray> page = ConvertWithOfficeSuite(office, Out(names[1]), OfficeOutput::Html);
  ASSERT_TRUE(page.ok()) << page.status().message().toStdString();
  EXPECT_TRUE(page->toLower().contains("<html"));
  EXPECT_EQ(server->OfficeStarts(), 2);

  // Stopping leaves no suite behind.
  const qint64 second = server->OfficePid();
  server->Stop();
  EXPECT_TRUE(Gone(second));
  EXPECT_TRUE(RemoveFile(Out(names[2])));  // the temporary directory cannot name it
}

}  // namespace
}  // namespace tavik
