// Draws the product image at any size; all measures are fractions of the size.
#include "ui/gui/product_image.h"

#include <QPainter>
#include <QPainterPath>

namespace tavik {

QPixmap ProductImage(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;

  // The page, with a folded corner and lines of text.
  const QRectF page(0.12 * s, 0.06 * s, 0.56 * s, 0.74 * s);
  QPainterPath sheet;
  sheet.moveTo(page.topLeft());
  sheet.lineTo(page.right() - 0.14 * s, page.top());
  sheet.lineTo(page.right(), page.top() + 0.14 * s);
  sheet.lineTo(page.bottomRight());
  sheet.lineTo(page.bottomLeft());
  sheet.closeSubpath();
  p.setPen(QPen(QColor(70, 80, 95), 0.025 * s));
  p.setBrush(QColor(250, 250, 245));
  p.drawPath(sheet);
  p.setPen(QPen(QColor(150, 160, 175), 0.03 * s, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 5; ++i) {
    const qreal y = page.top() + (0.22 + 0.1 * i) * s;
    p.drawLine(QPointF(page.left() + 0.07 * s, y), QPointF(page.right() - 0.07 * s, y));
  }

  // The magnifying glass over the lower right of the page.
  const QPointF centre(0.6 * s, 0.58 * s);
  const qreal radius = 0.2 * s;
  p.setPen(QPen(QColor(40, 90, 170), 0.09 * s, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre + QPointF(0.7 * radius, 0.7 * radius), QPointF(0.92 * s, 0.92 * s));
  p.setPen(QPen(QColor(40, 90, 170), 0.06 * s));
  p.setBrush(QColor(200, 225, 255, 170));
  p.drawEllipse(centre, radius, radius);
  return pixmap;
}

}  // namespace tavik
