// The hashed intersection and union against the plain ordered scans they replace,
// on random lists with repeats, and what a stop leaves behind.
#include "search/location_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

namespace tavik {
namespace {

using List = std::vector<Location>;

bool ScanContains(const List& list, const Location& l) {
  for (const Location& e : list)
    if (SamePlace(e, l)) return true;
  return false;
}

// Entry by entry, as the lists were first defined.
List ModelIntersect(const List& target, const List& other) {
  List out;
  for (const Location& l : target)
    if (ScanContains(other, l)) out.push_back(l);
  return out;
}

List ModelUnite(const List& target, const List& other, size_t limit) {
  List out = target;
  for (const Location& l : other)
    if (out.size() < limit && !ScanContains(target, l)) out.push_back(l);
  return out;
}

List RandomList(std::mt19937& rng, size_t maxSize, int spread) {
  std::uniform_int_distribution<size_t> size(0, maxSize);
  std::uniform_int_distribution<int> value(0, spread);
  List list(size(rng));
  for (Location& l : list) l = Location{QString(), value(rng), value(rng) % 3, value(rng) % 4};
  return list;
}

::testing::AssertionResult SameList(const List& a, const List& b) {
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
  for (size_t i = 0; i < a.size(); ++i)
    if (!SamePlace(a[i], b[i])) return ::testing::AssertionFailure() << "entry " << i << " differs";
  return ::testing::AssertionSuccess();
}

TEST(LocationSet, FindsWhatWasInsertedAndGrowsPastItsFirstSize) {
  LocationSet set(2);
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(set.Insert(Location{QString(), i, i % 7, -i}, i));
  EXPECT_FALSE(set.Insert(Location{QString(), 5, 5, -5}, 99)) << "a second insert keeps the first position";
  EXPECT_EQ(set.size(), 1000u);
  EXPECT_EQ(set.Find(Location{QStringLiteral("labels do not count"), 5, 5, -5}), 5);
  EXPECT_FALSE(set.Contains(Location{QString(), 5, 5, 5}));
  EXPECT_FALSE(set.Contains(Location{QString(), 5, 0, -5}));
}

TEST(LocationSet, IntersectAndUniteMatchTheOrderedScanOnRandomLists) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 600; ++round) {
    // Small spreads give many repeats and overlaps, large ones few; some lists
    // are long enough to cross the poll stride.
    const int spread = round % 3 == 0 ? 5 : round % 3 == 1 ? 60 : 3000;
    const size_t maxSize = round % 10 == 0 ? 2500 : 40;
    List target = RandomList(rng, maxSize, spread);
    List other = RandomList(rng, maxSize, spread);
    // Lists as the index hands them out (sorted, with repeats here too) take the
    // side-by-side walk; the others the hashed path.
    auto byPlace = [](const Location& a, const Location& b) {
      return std::tie(a.Source, a.Field, a.Record) < std::tie(b.Source, b.Field, b.Record);
    };
    if (round % 2 == 0) std::sort(target.begin(), target.end(), byPlace);
    if (round % 4 < 2) std::sort(other.begin(), other.end(), byPlace);

    List intersected = target;
    ASSERT_TRUE(IntersectLocations(intersected, other, {}));
    ASSERT_TRUE(SameList(intersected, ModelIntersect(target, other))) << "round " << round;

    const size_t limit = round % 4 == 0 ? target.size() + 3 : SIZE_MAX;
    List united = target;
    ASSERT_TRUE(UniteLocations(united, other, {}, limit));
    ASSERT_TRUE(SameList(united, ModelUnite(target, other, limit))) << "round " << round;
  }
}

TEST(LocationSet, AStopLeavesTheTargetAsItWas) {
  List target, other;
  for (int i = 0; i < 3000; ++i) target.push_back(Location{QString(), i, 0, 0});
  for (int i = 0; i < 3000; i += 2) other.push_back(Location{QString(), i, 0, 0});
  int polls = 0;
  const AbortPoll stopAtSecondPoll = [&] { return ++polls >= 2; };

  List t = target;
  EXPECT_FALSE(IntersectLocations(t, other, stopAtSecondPoll));
  EXPECT_TRUE(SameList(t, target));
  polls = 0;
  List more;
  for (int i = 0; i < 3000; ++i) more.push_back(Location{QString(), 5000 + i, 0, 0});
  EXPECT_FALSE(UniteLocations(t, more, stopAtSecondPoll));
  EXPECT_TRUE(SameList(t, target));

  polls = -1000;
  EXPECT_TRUE(IntersectLocations(t, other, stopAtSecondPoll));
  EXPECT_EQ(t.size(), 1500u);
}

}  // namespace
}  // namespace tavik
