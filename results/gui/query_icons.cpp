// Query type icons: a rounded tile in the type's colour with a mark that tells
// the kinds apart without colour (two joined dots for all words, two apart for
// any word, a dotted line for an intelligent phrase, a solid one for an exact
// phrase).
#include "results/gui/query_icons.h"

#include <QPainter>
#include <QPixmap>
#include <array>

namespace tavik {

namespace {

QPixmap DrawIcon(int type, int size) {
  static const std::array<QColor, 4> kColours{QColor(38, 110, 200), QColor(46, 150, 80), QColor(215, 130, 25),
                                              QColor(140, 70, 170)};
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  p.setPen(Qt::NoPen);
  p.setBrush(kColours[size_t(type - 1)]);
  p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.2, s * 0.2);
  p.setBrush(Qt::white);
  p.setPen(QPen(Qt::white, s * 0.12, Qt::SolidLine, Qt::RoundCap));
  const qreal r = s * 0.13;
  switch (type) {
    case 1:  // all words: both together
      p.drawEllipse(QPointF(s * 0.38, s * 0.5), r, r);
      p.drawEllipse(QPointF(s * 0.62, s * 0.5), r, r);
      p.drawLine(QPointF(s * 0.38, s * 0.5), QPointF(s * 0.62, s * 0.5));
      break;
    case 2:  // any word: either one
      p.drawEllipse(QPointF(s * 0.28, s * 0.5), r, r);
      p.drawEllipse(QPointF(s * 0.72, s * 0.5), r, r);
      break;
    case 3:  // intelligent phrase: words in order, gaps allowed
      p.setPen(QPen(Qt::white, s * 0.12, Qt::DotLine, Qt::RoundCap));
      p.drawLine(QPointF(s * 0.22, s * 0.5), QPointF(s * 0.78, s * 0.5));
      break;
    case 4:  // exact phrase: one unbroken line
      p.drawLine(QPointF(s * 0.22, s * 0.5), QPointF(s * 0.78, s * 0.5));
      p.drawLine(QPointF(s * 0.22, s * 0.32), QPointF(s * 0.22, s * 0.68));
      p.drawLine(QPointF(s * 0.78, s * 0.32), QPointF(s * 0.78, s * 0.68));
      break;
  }
  return pixmap;
}

}  // namespace

QIcon QueryTypeIcon(int type) {
  if (type < 1 || type > 4) return QIcon();
  QIcon icon;
  for (int size : {16, 24, 32}) icon.addPixmap(DrawIcon(type, size));
  return icon;
}

}  // namespace tavik
