// The RTF reader on small documents: escapes, code pages, skipped destinations and
// the failures of broken input.
#include "indexer/convert/rtf_text.h"

#include <gtest/gtest.h>

#include "indexer/convert/conversion_limits.h"

namespace tavik {
namespace {

QString Text(const QByteArray& rtf) {
  Result<QString> r = RtfToText(rtf, QStringLiteral("t.rtf"));
  EXPECT_TRUE(r.ok()) << r.status().message().toStdString();
  return r.value_or(QString());
}

TEST(RtfToText, EscapesAndStructure) {
  struct Case {
    const char* rtf;
    QString text;
  } cases[] = {
      {R"({\rtf1\ansi Hello\par World})", QStringLiteral("Hello\nWorld")},
      {R"({\rtf1 a\tab b\line c\~d\-e\_f\{g\}\\})", QStringLiteral("a\tb\nc de-f{g}\\")},
      {R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80})", QStringLiteral("café €")},
      {R"({\rtf1\ansi\ansicpg1251 \'cc\'e8\'f0})", QStringLiteral("Мир")},
      // The font's charset beats the document's code page.
      {R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset238 Arial CE;}{\f1\fcharset0 Arial;}}\f0 p\'f8\f1 p\'f8})",
       QStringLiteral("přpø")},
      // \uN with its fallback skipped; \uc2 skips two; negative values; surrogates.
      {R"({\rtf1 \u269?\u367?{\uc2\u12478\'83\'5d}\u-248\'81\'69})", QStringLiteral("čůゾ（i")},
      {R"({\rtf1 \u-10240?\u-8398?})", QStringLiteral("\U00010332")},
      // Double-byte text written as escapes under a Shift-JIS font.
      {R"({\rtf1{\fonttbl{\f0\fcharset128 MS Mincho;}}\f0\'83\'5d})", QStringLiteral("ゾ")},
      {R"({\rtf1{\info{\author Someone}{\title T}}{\colortbl;\red0;}{\stylesheet{\s1 Normal;}}body})",
       QStringLiteral("body")},
      {R"({\rtf1 a{\*\bkmkstart x}b{\*\unknowndest zzz}c{\pict\wmetafile8 0102ff}d})",
       QStringLiteral("abcd")},
      {R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt shown}}})", QStringLiteral("shown")},
      {R"({\rtf1 a{\footnote note}b{\header head}})", QStringLiteral("anoteb"
                                                                     "head")},
      {R"({\rtf1 x\bin4 }}}}y})", QStringLiteral("xy")},  // binary data is skipped unread
      {"{\\rtf1 a\r\nb\\\r\nc}", QStringLiteral("ab\nc")},
      {R"({\rtf1 cell1\cell cell2\cell\row next})", QStringLiteral("cell1\tcell2\t\nnext")},
      {R"({\rtf1 done} trailing {junk)", QStringLiteral("done")},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.rtf), c.text) << c.rtf;
}

TEST(RtfToText, BrokenInputFailsWithReason) {
  struct Case {
    QByteArray rtf;
    const char* reason;
  } cases[] = {
      {"plain text, not rtf", "not an RTF document"},
      {"", "not an RTF document"},
      {R"({\rtf1 text {\b bold)", "truncated"},
      {QByteArray("{\\rtf1 ") + QByteArray(kMaxRtfDepth + 10, '{'), "nested deeper"},
  };
  for (const Case& c : cases) {
    Result<QString> r = RtfToText(c.rtf, QStringLiteral("bad.rtf"));
    ASSERT_FALSE(r.ok()) << c.reason;
    EXPECT_EQ(r.status().kind(), ErrorKind::Corrupt);
    EXPECT_TRUE(r.status().message().contains(QLatin1String(c.reason))) << r.status().message().toStdString();
    EXPECT_TRUE(r.status().message().startsWith(QLatin1String("bad.rtf")));
  }
}

TEST(RtfToText, HostileEscapesStayBounded) {
  // A \bin length beyond the end swallows the rest: the document is truncated.
  EXPECT_FALSE(RtfToText(R"({\rtf1 a\bin999999999999 xyz})", QStringLiteral("x")).ok());
  EXPECT_FALSE(RtfToText(R"({\rtf1 a\')", QStringLiteral("x")).ok());
  // Huge parameters are clamped: \uc skips at most ten characters, up to the group end.
  EXPECT_EQ(Text(R"({\rtf1\uc99999999 \u65 abc})"), QStringLiteral("A"));
  EXPECT_EQ(Text(R"({\rtf1 \u99999999999999 x})"), QString(QChar(0xFFFF)));
}

}  // namespace
}  // namespace tavik
