// Code page names for what tables record, and the decoder's fallback for
// tables that record none.
#include "indexer/tables/code_page.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

// Each case feeds one recorded code page text (an LDID form, a bare number, a converter name, or a
// number padded with a space and CRLF as a .cpg line may be) through CodecForCodePageText into a
// decoder. It then checks that the decoder reports a code page and gives the expected text.
TEST(CodePageTest, NamesWhatTablesRecord) {
  const struct {
    QByteArray recorded;
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"LDID/201", "\xcc\xe8\xf0", QStringLiteral("Мир")},  // Russian Windows
      {"LDID/38", "\x8c\xa8\xe0", QStringLiteral("Мир")},   // Russian DOS (866)
      {"LDID/87", "Cr\xe8me", QStringLiteral("Crème")},     // ANSI
      {"1250", "\xb9\xe6", QStringLiteral("ąć")},          {"CP1253", "\xc1", QStringLiteral("Α")},
      {"UTF-8", "\xc3\xa9", QStringLiteral("é")},          {" 1252\r\n", "\x80", QStringLiteral("€")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recorded.toStdString());
    const QByteArray codec = CodecForCodePageText(c.recorded);
    ASSERT_FALSE(codec.isEmpty());
    CodePageDecoder decoder(codec);
    EXPECT_TRUE(decoder.HasCodePage());
    EXPECT_EQ(decoder.Decode(c.bytes), c.text);
  }
  // Empty text, LDID 0, an unassigned LDID and an unknown name must all give an empty converter
  // name, which a decoder treats as having no code page.
  for (const QByteArray& unknown :
       {QByteArray(), QByteArray("LDID/0"), QByteArray("LDID/255"), QByteArray("klingon")})
    EXPECT_TRUE(CodecForCodePageText(unknown).isEmpty()) << unknown.toStdString();
  EXPECT_EQ(CodecForCodePage(437), QByteArray("IBM437"));
  EXPECT_EQ(CodecForLanguageDriver(0x03), QByteArray("windows-1252"));
}

TEST(CodePageTest, WithoutACodePageUtf8ElseDos) {
  CodePageDecoder decoder;
  EXPECT_FALSE(decoder.HasCodePage());
  // Valid UTF-8 is decoded as UTF-8 even though no code page was given.
  EXPECT_EQ(decoder.Decode("Cr\xc3\xa8me"), QStringLiteral("Crème"));
  // A byte that is not valid UTF-8 sends the whole value to the DOS fallback instead.
  EXPECT_EQ(decoder.Decode("Cr\x8a"
                           "me"),
            QStringLiteral("Crème"));
  EXPECT_EQ(decoder.Decode("plain"), QStringLiteral("plain"));  // and no state left from the failure
}

}  // namespace
}  // namespace tavik
