// The pull parser against a dumb model: the same events whether the input
// arrives whole or one byte at a time, entities and CDATA decoded, skipped
// constructs skipped, and its bounds (depth, token length, read failure).
#include "indexer/tables/xml_pull.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cstring>

namespace tavik {
namespace {

// Events as text: "<name a=...>", "</name>", "'text'", "END" or "ERROR: why".
QStringList Events(const QByteArray& xml, qint64 chunk, int maxDepth = 64, qsizetype maxToken = 1 << 20,
                   const char* attribute = "a") {
  // Count of bytes already handed to the parser.
  qsizetype at = 0;
  XmlPullReader reader(
      [&](char* buf, qint64 max) {
        // Each read gives at most `chunk` bytes, so chunk 1 splits every token and construct. It
        // returns 0 once the input is used up.
        const qint64 n = std::min<qint64>({max, chunk, xml.size() - at});
        std::memcpy(buf, xml.constData() + at, size_t(n));
        at += n;
        return n;
      },
      [] { return QStringLiteral("read failed"); }, maxDepth, maxToken);
  QStringList out;
  // Caps the events, so a parser that stops making progress ends with "NO END" instead of hanging
  // the test.
  for (int guard = 0; guard < 10000; ++guard) {
    switch (reader.Next()) {
      case XmlPullReader::Event::StartElement: {
        QString e = QLatin1Char('<') + QString::fromUtf8(reader.LocalName());
        // The attribute is printed as " a=" whatever name was asked for.
        if (auto v = reader.Attribute(attribute)) e += QStringLiteral(" a=") + QString::fromUtf8(*v);
        out << e + QLatin1Char('>');
        break;
      }
      case XmlPullReader::Event::EndElement:
        out << QStringLiteral("</") + QString::fromUtf8(reader.LocalName()) + QLatin1Char('>');
        break;
      case XmlPullReader::Event::Text:
        out << QLatin1Char('\'') + QString::fromUtf8(reader.Text()) + QLatin1Char('\'');
        break;
      case XmlPullReader::Event::End:
        out << QStringLiteral("END");
        return out;
      case XmlPullReader::Event::Error:
        out << QStringLiteral("ERROR: ") + reader.Error();
        return out;
    }
  }
  out << QStringLiteral("NO END");
  return out;
}

// Each case must give identical events whole, one byte at a time, and in 7-byte reads.
TEST(XmlPullTest, SameEventsWhateverTheChunking) {
  const struct {
    QByteArray xml;
    QStringList events;
  } cases[] = {
      {R"(<?xml version="1.0"?><x:row a="1 &gt; 0"><c/>A&amp;B&#233;&#x4E2D;</x:row>)",
       {"<row a=1 > 0>", "<c>", "</c>", "'A&Bé中'", "</row>", "END"}},
      {R"(<!DOCTYPE x [<!ENTITY e "boom"><!ELEMENT x ANY>]><x>&e;<!-- <y> --><![CDATA[<raw> & ]]></x>)",
       {"<x>", "'&e;'", "'<raw> & '", "</x>", "END"}},
      {R"(<t a='q"uote>d'>  </t>)", {"<t a=q\"uote>d>", "'  '", "</t>", "END"}},
      {"<a><b>", {"<a>", "<b>", "END"}},  // the caller notices unclosed elements
      {"</a>", {"ERROR: an end tag without its start"}},
      {"<a b=\"unterminated>", {"ERROR: unterminated tag"}},
  };
  // The "<a><b>" case ends with END, because unclosed elements are left for the caller to notice.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml.toStdString());
    EXPECT_EQ(Events(c.xml, 1 << 20), c.events);
    EXPECT_EQ(Events(c.xml, 1), c.events);
    EXPECT_EQ(Events(c.xml, 7), c.events);
  }
}

TEST(XmlPullTest, BoundsEndTheParseWithAReason) {
  // Ten nested elements: maxDepth 9 fails at the tenth start, while 10 lets the parse finish.
  const QByteArray deep = QByteArray("<a>").repeated(10) + QByteArray("</a>").repeated(10);
  EXPECT_EQ(Events(deep, 3, 9).last(), QStringLiteral("ERROR: XML nested deeper than 9 levels"));
  EXPECT_EQ(Events(deep, 3, 10).last(), QStringLiteral("END"));

  // 5000 bytes of text in 100-byte reads: Find fails once the unread bytes pass 4096.
  const QByteArray longText = "<a>" + QByteArray(5000, 'x') + "</a>";
  EXPECT_TRUE(
      Events(longText, 100, 64, 4096).last().startsWith(QStringLiteral("ERROR: an XML token is longer")));
  // The same bound, reached through the tag scan instead of Find.
  const QByteArray longTag = "<a b=\"" + QByteArray(5000, 'x') + "\"/>";
  EXPECT_TRUE(
      Events(longTag, 100, 64, 4096).last().startsWith(QStringLiteral("ERROR: an XML token is longer")));

  // The first read fails, and the reason comes from the error function.
  XmlPullReader failing([](char*, qint64) { return qint64(-1); }, [] { return QStringLiteral("disk gone"); });
  EXPECT_EQ(failing.Next(), XmlPullReader::Event::Error);
  EXPECT_EQ(failing.Error(), QStringLiteral("disk gone"));
  EXPECT_EQ(failing.Next(), XmlPullReader::Event::Error);  // and stays failed
}

TEST(XmlPullTest, AttributesByLocalName) {
  EXPECT_EQ(Events(R"(<s r:id="rId7" id="plain"/>)", 5, 64, 1 << 20, "id").first(),
            QStringLiteral("<s a=rId7>"));
  EXPECT_EQ(LocalPart("x:row"), QByteArrayView("row"));
  EXPECT_EQ(LocalPart("row"), QByteArrayView("row"));
}

}  // namespace
}  // namespace tavik
