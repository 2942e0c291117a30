// The one message of the searches that carries a number.
#include "search/search_messages.h"

namespace tavik {

QString RecordsRetrievedMessage(qsizetype count) {
  // A number is written with a leading blank when it is not negative.
  const QString number = count < 0 ? QString::number(count) : QLatin1Char(' ') + QString::number(count);
  return QStringLiteral("Completed search query. ") + number + QStringLiteral(" records retrieved.");
}

}  // namespace tavik
