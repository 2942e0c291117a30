#include "options/extensions.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

struct Case {
  const char* path;
  const char* ext;
  bool expected;
};

TEST(EndsWithExtension, MatchesAtTheEndOrOneCharacterBeforeIgnoringCase) {
  const Case cases[] = {
      {"/a/NOTE.TXT", ".txt", true},
      {"/a/note.txt2", ".txt", true},  // one trailing character is allowed
      {"/a/page.html", ".htm", true},
      {"/a/note.txt.bak", ".txt", false},
      {"/a/note.txtxx", ".txt", false},
      {".txt", ".txt", false},  // the extension must be shorter than the path
      {"a.txt", ".txt", true},
      {"x", "", true},  // an empty entry matches any path...
      {"", "", false},  // ...but not an empty one
      {"", ".txt", false},
      {"/a/ÄRGER.ÖL", ".öl", true},  // case folding beyond ASCII
  };
  for (const Case& c : cases)
    EXPECT_EQ(EndsWithExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.ext)), c.expected)
        << c.path << " / " << c.ext;
}

TEST(ContainsExtension, IsACaseSensitiveSubstringTest) {
  const Case cases[] = {
      {"page.html", ".htm", true},
      {"my.htm.bak", ".htm", true},
      {"PAGE.HTM", ".htm", false},
      {"anything", "", true},
      {"", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ContainsExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.ext)), c.expected)
        << c.path << " / " << c.ext;
}

}  // namespace
}  // namespace tavik
