/*
 * Points TZ at /etc/localtime when TZ is unset and that file exists.
 */
#include "common/time_zone.h"

#include <sys/stat.h>

#include <cstdlib>

namespace tavik {

void PinLocalTimeZone() {
  struct stat facts {};
  if (std::getenv("TZ") == nullptr && ::stat("/etc/localtime", &facts) == 0)
    ::setenv("TZ", ":/etc/localtime", 0);
}

}  // namespace tavik
