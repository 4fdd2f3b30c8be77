#include "papyrus/Lexm_pexShownText.h"

#include "core/Lexm_resText.h"

namespace {
// What a line costs beside its characters, in characters: its text block's header and the
// allocator's rounding, its place in the line list and its line record.
constexpr qsizetype lineCost = 44;
// Real listings take 2 to 2.3 characters and 0.05 to 0.065 lines per byte of the file: about
// 5 units of the room; the factor leaves three times that.
constexpr qsizetype roomPerByte = 16;
constexpr qsizetype fixedRoom = 1000 * 1000;
} // namespace

QString pexShownText(const QString &text) {
  if (text.size() <= pexShownTextMax)
    return text;
  qsizetype n = pexShownTextMax;
  if (text.at(n - 1).isHighSurrogate())
    --n;
  return text.left(n) + QChar(0x2026);
}

tPexTextRoom tPexTextRoom::forListing(qsizetype fileSize) {
  return tPexTextRoom(fixedRoom + roomPerByte * qMax<qsizetype>(fileSize, 0));
}

tPexTextRoom tPexTextRoom::forHeader(qsizetype fileSize) {
  return tPexTextRoom(forListing(fileSize).left / 4);
}

bool tPexTextRoom::take(qsizetype length) {
  const qsizetype cost = length + lineCost;
  if (isSpent || cost > left) {
    isSpent = true;
    return false;
  }
  left -= cost;
  return true;
}

QString pexCutLine() {
  return getRes(QStringLiteral("Fbk_PexListingCut"));
}
