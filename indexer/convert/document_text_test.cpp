// Every document among the real sample files gives text holding the distinctive
// words its MANIFEST lists, in whatever script; plus the choice of reader.
#include "indexer/convert/document_text.h"

#include <gtest/gtest.h>

#include "common/testsupport/test_support.h"
#include "indexer/convert/pdf_text.h"

namespace tavik {
namespace {

struct Sample {
  const char* file;
  std::vector<const char*> present;
  // Document properties (author, title, keywords) are not part of a document's
  // text, as a word processor's plain-text copy leaves them out.
  std::vector<const char*> absent;
};

const Sample kSamples[] = {
    {"doc/testWORD.doc",
     {"Sample Word Document Title", "subtitle", "Nested table", "Signature style", "That’s it!",
      "http://poi.apache.org/"},
     {}},
    {"doc/52420.doc",
     {"Министерство", "Беларусь", "радиотехнический", "ЗАДАНИЕ", "Преподаватель-руководитель"},
     {}},
    {"docx/testWORD.docx",
     {"Nested table", "Signature style", "That’s it!", "This is the header for our document",
      "This is the footer for our document"},
     {"Keith Bennett"}},
    {"docx/57312.docx",
     {"wartością", "ekstensywną", "Kapitał", "przedsiębiorczości", "wytwórczych", "–"},
     {}},
    {"odt/testODFwithOOo3.odt",
     {"difficult test document", "This is of course a simple footnote", "Tika is part of the Lucene project.",
      "rectangle with a blue background", "Third item"},
     {"A rather complex document"}},
    {"rtf/testRTFVarious.rtf",
     {"Bullet 1", "(Kramer)", "This is a caption for Figure 1", "ゾルゲと尾崎、淡々と最期", "（ＧＨＱ）",
      "𐌲𐌿𐍄𐌹𐍃𐌺", "This is a footnote.", "This is the header text", "This is the footer text"},
     {"Michael McCandless"}},
    {"rtf/testRTFWordPadCzechCharacters.rtf",
     {"Článek týdne", "Izajáš", "moře", "starověké", "letopočtu", "př.\u2009n.\u2009l."},
     {}},
    {"rtf/testRTFWindowsCodepage1250.rtf", {"zażółć", "gęślą", "jaźń", "ZAŻÓŁĆ GĘŚLĄ JAŹŃ"}, {}},
    {"pdf/testPDF.pdf", {"Content Analysis Toolkit", "incubation", "Lucene PMC", "March 22nd, 2007"}, {}},
    {"pdf/testPDFVarious.pdf",
     {"This is the header text.", "Bullet 1", "Kramer", "ゾルゲと尾崎、淡々と最期", "caption for Figure 1",
      "This is the footer text."},
     // poppler, like pdftotext, has no Unicode for the Gothic letters (U+FFFD each).
     {"Michael McCandless", "𐌲𐌿𐍄𐌹𐍃𐌺"}},
    {"html/doc3.htm",
     {"Holodeck2", "Napster", "Peltier", "Copyright ©1999-2000 BP6.com", ":-Þ", "The ÐÐ. CPU Guide"},
     {"<", "&nbsp;", "&amp;"}},
    {"html/testHTML_utf8.html",
     {"Title : Tilte with UTF-8 chars öäå", "Content with UTF-8 chars", "åäö"},
     {"<"}},
    {"txt/iso-8859-1_ude_1.txt", {"observação", "Radiações", "corôa", "preoccupações", "distraído"}, {}},
};

TEST(ExtractText, RealSamplesHoldTheirDistinctiveWords) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.file);
    Result<QString> text = ExtractText(test::Fixture(QString::fromUtf8(s.file)));
    ASSERT_TRUE(text.ok()) << text.status().message().toStdString();
    // Line breaks count as blanks: the listed phrases come from tools that join lines.
    const QString joined = text->simplified();
    for (const char* word : s.present) {
      const QString w = QString::fromUtf8(word);
      EXPECT_TRUE(text->contains(w) || joined.contains(w.simplified())) << "missing: " << word;
    }
    for (const char* word : s.absent)
      EXPECT_FALSE(text->contains(QString::fromUtf8(word))) << "unexpected: " << word;
    EXPECT_FALSE(text->contains(u'\r'));
  }
}

TEST(ExtractText, LinesAreParagraphs) {
  // Words on either side of a paragraph end are never glued together.
  Result<QString> odt = ExtractText(test::Fixture(QStringLiteral("odt/testODFwithOOo3.odt")));
  ASSERT_TRUE(odt.ok());
  EXPECT_FALSE(odt->contains(QStringLiteral("rather1")));  // the note number is not text
  Result<QString> html = ExtractText(test::Fixture(QStringLiteral("html/testHTML_utf8.html")));
  ASSERT_TRUE(html.ok());
  EXPECT_TRUE(html->startsWith(QStringLiteral("Title : Tilte with UTF-8 chars öäå\n")));
}

TEST(ExtractText, ShortWordDocumentFallsBackToCatdoc) {
  // testdata/short-note.doc: a one-line text saved as .doc by an office suite; its
  // text stream is too small for antiword, which refuses it.
  Result<QString> text =
      ExtractText(test::SourceDir() + QStringLiteral("/indexer/convert/testdata/short-note.doc"));
  ASSERT_TRUE(text.ok()) << text.status().message().toStdString();
  EXPECT_TRUE(text->contains(QStringLiteral("Tiny zephyr note")));
}

// PDFs are read in the child program; its answer is the in-process reading,
// text and failures alike.
TEST(ExtractText, PdfThroughTheChildIsThePdfInProcess) {
  ASSERT_FALSE(PdfHelperProgram().isEmpty()) << "tavik-pdftext is built beside the library";
  const QString bad = test::BinaryDir() + QStringLiteral("/not a pdf.pdf");
  test::WriteFile(bad, "%PDF-1.4 garbage");
  for (const QString& path : {test::Fixture(QStringLiteral("pdf/testPDF.pdf")),
                              test::Fixture(QStringLiteral("pdf/testPDFVarious.pdf")), bad}) {
    SCOPED_TRACE(path.toStdString());
    const Result<QString> child = PdfToText(path);
    const Result<QString> here = PdfToTextInProcess(path);
    ASSERT_EQ(child.ok(), here.ok());
    if (here.ok())
      EXPECT_EQ(*child, *here);
    else
      EXPECT_EQ(child.status().message(), here.status().message());
    EXPECT_EQ(child.status().kind(), here.status().kind());
  }
  EXPECT_EQ(DecodePdfAnswer("E99 x").status().kind(), ErrorKind::Internal);
  EXPECT_EQ(DecodePdfAnswer("").status().kind(), ErrorKind::Internal);
}

TEST(DetectFormat, NameCorrectedByContentAmongDocuments) {
  struct Case {
    const char* name;
    QByteArray head;
    DocumentFormat expected;
  } cases[] = {
      {"a.doc", "{\\rtf1\\ansi x}", DocumentFormat::Rtf},
      {"a.doc", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest", DocumentFormat::WordBinary},
      {"a.doc", "PK\x03\x04...", DocumentFormat::WordXml},
      {"a.rtf", "%PDF-1.4", DocumentFormat::Pdf},
      {"a.docx", "PK\x03\x04...", DocumentFormat::WordXml},
      {"a.odt", "PK\x03\x04...", DocumentFormat::OpenDocument},
      {"a.pdf", "garbage", DocumentFormat::Pdf},         // the reader will say what is wrong
      {"a.TXT", "%PDF-1.4", DocumentFormat::PlainText},  // text files are what their name says
      {"a.html", "{\\rtf1", DocumentFormat::Html},
      {"a.lnk", "x", DocumentFormat::PlainText},
      {"a.xyz", "{\\rtf1", DocumentFormat::Rtf},
      {"a.xyz", "just text", DocumentFormat::Other},
      {"noextension", "%PDF-1.4", DocumentFormat::Pdf},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DetectFormat(QString::fromUtf8(c.name), c.head), c.expected)
        << c.name << " " << c.head.constData();
}

}  // namespace
}  // namespace tavik
