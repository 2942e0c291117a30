// SenseCaption: the check-box text of one word sense.
#include "thesaurus/sense_caption.h"

#include "text/reformat_text.h"

namespace tavik {

QString SenseCaption(int number, const WordSense& sense) {
  const QString lineBreak = QStringLiteral("\n") + QLatin1String(kSenseIndent);
  // Non-negative numbers are written with a leading blank where a sign would go.
  QString caption =
      (number >= 0 ? QStringLiteral(" ") : QString()) + QString::number(number) + QStringLiteral(". ");
  caption += ReformatText(sense.Description, kSenseDescriptionWidth, lineBreak);
  caption += lineBreak + QStringLiteral("(i.e., ");
  for (qsizetype i = 0; i < sense.Synonyms.size(); ++i) {
    if (i > 0) caption += QStringLiteral(", ");
    caption += sense.Synonyms[i] + u' ';
  }
  caption += u')';
  return caption;
}

}  // namespace tavik
