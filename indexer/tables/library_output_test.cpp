// What a library prints while a LibraryOutput lives is kept from the
// terminal and handed back as text; printing afterwards works as before.
#include "indexer/tables/library_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

namespace tavik {
namespace {

TEST(LibraryOutputTest, CapturesBothStreamsAndRestoresThem) {
  QString said;
  {
    LibraryOutput quiet;
    std::fprintf(stderr, "warning: page %d\n", 7);
    std::printf("buffered   text\n");  // stdout is buffered: flushed before restoring
    said = quiet.Text();
  }
  EXPECT_EQ(said, QStringLiteral("warning: page 7 buffered text"));
  EXPECT_GE(std::fprintf(stderr, "%s", ""), 0);
  EXPECT_FALSE(std::ferror(stderr));
}

TEST(LibraryOutputTest, EndlessOutputNeitherBlocksNorGrows) {
  QString said;
  {
    LibraryOutput quiet;
    const std::string line(1000, 'x');
    for (int i = 0; i < 2000; ++i) std::fprintf(stderr, "%s\n", line.c_str());  // 2 MB, far past the pipe
    said = quiet.Text();
  }
  EXPECT_LE(said.size(), 400);
  EXPECT_TRUE(said.startsWith(QStringLiteral("xxx")));
  EXPECT_FALSE(std::ferror(stderr));
}

TEST(LibraryOutputTest, NestsInsideAnother) {
  QString outer;
  QString inner;
  {
    LibraryOutput a;
    {
      LibraryOutput b;
      std::fprintf(stderr, "inner");
      inner = b.Text();
    }
    std::fprintf(stderr, "outer");
    outer = a.Text();
  }
  EXPECT_EQ(inner, QStringLiteral("inner"));
  EXPECT_EQ(outer, QStringLiteral("outer"));
}

}  // namespace
}  // namespace tavik
