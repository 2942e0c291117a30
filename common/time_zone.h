// The C library's local time, read once.
#pragma once

namespace tavik {

// With TZ unset, the C library stats /etc/localtime again on every conversion
// to or from local time, under a process-wide lock: a re-index compares every
// file's time and spent most of its system time there, with the read-ahead
// threads queueing on that lock. Naming the same file in TZ lets the library
// keep what it read. A zone changed while the program runs is taken at its next
// start. Call first thing in main, before any thread starts; a TZ the user set,
// even an empty one, is left as it is.
void PinLocalTimeZone();

}  // namespace tavik
