#include "core/Lexm_shownText.h"

QString shownLine(QStringView text, qsizetype maxChars) {
  if (text.size() <= maxChars)
    return text.toString();
  constexpr QChar ellipsis(0x2026);
  qsizetype keep = qMax<qsizetype>(0, maxChars - 1);
  // A pair split at the cut would leave half a character, which shows as a box or not at all.
  if (keep > 0 && text.at(keep - 1).isHighSurrogate() && text.at(keep).isLowSurrogate())
    --keep;
  QString shown;
  shown.reserve(keep + 1);
  shown.append(text.first(keep));
  shown.append(ellipsis);
  return shown;
}
