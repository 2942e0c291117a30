// The product's image, drawn rather than loaded so it needs no file: a page of
// text under a magnifying glass.
#pragma once

#include <QPixmap>

namespace tavik {

QPixmap ProductImage(int size);

}  // namespace tavik
