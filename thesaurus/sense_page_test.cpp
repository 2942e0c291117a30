// The paging walks of the word-sense dialog for 12, 10, 6 and few senses.
#include "thesaurus/sense_page.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace tavik {

// gtest finds this PrintTo by argument-dependent lookup in tavik and prints a failing page as, for
// example, "6-10 prev on next off". A page with hidden buttons gets " hidden" after the range.
void PrintTo(const SensePage& p, std::ostream* os) {
  *os << p.first << "-" << p.last << (p.buttonsVisible ? "" : " hidden") << " prev "
      << (p.previousEnabled ? "on" : "off") << " next " << (p.nextEnabled ? "on" : "off");
}

namespace {

enum Press { kNext, kPrevious };

struct Step {
  Press press;
  SensePage expected;
};

// Starts at the first page and checks the page after each press.
void Walk(int senseCount, const SensePage& firstExpected, const std::vector<Step>& steps) {
  // Each press works on the page the previous press returned, so one wrong page also spoils the
  // later checks. n numbers the presses in the failure message.
  SensePage page = FirstSensePage(senseCount);
  EXPECT_EQ(page, firstExpected) << senseCount << " senses, first page";
  int n = 0;
  for (const Step& s : steps) {
    page = s.press == kNext ? NextSensePage(page, senseCount) : PreviousSensePage(page);
    EXPECT_EQ(page, s.expected) << senseCount << " senses, press " << ++n;
  }
}

// {first, last, visible, previous enabled, next enabled}
TEST(SensePage, TwelveSensesKeepAFullWindowBothWays) {
  // With 12 senses, the second next moves only by the 2 leftover senses, to 8-12. Previous then
  // goes to 3-7 and 1-5, so all five boxes stay filled in both directions.
  Walk(12, {1, 5, true, false, true},
       {{kNext, {6, 10, true, true, true}},
        {kNext, {8, 12, true, true, false}},
        {kNext, {8, 12, true, true, false}},  // disabled: nothing moves
        {kPrevious, {3, 7, true, true, true}},
        {kPrevious, {1, 5, true, false, true}},
        {kPrevious, {1, 5, true, false, true}}});
}

TEST(SensePage, TenSensesNeedASecondNextToDisableIt) {
  // The first next leaves remaining at 5, so next stays on. On the second press remaining is 0, so
  // the window does not move and only next turns off.
  Walk(10, {1, 5, true, false, true},
       {{kNext, {6, 10, true, true, true}},
        {kNext, {6, 10, true, true, false}},
        {kPrevious, {1, 5, true, true, true}},  // d = 10 - 5 is not below 5
        {kPrevious, {1, 5, true, false, true}}});
}

TEST(SensePage, SixSensesShiftByOne) {
  // remaining is 1, so the window shifts to 2-6 and next turns off at once. On the way back beyond
  // is 1, so one step returns the window to 1-5.
  Walk(6, {1, 5, true, false, true},
       {{kNext, {2, 6, true, true, false}}, {kPrevious, {1, 5, true, false, true}}});
}

TEST(SensePage, FiveOrFewerSensesHideTheButtons) {
  // With the buttons hidden, both press functions return the page unchanged. With 0 senses the
  // walk only checks the empty first page.
  Walk(5, {1, 5, false, false, false}, {{kNext, {1, 5, false, false, false}}});
  Walk(2, {1, 2, false, false, false}, {{kPrevious, {1, 2, false, false, false}}});
  Walk(0, {0, 0, false, false, false}, {});
}

TEST(SensePage, LongListsStepByFiveToTheEnd) {
  // Five full steps reach 26-30, and the 3 senses left give 29-33. Going back, 4-8 has beyond 3
  // and lands on 1-5. Both loops end only when the enable flags go off.
  SensePage page = FirstSensePage(33);
  while (page.nextEnabled) page = NextSensePage(page, 33);
  EXPECT_EQ(page, (SensePage{29, 33, true, true, false}));
  while (page.previousEnabled) page = PreviousSensePage(page);
  EXPECT_EQ(page, (SensePage{1, 5, true, false, true}));
}

}  // namespace
}  // namespace tavik
