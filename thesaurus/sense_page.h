// The window of word senses the dialog shows: five check boxes over one part of
// speech's senses, moved by the two page buttons. Pure values so the paging rules
// can be checked without a window. Sense numbers are 1-based.
// A presentation model: it keeps the dialog's control names.
#pragma once

namespace tavik {

// The number of sense check boxes (chkArray 0..4).
inline constexpr int kSenseBoxes = 5;

struct SensePage {
  int first = 0;  // first and last sense shown; both 0 when nothing is shown
  int last = 0;
  bool buttonsVisible = false;  // cmdPreviousPage and cmdNextPage
  bool previousEnabled = false;
  bool nextEnabled = false;

  bool operator==(const SensePage&) const = default;
};

// Senses 1 to at most 5. With more senses than boxes both buttons are shown, next
// enabled and previous disabled; otherwise both are hidden. No senses: nothing shown.
SensePage FirstSensePage(int senseCount);

// Forward by 5 while at least 5 senses follow the last shown one (next stays
// enabled), else forward by what is left so the last sense ends the window (next
// disabled); previous becomes enabled. So a full window of five is always shown,
// and at exactly 10 senses the second press shows 6-10 again and only then
// disables next. A page whose next button is hidden or disabled is returned as is.
SensePage NextSensePage(const SensePage& page, int senseCount);

// Back by 5 while the window stays at or past sense 6 at its start (d = last - 5 is
// at least 5; previous stays enabled), else back to senses 1-5 (previous disabled);
// next becomes enabled. A page whose previous button is hidden or disabled is
// returned as is.
SensePage PreviousSensePage(const SensePage& page);

}  // namespace tavik
