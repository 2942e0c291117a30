// Decoding rules: UTF-8 when valid, else Windows-1252; BOMs; code pages; where
// lines end; what counts as binary.
#include "indexer/convert/text_decoding.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

// B builds a byte array from a C string; with n negative it stops at the first NUL, so cases that
// hold NUL bytes (UTF-16 text, binary heads) must pass their length.
QByteArray B(const char* s, qsizetype n = -1) { return n < 0 ? QByteArray(s) : QByteArray(s, n); }

// The rule is judged over the whole input, not sequence by sequence: one invalid byte anywhere
// sends every byte through Windows-1252, including earlier valid sequences, and an empty input
// gives a null QString.
TEST(DecodePlainText, Utf8WhenValidElseWindows1252) {
  struct Case {
    QByteArray bytes;
    QString expected;
  } cases[] = {
      {B("plain ascii"), QStringLiteral("plain ascii")},
      {B("\xD0\x9C\xD0\xB8\xD1\x80"), QStringLiteral("Мир")},
      {B("\xEF\xBB\xBF"
         "abc"),
       QStringLiteral("abc")},                                                        // BOM dropped
      {B("caf\xE9"), QStringLiteral("café")},                                         // Latin-1 byte
      {B("\x80 \x85 \x9F"), QStringLiteral("€ … Ÿ")},                                 // cp1252's own range
      {B("\x81\x8D\x8F\x90\x9D"), QStringLiteral("\u0081\u008D\u008F\u0090\u009D")},  // unassigned kept
      {B("\xC3\xA9 then \xE9"), QStringLiteral("Ã© then é")},  // one bad byte: all cp1252
      {B("\xC0\xAF"), QStringLiteral("À¯")},                   // overlong is not UTF-8
      {B("\xED\xA0\x80"), QStringLiteral("í\u00A0€")},         // encoded surrogate
      {B("\xF4\x90\x80\x80"), QStringLiteral("ô\u0090€€")},    // beyond U+10FFFF
      {B("\xFF\xFE"
         "h\0i\0",
         6),
       QStringLiteral("hi")},                          // UTF-16LE BOM
      {B("\xFE\xFF\0h\0i", 6), QStringLiteral("hi")},  // UTF-16BE BOM
      {B(""), QString()},
  };
  // The failing input is printed as hex because many cases are not printable text.
  for (const Case& c : cases) EXPECT_EQ(DecodePlainText(c.bytes), c.expected) << c.bytes.toHex().constData();
}

// allowCutTail forgives only an incomplete sequence at the very end. Utf8CutTailLength counts that
// sequence's bytes: in "a F0 9F 98" the four-byte lead has two continuations, so 3; with a fourth
// byte 80 it is complete, so 0.
TEST(IsValidUtf8, CutTailOnlyWhenAllowed) {
  EXPECT_TRUE(IsValidUtf8(B("ab\xD0"), true));
  EXPECT_FALSE(IsValidUtf8(B("ab\xD0"), false));
  EXPECT_TRUE(IsValidUtf8(B("\xF0\x9F\x98"), true));
  EXPECT_FALSE(IsValidUtf8(B("\xD0 x"), true));  // a cut inside the text is still invalid
  EXPECT_EQ(Utf8CutTailLength(B("a\xF0\x9F\x98")), 3);
  EXPECT_EQ(Utf8CutTailLength(B("a\xF0\x9F\x98\x80")), 0);
  EXPECT_EQ(Utf8CutTailLength(B("abc")), 0);
}

// Tab, CR LF, form feed, ESC and 0x1A occur in real text and do not make it binary. One NUL does,
// unless a UTF-16 BOM explains it, and four control bytes at the head of a nine-byte text count as
// many.
TEST(LooksBinary, TextVersusData) {
  EXPECT_FALSE(LooksBinary(B("")));
  EXPECT_FALSE(LooksBinary(B("line one\r\nline\ttwo\f\x1B[1mbold\x1B[0m\x1A")));
  EXPECT_FALSE(
      LooksBinary(B("\xFF\xFE"
                    "a\0b\0",
                    6)));  // UTF-16 has NULs
  EXPECT_FALSE(LooksBinary(B("caf\xE9 na\xEFve")));
  EXPECT_TRUE(LooksBinary(B("text\0more", 9)));
  EXPECT_TRUE(LooksBinary(B("\x01\x02\x03\x04 ab")));
}

// An unknown number still decodes: isKnown is false and the bytes go through Windows-1252, where
// E9 is é.
TEST(CodePageDecoder, SingleAndDoubleByteCodePages) {
  EXPECT_EQ(CodePageDecoder(1250).Decode(B("\xE8\x9E")), QStringLiteral("čž"));
  EXPECT_EQ(CodePageDecoder(1251).Decode(B("\xCC\xE8\xF0")), QStringLiteral("Мир"));
  EXPECT_EQ(CodePageDecoder(1252).Decode(B("\x80")), QStringLiteral("€"));
  EXPECT_EQ(CodePageDecoder(932).Decode(B("\x83\x5D")), QStringLiteral("ゾ"));
  EXPECT_EQ(CodePageDecoder(936).Decode(B("\xD6\xD0")), QStringLiteral("中"));
  EXPECT_EQ(CodePageDecoder(10000).Decode(B("\x8A")), QStringLiteral("ä"));
  const CodePageDecoder unknown(4242);
  EXPECT_FALSE(unknown.isKnown());
  EXPECT_EQ(unknown.Decode(B("\xE9")), QStringLiteral("é"));
}

// Each successful call overwrites out. The last case sets out first, so it can check that a failed
// call leaves out as it was.
TEST(DecodeWithCharset, LabelsAsBrowsersReadThem) {
  QString out;
  ASSERT_TRUE(DecodeWithCharset(B("\x80\xE9"), "ISO-8859-1", out));
  EXPECT_EQ(out, QStringLiteral("€é"));  // Latin-1 means Windows-1252
  ASSERT_TRUE(DecodeWithCharset(B("\xED\xC9\xD2"), "koi8-r", out));
  EXPECT_EQ(out, QStringLiteral("Мир"));
  // The bytes D0 9C are decoded as UTF-8 despite the utf-16 label, so they give one Cyrillic
  // letter.
  ASSERT_TRUE(DecodeWithCharset(B("\xD0\x9C"), "utf-16", out));  // a meta cannot mean UTF-16
  EXPECT_EQ(out, QStringLiteral("М"));
  out = QStringLiteral("kept");
  EXPECT_FALSE(DecodeWithCharset(B("x"), "no-such-charset", out));
  EXPECT_EQ(out, QStringLiteral("kept"));
}

// "\n\n" gives two empty lines, not three, because a final line end starts no line; a null text
// gives an empty list.
TEST(SplitLines, CrCrLfAndLoneLfAllEndALine) {
  struct Case {
    QString text;
    QStringList lines;
  } cases[] = {
      {QStringLiteral("a\rb\r\nc\nd"), {"a", "b", "c", "d"}},
      {QStringLiteral("a\n"), {"a"}},
      {QStringLiteral("\n\n"), {"", ""}},
      {QStringLiteral("a\r\n\r\nb"), {"a", "", "b"}},
      {QStringLiteral("a\n\rb"), {"a", "", "b"}},  // LF then CR is two ends
      {QString(), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text.toStdString();
  // Unlike SplitLines, NormalizeLineEnds keeps a final line end and writes it as "\n".
  EXPECT_EQ(NormalizeLineEnds(u"a\rb\r\nc\nd\r"), QStringLiteral("a\nb\nc\nd\n"));
}

}  // namespace
}  // namespace tavik
