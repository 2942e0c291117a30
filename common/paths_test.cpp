#include "common/paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

namespace tavik {
namespace {

// The escape of one undecodable byte.
QString Esc(unsigned char byte) { return QString(QChar(char16_t(0xEF00 + byte))); }

TEST(PathsTest, NameBytesBecomeTextAndBack) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"ascii", "notes.txt", QStringLiteral("notes.txt")},
      {"two-byte", "caf\xc3\xa9.txt", QString::fromUtf8("caf\xc3\xa9.txt")},
      {"three-byte", "\xe2\x82\xac.txt", QString(QChar(0x20AC)) + QStringLiteral(".txt")},
      {"four-byte", "\xf0\x9f\x98\x80", QString::fromUcs4(U"\U0001F600")},
      {"byte-order mark kept", "\xef\xbb\xbfx", QString(QChar(0xFEFF)) + u'x'},
      {"replacement character kept", "\xef\xbf\xbd", QString(QChar(0xFFFD))},
      {"latin-1", "caf\xe9.txt", QStringLiteral("caf") + Esc(0xE9) + QStringLiteral(".txt")},
      {"lone continuation", "a\x80z", u'a' + Esc(0x80) + u'z'},
      {"cut short at the end", "a\xc3", u'a' + Esc(0xC3)},
      {"lead byte before ascii", "\xe2\x82x", Esc(0xE2) + Esc(0x82) + u'x'},
      {"overlong slash", "\xc0\xaf", Esc(0xC0) + Esc(0xAF)},
      {"overlong three-byte", "\xe0\x80\xaf", Esc(0xE0) + Esc(0x80) + Esc(0xAF)},
      {"surrogate", "\xed\xa0\x80", Esc(0xED) + Esc(0xA0) + Esc(0x80)},
      {"past U+10FFFF", "\xf4\x90\x80\x80", Esc(0xF4) + Esc(0x90) + Esc(0x80) + Esc(0x80)},
      {"never valid", "\xfe\xff", Esc(0xFE) + Esc(0xFF)},
      {"mixed", "\xc3\xa9\xe9\xc3\xa9", QChar(0xE9) + Esc(0xE9) + QChar(0xE9)},
      // A name that really holds an escape character keeps its own bytes apart.
      {"escape character itself", "\xee\xbf\xa9", Esc(0xEE) + Esc(0xBF) + Esc(0xA9)},
      {"next to the escapes", "\xee\xbd\xbf", QString(QChar(0xEF7F))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PathFromBytes(c.bytes), c.text);
    EXPECT_EQ(PathBytes(PathFromBytes(c.bytes)), c.bytes);
    EXPECT_EQ(HasEscapedBytes(c.text), PathBytes(c.text) != c.text.toUtf8());
    // Every name the toolkit's codec carries through keeps the text it was always
    // stored as, but for one that holds a character of the escapes' own range.
    // (That codec drops a leading byte-order mark, so such a name was never stored.)
    const bool escapesOwnRange = c.bytes.contains("\xee\xbe") || c.bytes.contains("\xee\xbf");
    if (QFile::encodeName(QFile::decodeName(c.bytes)) == c.bytes && !escapesOwnRange) {
      EXPECT_EQ(c.text, QFile::decodeName(c.bytes));
    } else {
      EXPECT_TRUE(HasEscapedBytes(c.text) || c.bytes.startsWith("\xef\xbb\xbf"));
    }
  }
}

TEST(PathsTest, NamesTheToolkitWouldMergeStayApart) {
  const QByteArray names[] = {"r\xe9sum\xe9", "r\xe8sum\xe8", "r\xc3\xa9sum\xc3\xa9",
                              "r\xef\xbf\xbdsum\xef\xbf\xbd", "r\xee\xbf\xa9sum\xee\xbf\xa9"};
  QSet<QString> texts;
  for (const QByteArray& name : names) texts.insert(PathFromBytes(name));
  EXPECT_EQ(texts.size(), qsizetype(std::size(names)));
  EXPECT_EQ(QFile::decodeName(names[0]), QFile::decodeName(names[1]));  // why the mapping exists
}

TEST(PathsTest, EveryByteAndPairOfBytesRoundTrips) {
  for (int a = 1; a < 256; ++a) {
    for (int b = 0; b < 256; b += (a < 0x80 ? 17 : 1)) {
      QByteArray bytes;
      bytes += char(a);
      if (b) bytes += char(b);
      bytes += "\xbf";
      ASSERT_EQ(PathBytes(PathFromBytes(bytes)), bytes) << a << ' ' << b;
    }
  }
}

}  // namespace
}  // namespace tavik
