// The conversion service as the indexer and the viewer use it: its life, its
// private work directory, the two work files, text and formatted views.
#include "indexer/convert/conversion_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/testsupport/test_support.h"
#include "indexer/convert/office_suite.h"
#include "indexer/convert/text_decoding.h"

namespace tavik {
namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Live processes whose command line names text (a zombie's is empty).
int ProcessesNaming(const QString& text) {
  int found = 0;
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
    if (pid.toInt() > 0 && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text.toUtf8()))
      ++found;
  }
  return found;
}

class ConversionServiceTest : public ::testing::Test {
 protected:
  ConversionSettings Settings(bool office = false) {
    ConversionSettings s;
    s.tempRoot = m_root.path();
    s.useOfficeSuite = office;
    return s;
  }
  // Opens, saves as text to the work file, closes; returns the work file's text.
  QString ConvertToText(ConversionService& service, const QString& path) {
    Result<ConvertedDocument> doc = service.OpenDocument(path);
    EXPECT_TRUE(doc.ok()) << doc.status().message().toStdString();
    if (!doc) return {};
    Status saved = service.SaveAsText(*doc, service.TextWorkFile());
    EXPECT_TRUE(saved.ok()) << saved.message().toStdString();
    service.CloseDocument(*doc);
    EXPECT_FALSE(doc->isOpen());
    const QByteArray bytes = ReadAll(service.TextWorkFile());
    EXPECT_TRUE(IsValidUtf8(bytes));
    return QString::fromUtf8(bytes);
  }
  QTemporaryDir m_root;
};

TEST_F(ConversionServiceTest, LifeAndPrivateWorkDirectory) {
  ConversionService service(Settings());
  EXPECT_FALSE(service.IsWordAvailable());
  EXPECT_EQ(service.OpenDocument(test::Fixture(QStringLiteral("txt/iso-8859-1_ude_1.txt"))).status().kind(),
            ErrorKind::Invalid);
  EXPECT_FALSE(service.CloseWord());

  ASSERT_TRUE(service.LocateWord());
  EXPECT_TRUE(service.LocateWord());  // already running: same directory
  EXPECT_TRUE(service.IsWordAvailable());
  const QString dir = service.WorkDir();
  EXPECT_TRUE(dir.endsWith(u'/'));
  EXPECT_TRUE(dir.startsWith(m_root.path()));
  // Mode 0700: the owner may do everything, group and others nothing.
  const QFileDevice::Permissions mode = QFileInfo(dir).permissions();
  EXPECT_TRUE(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  EXPECT_FALSE(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                       QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
  EXPECT_EQ(service.TextWorkFile(), dir + QStringLiteral("ahdge465hftf766gha.txt"));
  EXPECT_EQ(service.RichWorkFile(), dir + QStringLiteral("hgyet6454gfheyr8.rtf"));

  ConvertToText(service, test::Fixture(QStringLiteral("txt/iso-8859-1_ude_1.txt")));
  EXPECT_TRUE(service.CloseWord());
  EXPECT_FALSE(QFileInfo::exists(dir));
  EXPECT_FALSE(service.IsWordAvailable());
  EXPECT_TRUE(service.WorkDir().isEmpty());
}

TEST_F(ConversionServiceTest, CannotStartWithoutAWorkDirectory) {
  ConversionSettings settings = Settings();
  settings.tempRoot = m_root.filePath(QStringLiteral("missing/deeper"));
  ConversionService service(settings);
  EXPECT_FALSE(service.LocateWord());
  EXPECT_FALSE(service.IsWordAvailable());
  EXPECT_TRUE(service.TextWorkFile().isEmpty());
}

TEST_F(ConversionServiceTest, SaveAsTextWritesUtf8OverTheOldWorkFile) {
  ConversionService service(Settings());
  ASSERT_TRUE(service.LocateWord());
  struct Case {
    const char* fixture;
    const char* word;
  } cases[] = {
      {"txt/iso-8859-1_ude_1.txt", "Radiações"},  // Latin-1 in, UTF-8 out
      {"html/doc3.htm", "Copyright ©1999-2000 BP6.com"},
      {"docx/57312.docx", "przedsiębiorczości"},
      {"doc/52420.doc", "Министерство"},
      {"rtf/testRTFWindowsCodepage1250.rtf", "zażółć"},
      {"pdf/testPDF.pdf", "Content Analysis Toolkit"},
  };
  // A longer file is already there: every save replaces it.
  QFile old(service.TextWorkFile());
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write(QByteArray(200000, 'o'));
  old.close();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const QString text = ConvertToText(service, test::Fixture(QString::fromUtf8(c.fixture)));
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.word)));
    EXPECT_FALSE(text.contains(u'\r'));
    EXPECT_FALSE(text.contains(u'<'));
  }
  // The plain-text copy keeps the source's lines.
  const QString txt = ConvertToText(service, test::Fixture(QStringLiteral("txt/iso-8859-1_ude_1.txt")));
  EXPECT_EQ(txt.count(u'\n'), ReadAll(test::Fixture(QStringLiteral("txt/iso-8859-1_ude_1.txt"))).count('\n'));
}

TEST_F(ConversionServiceTest, RichViewWithoutOfficeSuite) {
  ConversionService service(Settings(false));
  ASSERT_TRUE(service.LocateWord());
  EXPECT_FALSE(service.HasOfficeSuite());
  struct Case {
    const char* fixture;
    const char* expected;  // a fragment of the page
  } cases[] = {
      {"docx/testWORD.docx", "<p>This is the header for our document</p>"},
      {"rtf/testRTFVarious.rtf", "ゾルゲと尾崎、淡々と最期"},
      {"txt/iso-8859-1_ude_1.txt", "Radiações"},
      // An HTML page stays itself, re-encoded to UTF-8 under a byte-order mark.
      {"html/doc3.htm", "<META content=text/html;CHARSET=iso-8859-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    Result<ConvertedDocument> doc = service.OpenDocument(test::Fixture(QString::fromUtf8(c.fixture)));
    ASSERT_TRUE(doc.ok());
    ASSERT_TRUE(service.SaveAsRichText(*doc, service.RichWorkFile()).ok());
    service.CloseDocument(*doc);
    const QByteArray page = ReadAll(service.RichWorkFile());
    EXPECT_TRUE(IsValidUtf8(page));
    EXPECT_TRUE(page.contains(c.expected)) << page.left(300).constData();
  }
  EXPECT_TRUE(ReadAll(service.RichWorkFile()).startsWith("\xEF\xBB\xBF"));
  // Markup in a text is shown, not obeyed.
  const QString path = m_root.filePath(QStringLiteral("markup.txt"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("a <b>not bold</b> & \"q\"\n");
  f.close();
  Result<ConvertedDocument> doc = service.OpenDocument(path);
  ASSERT_TRUE(doc.ok());
  ASSERT_TRUE(service.SaveAsRichText(*doc, service.RichWorkFile()).ok());
  EXPECT_TRUE(
      ReadAll(service.RichWorkFile()).contains("<p>a &lt;b&gt;not bold&lt;/b&gt; &amp; &quot;q&quot;</p>"));
}

TEST_F(ConversionServiceTest, OfficeSuiteReadsOtherFormatsAndRendersViews) {
  if (FindOfficeProgram().isEmpty()) GTEST_SKIP() << "no office suite installed";
  ConversionService service(Settings(true));
  ASSERT_TRUE(service.LocateWord());
  ASSERT_TRUE(service.HasOfficeSuite());
  // A flat OpenDocument file: no reader of ours, the suite reads it.
  const QString fodt = m_root.filePath(QStringLiteral("flat.fodt"));
  QFile f(fodt);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>
<text:p>Quixotic zebras über alles</text:p></office:text></office:body></office:document>)");
  f.close();
  const QString text = ConvertToText(service, fodt);
  EXPECT_TRUE(text.contains(QStringLiteral("Quixotic zebras über alles")));
  EXPECT_FALSE(text.startsWith(QChar(0xFEFF)));  // the suite's BOM is gone

  Result<ConvertedDocument> doc = service.OpenDocument(test::Fixture(QStringLiteral("docx/testWORD.docx")));
  ASSERT_TRUE(doc.ok());
  ASSERT_TRUE(service.SaveAsRichText(*doc, service.RichWorkFile()).ok());
  const QByteArray page = ReadAll(service.RichWorkFile());
  EXPECT_TRUE(page.contains("Nested table"));
  EXPECT_TRUE(page.toLower().contains("<html"));
  // The profile and scratch output stay inside the private directory.
  EXPECT_TRUE(QFileInfo::exists(service.WorkDir() + QStringLiteral("office-profile")));
  EXPECT_TRUE(QDir(service.WorkDir())
                  .entryList({QStringLiteral("office-*")}, QDir::Dirs)
                  .contains(u"office-profile"));

  // The suite quits at the end of an index run and when the service stops, and
  // leaves nothing running behind.
  const QString workDir = service.WorkDir();
  EXPECT_GT(ProcessesNaming(workDir), 0);  // one suite kept running between files
  service.StopOfficeSuite();
  EXPECT_EQ(ProcessesNaming(workDir), 0);
  EXPECT_TRUE(ConvertToText(service, fodt).contains(QStringLiteral("Quixotic")));
  ASSERT_TRUE(service.CloseWord());
  EXPECT_EQ(ProcessesNaming(workDir), 0);
}

}  // namespace
}  // namespace tavik
