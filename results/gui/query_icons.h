// The result tree's image list: one small icon per query type, drawn here so
// that the tree needs no image files.
#pragma once

#include <QIcon>

namespace tavik {

// The icon of query type 1 (all words) to 4 (exact phrase); a null icon for
// any other value.
QIcon QueryTypeIcon(int type);

}  // namespace tavik
