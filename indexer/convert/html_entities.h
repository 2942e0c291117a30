// Named character references of HTML (&eacute;, &nbsp; ...).
#pragma once

#include <string_view>

namespace tavik {

// The code point of a named reference without its "&" and ";", or 0 when unknown.
char32_t LookUpHtmlEntity(std::string_view name);

// True for names that are still decoded when the ";" is missing ("&copy 2000").
bool IsLegacyHtmlEntity(std::string_view name);

}  // namespace tavik
