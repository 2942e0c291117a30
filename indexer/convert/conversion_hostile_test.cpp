// Bad input for every document reader: truncated and corrupt files, a zip bomb,
// deeply nested XML, binary data under a text name, empty files, a text in no
// valid encoding, a 200 MB text file. Each ends in text or in a failure that names
// the file and says what was wrong; nothing crashes, hangs, grows without bound or
// writes to stderr.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <functional>

#include "common/testsupport/test_support.h"
#include "indexer/convert/conversion_limits.h"
#include "indexer/convert/conversion_service.h"
#include "indexer/convert/document_text.h"
#include "indexer/convert/text_line_reader.h"

namespace tavik {
namespace {

// Everything written to file descriptor 2 while it lives.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    m_saved = ::dup(2);
    m_file = std::tmpfile();
    ::dup2(::fileno(m_file), 2);
  }
  std::string Stop() {
    std::fflush(stderr);
    ::dup2(m_saved, 2);
    ::close(m_saved);
    std::string text;
    std::rewind(m_file);
    for (int c; (c = std::fgetc(m_file)) != EOF;) text += char(c);
    std::fclose(m_file);
    return text;
  }

 private:
  int m_saved = -1;
  std::FILE* m_file = nullptr;
};

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class HostileInputTest : public ::testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    return test::WriteFile(m_dir.filePath(name), bytes);
  }
  // A zip made with libzip; `store` leaves the entries uncompressed.
  QString WriteZip(const QString& name, const std::vector<std::pair<const char*, QByteArray>>& entries,
                   bool store = false) {
    const QString path = m_dir.filePath(name);
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(z, nullptr);
    for (const auto& [entry, data] : entries) {
      zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
      const zip_int64_t index = zip_file_add(z, entry, src, ZIP_FL_OVERWRITE);
      EXPECT_GE(index, 0);
      if (store) zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    EXPECT_EQ(zip_close(z), 0);
    return path;
  }
  QString Truncated(const char* fixture, double fraction, const QString& name) {
    const QByteArray whole = ReadAll(test::Fixture(QString::fromUtf8(fixture)));
    return Write(name, whole.left(qsizetype(whole.size() * fraction)));
  }

  QTemporaryDir m_dir;
};

// Patches the uncompressed size of every entry, in the local and the central
// headers, to claim far less than the entry holds.
QByteArray UnderstateSizes(QByteArray zip) {
  for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4))
    qToLittleEndian<quint32>(1000, zip.data() + at + 22);
  for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
    qToLittleEndian<quint32>(1000, zip.data() + at + 24);
  return zip;
}

TEST_F(HostileInputTest, EveryBadDocumentFailsWithItsReason) {
  const QByteArray deep = QByteArray("<w:document><w:body><w:p><w:r><w:t>x</w:t></w:r></w:p>") +
                          QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000) +
                          "</w:body></w:document>";
  const QByteArray zeros(50 << 20, '\0');
  QByteArray incompressible(kMaxXmlPartBytes + 4096, 'a');
  for (qsizetype i = 0; i < incompressible.size(); ++i) incompressible[i] = char('a' + (i * 7919 % 26));

  struct Case {
    QString path;
    ErrorKind kind;
    const char* reason;
  } cases[] = {
      {Truncated("docx/testWORD.docx", 0.5, "truncated.docx"), ErrorKind::Corrupt, "not a readable zip"},
      {Write("garbage.docx", "PK\x03\x04 this is no zip at all"), ErrorKind::Corrupt, "not a readable zip"},
      {Write("empty.docx", ""), ErrorKind::Corrupt, ""},
      {WriteZip("badxml.docx", {{"word/document.xml", "<w:document><w:body><w:p><w:t>unclosed"}}),
       ErrorKind::Corrupt, "malformed XML"},
      {WriteZip("nested.docx", {{"word/document.xml", deep}}), ErrorKind::Corrupt, "nested deeper"},
      {WriteZip("bomb.docx", {{"word/document.xml", zeros}}), ErrorKind::Unsupported, "zip bomb"},
      {WriteZip("huge.docx", {{"word/document.xml", incompressible}}, true), ErrorKind::Unsupported,
       "exceeds the limit"},
      {WriteZip("nobody.docx", {{"word/other.xml", "<x/>"}}), ErrorKind::Corrupt, "not a Word document"},
      {Truncated("odt/testODFwithOOo3.odt", 0.6, "truncated.odt"), ErrorKind::Corrupt, "not a readable zip"},
      {WriteZip("nocontent.odt", {{"mimetype", "application/vnd.oasis.opendocument.text"}}),
       ErrorKind::Corrupt, "no content.xml"},
      {Write("garbage.pdf", "%PDF-1.4\nthis is not a pdf body"), ErrorKind::Corrupt, "not a readable PDF"},
      {Write("empty.pdf", ""), ErrorKind::Corrupt, "not a readable PDF"},
      // poppler finds no trailer in a PDF cut short and gives up on the whole file.
      {Truncated("pdf/testPDFVarious.pdf", 0.6, "truncated.pdf"), ErrorKind::Corrupt, "trailer"},
      {Truncated("rtf/testRTFVarious.rtf", 0.5, "truncated.rtf"), ErrorKind::Corrupt, "truncated"},
      {Write("empty.rtf", ""), ErrorKind::Corrupt, "not an RTF document"},
      {Write("text.doc", "just a few words"), ErrorKind::Corrupt, "not a Word 97-2003 document"},
      {Truncated("doc/52420.doc", 0.125, "truncated.doc"), ErrorKind::Internal, "exit code"},
      {Write("binary.txt", QByteArray("\x7F"
                                      "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                                      20)),
       ErrorKind::Corrupt, "binary data"},
      {Write("binary.html", QByteArray("<html>\0\0\0\x01\x02\x03", 12)), ErrorKind::Corrupt, "binary data"},
  };
  // A zip whose headers understate an entry is stopped whichever check meets it first.
  const QString lying =
      Write("lying.docx", UnderstateSizes(ReadAll(WriteZip("l.docx", {{"word/document.xml", zeros}}))));

  StderrCapture stderrCapture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    Result<QString> r = ExtractText(c.path);
    ASSERT_FALSE(r.ok()) << r->left(80).toStdString();
    EXPECT_EQ(r.status().kind(), c.kind) << r.status().message().toStdString();
    EXPECT_TRUE(r.status().message().contains(c.path)) << r.status().message().toStdString();
    EXPECT_TRUE(r.status().message().contains(QLatin1String(c.reason))) << r.status().message().toStdString();
  }
  Result<QString> lied = ExtractText(lying);
  EXPECT_FALSE(lied.ok());
  EXPECT_TRUE(lied.status().message().contains(lying));
  EXPECT_EQ(stderrCapture.Stop(), "");
}

// The office suite gets a second try at a document our reader could not parse,
// but not at one our reader refused for a bound: it would inflate the bomb too.
TEST_F(HostileInputTest, ARefusedBombIsNotHandedToTheOfficeSuite) {
  const QString calls = m_dir.filePath(QStringLiteral("suite-calls"));
  const QString suite =
      Write(QStringLiteral("fake-suite"), "#!/bin/sh\necho called >> '" + calls.toUtf8() + "'\nexit 1\n");
  QFile::setPermissions(suite, QFile::ReadOwner | QFile::ExeOwner);
  ExtractOptions options;
  options.office = {suite, m_dir.filePath(QStringLiteral("profile")), m_dir.path()};
  const QString bomb =
      WriteZip(QStringLiteral("bomb.docx"), {{"word/document.xml", QByteArray(50 << 20, '\0')}});
  EXPECT_EQ(ExtractText(bomb, options).status().kind(), ErrorKind::Unsupported);
  EXPECT_FALSE(QFile::exists(calls)) << "the suite was asked to read a zip bomb";
  const QString broken =
      WriteZip(QStringLiteral("broken.docx"), {{"word/document.xml", "<w:document><w:body"}});
  EXPECT_FALSE(ExtractText(broken, options).ok());
  EXPECT_TRUE(QFile::exists(calls)) << "a document our reader cannot parse gets the suite's reading";
}

TEST_F(HostileInputTest, DamagedButReadableInputGivesText) {
  StderrCapture stderrCapture;
  // Empty text files are empty texts, not failures.
  for (const char* name : {"empty.txt", "empty.html", "empty.csv"}) {
    Result<QString> r = ExtractText(Write(QString::fromUtf8(name), ""));
    ASSERT_TRUE(r.ok()) << name;
    EXPECT_TRUE(r->isEmpty());
  }
  // Bytes in no valid encoding still read as Windows-1252: every byte a character.
  QByteArray noEncoding;
  for (int i = 0; i < 4000; ++i) noEncoding += char(0x80 + (i * 37) % 128);
  Result<QString> cp = ExtractText(Write(QStringLiteral("noencoding.txt"), noEncoding));
  ASSERT_TRUE(cp.ok());
  EXPECT_EQ(cp->size(), noEncoding.size());
  EXPECT_EQ(stderrCapture.Stop(), "");
}

TEST_F(HostileInputTest, TwoHundredMegabyteTextStreamsOrStopsAtTheBound) {
  const QString path = m_dir.filePath(QStringLiteral("big.txt"));
  qint64 lines = 0;
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray chunk;
    for (int i = 0; i < 20000; ++i)
      chunk +=
          "the quick brown fox jumps over the lazy dog 0123456789 "
          "\n";
    while (f.size() < (qint64(200) << 20)) {
      f.write(chunk);
      lines += 20000;
    }
  }
  const qint64 size = QFileInfo(path).size();

  // In memory: the first kMaxInMemoryTextBytes, cut at a line end.
  Result<QString> text = ExtractText(path);
  ASSERT_TRUE(text.ok());
  EXPECT_LE(text->size(), kMaxInMemoryTextBytes);
  EXPECT_GT(text->size(), kMaxInMemoryTextBytes - 100);
  EXPECT_TRUE(text->endsWith(QStringLiteral("0123456789 \n")));
  text = QString();

  // Streamed: every line, in bounded memory.
  TextLineReader reader;
  ASSERT_TRUE(reader.Open(path).ok());
  qint64 read = 0;
  QString line;
  while (reader.ReadLine(line)) ++read;
  EXPECT_TRUE(reader.status().ok());
  EXPECT_EQ(read, lines);

  // Through the service's work file: the whole text, streamed.
  ConversionSettings settings;
  settings.tempRoot = m_dir.path();
  settings.useOfficeSuite = false;
  ConversionService service(settings);
  ASSERT_TRUE(service.LocateWord());
  Result<ConvertedDocument> doc = service.OpenDocument(path);
  ASSERT_TRUE(doc.ok());
  ASSERT_TRUE(service.SaveAsText(*doc, service.TextWorkFile()).ok());
  EXPECT_EQ(QFileInfo(service.TextWorkFile()).size(), size);
}

}  // namespace
}  // namespace tavik
