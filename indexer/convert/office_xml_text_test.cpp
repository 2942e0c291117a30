// Which parts of WordprocessingML and OpenDocument XML are text: paragraphs as
// lines, tabs and breaks kept, properties, deleted text, field codes and
// duplicate fallbacks left out.
#include "indexer/convert/office_xml_text.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

QString Text(const char* xml, OfficeXml flavor, const char* subtree = nullptr) {
  QString out;
  Status s = AppendOfficeXmlText(QByteArray(xml), flavor, out, QStringLiteral("part.xml"), subtree);
  EXPECT_TRUE(s.ok()) << s.message().toStdString();
  return out;
}

TEST(OfficeXmlText, Wordprocessing) {
  struct Case {
    const char* xml;
    QString text;
  } cases[] = {
      {"<w:body><w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p></w:body>",
       QStringLiteral("one\ntwo\n")},
      // Runs join without a blank; xml:space="preserve" blanks are kept.
      {"<w:p><w:r><w:t>sp</w:t></w:r><w:r><w:t xml:space=\"preserve\"> lit "
       "</w:t></w:r><w:r><w:t>word</w:t></w:r></w:p>",
       QStringLiteral("sp lit word\n")},
      // Tab stops in paragraph properties are not tabs; a run's tab and break are.
      {"<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
       "<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:noBreakHyphen/><w:t>d</w:t></w:r></w:p>",
       QStringLiteral("a\tb\nc-d\n")},
      {"<w:p><w:del><w:r><w:delText>gone</w:delText></w:r></w:del><w:r><w:instrText>HYPERLINK x</w:instrText>"
       "<w:t>kept</w:t></w:r></w:p>",
       QStringLiteral("kept\n")},
      {"<w:p><mc:AlternateContent><mc:Choice><w:t>once</w:t></mc:Choice><mc:Fallback><w:t>once</w:t>"
       "</mc:Fallback></mc:AlternateContent></w:p>",
       QStringLiteral("once\n")},
      // A text box's paragraph inside a paragraph stands on its own line.
      {"<w:p><w:r><w:t>before</w:t><w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent>"
       "<w:t>after</w:t></w:r></w:p>",
       QStringLiteral("before\nbox\nafter\n")},
      {"<w:tbl><w:tr><w:tc><w:p><w:r><w:t>c1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>c2</w:t></w:r></"
       "w:p>"
       "</w:tc></w:tr></w:tbl>",
       QStringLiteral("c1\nc2\n")},
      {"<w:p><w:r><w:t>&lt;&amp;&#233;</w:t></w:r></w:p>", QStringLiteral("<&é\n")},
      {"<w:p/><w:p><w:r><w:t>x</w:t></w:r></w:p>", QStringLiteral("\nx\n")},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.xml, OfficeXml::Wordprocessing), c.text) << c.xml;
}

TEST(OfficeXmlText, OpenDocument) {
  struct Case {
    const char* xml;
    QString text;
  } cases[] = {
      {"<office:text><text:h>Head</text:h><text:p>Body</text:p></office:text>",
       QStringLiteral("Head\nBody\n")},
      // White space collapses; <text:s text:c="3"/> is three blanks.
      {"<text:p>a  \n  b<text:s text:c=\"3\"/>c<text:tab/>d<text:line-break/>e</text:p>",
       QStringLiteral("a b   c\td\ne\n")},
      {"<text:p>rather<text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>note</"
       "text:p>"
       "</text:note-body></text:note> difficult</text:p>",
       QStringLiteral("rather\nnote\ndifficult\n")},
      {"<text:p><office:annotation><dc:creator>Ann</dc:creator><dc:date>2009</dc:date><text:p>remark</text:p>"
       "</office:annotation>body</text:p>",
       QStringLiteral("remark\nbody\n")},
      {"<text:tracked-changes><text:p>deleted</text:p></text:tracked-changes><text:p>kept</text:p>",
       QStringLiteral("kept\n")},
      {"<office:font-face-decls>Arial</office:font-face-decls><text:p>only</text:p>",
       QStringLiteral("only\n")},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.xml, OfficeXml::OpenDocument), c.text) << c.xml;
  // Headers and footers live in one element of styles.xml.
  EXPECT_EQ(
      Text("<office:document-styles><office:styles><text:p>style sample</text:p></office:styles>"
           "<office:master-styles><style:header><text:p>Top</text:p></style:header></office:master-styles>"
           "</office:document-styles>",
           OfficeXml::OpenDocument, "master-styles"),
      QStringLiteral("Top\n"));
}

TEST(OfficeXmlText, MalformedAndHostileXml) {
  QString out;
  Status bad =
      AppendOfficeXmlText("<w:p><w:t>x</w:p>", OfficeXml::Wordprocessing, out, QStringLiteral("doc.xml"));
  EXPECT_EQ(bad.kind(), ErrorKind::Corrupt);
  EXPECT_TRUE(bad.message().startsWith(u"doc.xml: malformed XML at byte"));
  // A billion-laughs entity is not expanded: pugixml leaves DTD entities alone.
  out.clear();
  Status laughs = AppendOfficeXmlText(
      "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
      "<w:p><w:t>&b;</w:t></w:p>",
      OfficeXml::Wordprocessing, out, QStringLiteral("doc.xml"));
  EXPECT_TRUE(laughs.ok());
  EXPECT_LE(out.size(), 10);
}

}  // namespace
}  // namespace tavik
