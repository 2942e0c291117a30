// Paging of the word-sense dialog; the rules are in sense_page.h.
#include "thesaurus/sense_page.h"

#include <algorithm>

namespace tavik {

SensePage FirstSensePage(int senseCount) {
  SensePage page;
  // A count of zero or less returns the all-zero page; its buttons are hidden, so both paging
  // functions hand it back unchanged.
  if (senseCount <= 0) return page;
  page.first = 1;
  page.last = std::min(senseCount, kSenseBoxes);
  if (senseCount > kSenseBoxes) {
    page.buttonsVisible = true;
    page.nextEnabled = true;
  }
  return page;
}

SensePage NextSensePage(const SensePage& page, int senseCount) {
  if (!page.buttonsVisible || !page.nextEnabled) return page;
  SensePage next = page;
  // remaining is the number of senses after the window. For example, 12 senses at 6-10 leave 2, so
  // the window moves by 2 to 8-12 and next turns off.
  const int remaining = senseCount - page.last;
  const int step = remaining < kSenseBoxes ? remaining : kSenseBoxes;
  next.first += step;
  next.last += step;
  // Exactly 5 remaining keeps next on, because the comparison includes 5.
  next.nextEnabled = remaining >= kSenseBoxes;
  next.previousEnabled = true;
  return next;
}

SensePage PreviousSensePage(const SensePage& page) {
  if (!page.buttonsVisible || !page.previousEnabled) return page;
  SensePage previous = page;
  // beyond is how far last lies past sense 5. At 8-12 it is 7, so the window steps back 5 to 3-7
  // and previous stays on. At 3-7 it is 2, which gives 1-5.
  const int beyond = page.last - kSenseBoxes;
  const int step = beyond < kSenseBoxes ? beyond : kSenseBoxes;
  previous.first -= step;
  previous.last -= step;
  previous.previousEnabled = beyond >= kSenseBoxes;
  previous.nextEnabled = true;
  return previous;
}

}  // namespace tavik
