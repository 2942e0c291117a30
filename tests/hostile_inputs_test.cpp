// Hostile and broken files met by a real index run: zip bombs and deeply nested
// XML in .docx, HTML nested 100,000 deep, PDFs with loops in their page tree,
// content or cross-references, a truncated PDF, a PDF whose content inflates
// without end, dBASE tables whose header claims more than the file holds, and a
// directory that changes while it is walked. The run ends, the readable files
// around them are found, and the stores stay whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "common/testsupport/test_support.h"
#include "tests/e2e_support.h"
#include "tests/hostile_files.h"

namespace tavik::e2e {
namespace {

constexpr qint64 kMiB = qint64(1) << 20;
const QByteArray kXmlHead = "<?xml version=\"1.0\"?><w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>";
const QByteArray kFont = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
const QByteArray kShow = "BT /F1 12 Tf 72 712 Td (pdfword) Tj ET";
const QByteArray kPage =
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
    "/Resources << /Font << /F1 5 0 R >> /XObject << /X1 6 0 R >> >> >>";
const QByteArray kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
const QByteArray kOnePage = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";

// tavik-cli without the office suite (optional at run time): each file our
// readers refuse would otherwise be handed to it as well, for up to two minutes
// each (35-50 s measured on the 2 GiB bomb).
QProcessEnvironment WithoutOfficeSuite(const QString& emptyDir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PATH"), emptyDir);
  return env;
}

class HostileInputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    m_setup = Dir(QStringLiteral("setup"));
    m_tree = Dir(QStringLiteral("tree"));
    m_noPath = Dir(QStringLiteral("nopath"));
  }
  QString Dir(const QString& name) { return MakeDir(m_root, name); }
  void Put(const QString& relative, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(m_tree + relative).path());
    test::WriteFile(m_tree + relative, bytes);
  }
  CliResult Index() { return RunCli(IndexArgs(m_setup, m_tree), 300'000, WithoutOfficeSuite(m_noPath)); }
  // The sources where the word is found, relative to the tree.
  QStringList Found(const QString& word) {
    const CliResult r = RunCli({QStringLiteral("--setupdir"), m_setup, QStringLiteral("search"),
                                QStringLiteral("--ignore-max"), word});
    QStringList paths;
    for (const QString& line : r.out.split(u'\n', Qt::SkipEmptyParts))
      paths << line.section(u'\t', 0, 0).mid(m_tree.size());
    paths.sort();
    return paths;
  }

  void WriteBadDocuments() {
    Put("good.txt", "goodword\n");
    Put("good.docx", Docx(kXmlHead + "docxword</w:t></w:r></w:p></w:body></w:document>"));
    // 2 GiB of document.xml in 2 MB: once with its true size, once claiming 1000 bytes.
    ZipEntry bomb = RepeatedEntry("word/document.xml", kXmlHead + "bombword ", QByteArray(kMiB, ' '), 2047);
    Put("bomb.docx", Zip({bomb}));
    bomb.statedSize = 1000;
    Put("lying bomb.docx", Zip({bomb}));
    Put("nested.docx", Docx(kXmlHead + "nestedword</w:t></w:r></w:p>" + QByteArray("<w:x>").repeated(100000) +
                            QByteArray("</w:x>").repeated(100000) + "</w:body></w:document>"));
    Put("nested.html", "<html><body>htmlword " + QByteArray("<div>").repeated(100000) + "deepword" +
                           QByteArray("</div>").repeated(100000) + "</body></html>");

    const QByteArray good = SimplePdf("pdfword");
    Put("good.pdf", good);
    Put("truncated.pdf", good.left(good.size() / 2));
    Put("kids self.pdf",
        Pdf({kCatalog, "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>", kPage, PdfStream(kShow), kFont}));
    Put("kids loop.pdf",
        Pdf({kCatalog, "<< /Type /Pages /Kids [6 0 R] /Count 1000000000 >>", kPage, PdfStream(kShow), kFont,
             "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R 3 0 R] /Count 2 >>"}));
    Put("same page.pdf",
        Pdf({kCatalog,
             "<< /Type /Pages /Kids [" + QByteArray("3 0 R ").repeated(100000) + "] /Count 100000 >>", kPage,
             PdfStream(kShow), kFont}));
    Put("length self.pdf",
        Pdf({kCatalog, kOnePage, kPage, "<< /Length 4 0 R >>\nstream\n" + kShow + "\nendstream", kFont}));
    Put("xobject loop.pdf",
        Pdf({kCatalog, kOnePage, kPage, PdfStream(kShow + " /X1 Do"), kFont,
             PdfStream(kShow + " /X1 Do",
                       "/Type /XObject /Subtype /Form /BBox [0 0 612 792] "
                       "/Resources << /XObject << /X1 6 0 R >> /Font << /F1 5 0 R >> >>")}));
    Put("xref loop.pdf", Pdf({kCatalog, kOnePage, kPage, PdfStream(kShow), kFont}, "/Prev 9 "));
    // 256 MiB of blanks after the text of its page.
    Put("flate bomb.pdf", Pdf({kCatalog, kOnePage, kPage,
                               PdfStream(RepeatedDeflate(kShow + " ", QByteArray(kMiB, ' '), 256, true),
                                         "/Filter /FlateDecode"),
                               kFont}));
  }

  // Tables sit in subdirectories, where the walk looks for them: one where a good
  // table comes first, one where a broken one does.
  void WriteBadTables() {
    const std::vector<DbfField> name = {{"NAME", 'C', 12}};
    QByteArray claims = Dbf(name, {"claimsword", "two"});
    claims[4] = char(0x40), claims[5] = char(0x42), claims[6] = char(0x0f);  // 1,000,000 records
    QByteArray tooLong = Dbf(name, {"longword"});
    tooLong[32 + 16] = char(200);  // a field wider than the record
    const QByteArray cut = Dbf(name, {"cutword", "two", "three"}).left(32 + 32 + 1 + 13 + 5);
    Put("good first/afine.dbf", Dbf(name, {"dbfword", "other"}));
    Put("good first/zclaims.dbf", claims);
    Put("good first/ztoolong.dbf", tooLong);
    Put("good first/zcut.dbf", cut);
    Put("bad first/aclaims.dbf", claims);
    Put("bad first/zfine.dbf", Dbf(name, {"fineword"}));
  }

  QTemporaryDir m_root;
  QString m_setup, m_tree, m_noPath;
};

TEST_F(HostileInputsTest, BadDocumentsAndTablesArePassedOverAndTheRestIsFound) {
  WriteBadDocuments();
  WriteBadTables();
  const CliResult r = Index();
  ASSERT_FALSE(r.timedOut);
  ASSERT_FALSE(r.crashed);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, QString());
  EXPECT_EQ(CheckStores(m_setup), QStringLiteral("WordIndex.mdb: ok; Personal.mdb: ok"));
  // Refused files are indexed again next time, never taken for done.
  EXPECT_EQ(UpToDateWithoutLocations(m_setup), QStringList());

  EXPECT_EQ(Found(QStringLiteral("goodword")), QStringList{"good.txt"});
  EXPECT_EQ(Found(QStringLiteral("docxword")), QStringList{"good.docx"});
  EXPECT_EQ(Found(QStringLiteral("deepword")), QStringList{"nested.html"});
  EXPECT_TRUE(Found(QStringLiteral("pdfword")).contains(QStringLiteral("good.pdf")));
  EXPECT_EQ(Found(QStringLiteral("dbfword")), QStringList{"good first/"});
  // Bombs and over-deep documents are refused whole, not indexed in part.
  EXPECT_EQ(Found(QStringLiteral("bombword")), QStringList());
  EXPECT_EQ(Found(QStringLiteral("nestedword")), QStringList());
  EXPECT_TRUE(r.out.contains(QStringLiteral("Searching : ") + m_tree + QStringLiteral("bomb.docx\n")));
}

// A document that cannot be read is passed over, but named with the reason in the
// index log, so a refused zip bomb does not look like an empty file.
TEST_F(HostileInputsTest, EveryRefusedDocumentIsNamedInTheIndexLog) {
  WriteBadDocuments();
  const CliResult r = Index();
  for (const char* name : {"bomb.docx", "lying bomb.docx", "nested.docx", "truncated.pdf"}) {
    const QString path = m_tree + QLatin1String(name);
    bool named = false;
    for (const QString& line : r.out.split(u'\n'))
      named = named || (line.startsWith(QStringLiteral("WARNING: ")) && line.contains(path));
    EXPECT_TRUE(named) << name << "\n" << r.out.toStdString();
  }
}

// A broken table neither hides the good tables beside it (even when it comes
// first) nor passes unnoticed: the index log has an error and the reason.
TEST_F(HostileInputsTest, ABrokenTableNeitherHidesItsNeighboursNorPassesUnnoticed) {
  WriteBadTables();
  const CliResult r = Index();
  EXPECT_EQ(Found(QStringLiteral("fineword")), QStringList{"bad first/"});
  for (const char* name : {"zclaims", "ztoolong", "zcut", "aclaims"})
    EXPECT_TRUE(r.out.contains(QStringLiteral("ERROR: Failed to process table.\nWARNING: Table ") +
                               QLatin1String(name)))
        << name << "\n"
        << r.out.toStdString();
}

// A PDF whose content inflates without end (16 GiB from 16 MB, about 100 s of
// parsing) is read in a child that is stopped at the helpers' time bound; the
// file is named in the index log and the walk goes on.
TEST_F(HostileInputsTest, APdfWhoseContentInflatesWithoutEndIsStoppedInTime) {
  Put("good.txt", "goodword\n");
  Put("endless.pdf", Pdf({kCatalog, kOnePage, kPage,
                          PdfStream(RepeatedDeflate(kShow + " ", QByteArray(kMiB, ' '), 16 * 1024, true),
                                    "/Filter /FlateDecode"),
                          kFont}));
  const CliResult r = RunCli(IndexArgs(m_setup, m_tree), 60'000, WithoutOfficeSuite(m_noPath));
  EXPECT_FALSE(r.timedOut) << "still reading the PDF after 60 s";
  EXPECT_EQ(Found(QStringLiteral("goodword")), QStringList{"good.txt"});
  EXPECT_TRUE(r.out.contains(QStringLiteral("WARNING: ") + m_tree +
                             QStringLiteral("endless.pdf: tavik-pdftext: no result within")))
      << r.out.toStdString();
}

// Files and directories appear and vanish while the walk runs: the run ends, what
// stayed is all found afterwards, and nothing counts as done without its words.
TEST_F(HostileInputsTest, ADirectoryChangingWhileItIsWalked) {
  WriteCorpus(m_tree + QStringLiteral("stable"), 1000, 5);
  QDir().mkpath(m_tree + QStringLiteral("churn"));
  for (int i = 0; i < 1000; ++i)
    test::WriteFile(m_tree + QStringLiteral("churn/f%1.txt").arg(i), "churnword\n");
  std::atomic<bool> stop{false};
  std::atomic<int> changes{0};
  std::thread churn([&] {
    for (int round = 0; !stop; ++round) {
      const QString dir = m_tree + QStringLiteral("churn/");
      for (int i = 0; i < 1000 && !stop; i += 7) {
        const QString name = dir + QStringLiteral("f%1.txt").arg((i + round) % 1000);
        if (round % 2 == 0)
          QFile::remove(name);
        else
          test::WriteFile(name, "churnword again\n");
        ++changes;
      }
      const QString sub = dir + QStringLiteral("sub%1/").arg(round % 5);
      if (QDir(sub).exists()) {
        QDir(sub).removeRecursively();
      } else {
        QDir().mkpath(sub + QStringLiteral("deeper"));
        test::WriteFile(sub + QStringLiteral("deeper/new.txt"), "churnword\n");
      }
      ++changes;
    }
  });
  const CliResult during = Index();
  stop = true;
  churn.join();
  ASSERT_FALSE(during.timedOut || during.crashed);
  EXPECT_EQ(during.exitCode, 0) << during.err.toStdString();
  EXPECT_GT(changes.load(), 100);
  EXPECT_EQ(CheckStores(m_setup), QStringLiteral("WordIndex.mdb: ok; Personal.mdb: ok"));
  EXPECT_EQ(UpToDateWithoutLocations(m_setup), QStringList());

  // Once the tree holds still, one more run leaves the index as a fresh one would.
  ASSERT_EQ(Index().exitCode, 0);
  const QString fresh = Dir(QStringLiteral("fresh"));
  ASSERT_EQ(RunCli(IndexArgs(fresh, m_tree), 300'000, WithoutOfficeSuite(m_noPath)).exitCode, 0);
  IndexDump now = DumpWordIndex(m_setup), want = DumpWordIndex(fresh);
  // Sources of files that vanished stay until start-up prunes them.
  const auto existing = [](const QString& row) { return QFileInfo::exists(row.section(u'\t', 1, 1)); };
  now.locations.removeIf([&](const QString& row) { return !existing(row); });
  now.sources.removeIf([](const QString& row) { return !QFileInfo::exists(row.section(u'\t', 0, 0)); });
  EXPECT_EQ(
      FirstDifference(IndexDump{{}, now.sources, now.locations}, IndexDump{{}, want.sources, want.locations}),
      QString());
}

}  // namespace
}  // namespace tavik::e2e
