// HTML read as text: line-breaking tags, entities, skipped parts, broken markup
// and the declared charset.
#include "indexer/convert/html_text.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

TEST(HtmlToText, MarkupBecomesText) {
  // html holds UTF-8 bytes read with fromUtf8; text is the exact expected output, separators
  // included.
  struct Case {
    const char* html;
    QString text;
  } cases[] = {
      {"<p>one</p><p>two</p>", QStringLiteral("one\ntwo")},
      {"a<b>bold</b>c <i>d</i>", QStringLiteral("aboldc d")},  // inline tags vanish
      {"line<br>next<br/><br>after", QStringLiteral("line\nnext\n\nafter")},
      {"<ul><li>x</li><li>y</li></ul>", QStringLiteral("x\ny")},
      {"<table><tr><td>a</td><td>b</td></tr><tr><th>c</th></tr></table>", QStringLiteral("a\tb\nc")},
      {"<h1>Title</h1>text<div>block</div>", QStringLiteral("Title\ntext\nblock")},
      {"  many   \r\n spaces\there  ", QStringLiteral("many spaces here")},
      {"<pre>keep  this\r\n  layout</pre>after", QStringLiteral("keep  this\n  layout\nafter")},
      {"&amp;&lt;&gt;&quot;&apos;&eacute;&Eacute;&euro;", QStringLiteral("&<>\"'éÉ€")},
      {"&#233;&#xE9;&#X1F600;&#150;&#0;&#xD800;", QStringLiteral("éé\U0001F600–\uFFFD\uFFFD")},
      {"a&nbsp;b&#160;c", QStringLiteral("a b c")},
      {"&copy 2000 &notanentity; & &#; AT&T", QStringLiteral("© 2000 &notanentity; & &#; AT&T")},
      {"x<script>var s = '<p>no</p>';</script>y", QStringLiteral("xy")},
      {"x<STYLE type=text/css>p { color: red }</STYLE>y", QStringLiteral("xy")},
      {"x<!-- <p>hidden</p> -->y<!DOCTYPE html><?php echo 1 ?>z", QStringLiteral("xyz")},
      {"<a href=\"x>y\" title='q'>link</a>", QStringLiteral("link")},  // '>' inside a quoted value
      {"1 < 2 and 3 <> 4", QStringLiteral("1 < 2 and 3 <> 4")},
      {"<title>T</title><body>B", QStringLiteral("T\nB")},
      // Broken markup: never hangs, keeps what it can.
      {"text<!-- never closed <p>gone", QStringLiteral("text")},
      {"text<script>never closed", QStringLiteral("text")},
      {"text<a href=\"unterminated>more", QStringLiteral("text")},
      {"</p>lead<p", QStringLiteral("lead")},
      {"<", QStringLiteral("<")},
      {"&", QStringLiteral("&")},
  };
  // The failing input is printed next to the mismatch.
  for (const Case& c : cases) EXPECT_EQ(HtmlToText(QString::fromUtf8(c.html)), c.text) << c.html;
}

// Each input would make a scanner that rescans its unclosed constructs quadratic, and the expected
// sizes show what the single pass keeps.
TEST(HtmlToText, LinearOnPathologicalInput) {
  // Many unclosed constructs in a row: each scan moves forward only.
  QString html;
  // Each quote after '=' closes at the next fragment's quote, so the whole input reads as
  // attributes and yields no text.
  for (int i = 0; i < 200000; ++i) html += QStringLiteral("<a b='");
  EXPECT_TRUE(HtmlToText(html).isEmpty());
  // No '<' is followed by a letter, so every one is text and the output keeps all 400000.
  QString opens = QString(400000, u'<');
  EXPECT_EQ(HtmlToText(opens).size(), 400000);
  QString refs;
  // Each 20-digit value saturates and becomes one U+FFFD, so the output has one character per
  // reference.
  for (int i = 0; i < 100000; ++i) refs += QStringLiteral("&#99999999999999999999");
  EXPECT_EQ(HtmlToText(refs).size(), 100000);
}

// declared is what DeclaredHtmlCharset returns (lower-cased); text is the page after decoding and
// conversion. In the last case, the UTF-8 byte-order mark makes "\xD0\x9C" read as UTF-8 in spite
// of the windows-1251 declaration.
TEST(DecodeHtml, DeclaredCharsetWins) {
  struct Case {
    QByteArray bytes;
    QByteArray declared;
    QString text;
  } cases[] = {
      {"<meta charset=\"windows-1251\"><p>\xCC\xE8\xF0", "windows-1251", QStringLiteral("Мир")},
      {"<META content=text/html;CHARSET=iso-8859-1 http-equiv=Content-Type><p>\xA9\xD0", "iso-8859-1",
       QStringLiteral("©Ð")},
      {"<meta http-equiv='Content-Type' content='text/html; charset = koi8-r'>\xED\xC9\xD2", "koi8-r",
       QStringLiteral("Мир")},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><p>\xB1", "iso-8859-2", QStringLiteral("ą")},
      {"<p>\xD0\x9C\xD0\xB8\xD1\x80</p>", "", QStringLiteral("Мир")},           // undeclared UTF-8
      {"<p>caf\xE9</p>", "", QStringLiteral("café")},                           // undeclared, not UTF-8
      {"<meta charset=utf-8><p>caf\xE9", "utf-8", QStringLiteral("café")},      // declared UTF-8 but is not
      {"<meta charset=bogus-9><p>caf\xE9", "bogus-9", QStringLiteral("café")},  // unknown label
      {"\xEF\xBB\xBF<meta charset=windows-1251><p>\xD0\x9C", "windows-1251",
       QStringLiteral("М")},  // BOM wins
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeclaredHtmlCharset(c.bytes), c.declared) << c.bytes.constData();
    EXPECT_EQ(HtmlToText(DecodeHtml(c.bytes)), c.text) << c.bytes.constData();
  }
}

}  // namespace
}  // namespace tavik
