/*
 * Gives one translation text to many strings while reading the text itself only once. The first
 * setTransShared call for a given rTransScan records whether the text holds tags, its tag hash and
 * whether it holds a CR LF; later calls reuse those answers. The alias check runs again only when
 * the string's source text differs from the one last checked, otherwise the cached alias flags are
 * reapplied. checkTransIntegrity then sets the field-limit flags, taking the CR LF answer from the
 * caller when it is known.
 */
#include "core/Lexm_transScan.h"

#include "core/Lexm_espOrigin.h"
#include "core/Lexm_textAnalysis.h"

namespace {

constexpr QLatin1StringView crLf("\r\n");

} // namespace

void setTransShared(tSkyStr &sk, const QString &s, quint32 sHash, rTransScan &scan) {
  Q_ASSERT(sHash == strHash(s) && (s.isEmpty() || s.back().unicode() != 0));
  if (!scan.scanned) {
    scan.tags = s.contains(QLatin1Char('<')) ? tSkyStr::tTagScan::some : tSkyStr::tTagScan::none;
    if (scan.tags == tSkyStr::tTagScan::some) {
      rParse r;
      parseTags(s, nullptr, r);
      scan.tagHash = r.sTagHash;
    }
    scan.crLf = s.contains(crLf);
    scan.scanned = true;
  }
  sk.gTrans = s;
  sk.hashTrans = sHash;
  sk.transTags = scan.tags;
  // What initTrans does, with the scan's answers.
  const sStrInternalParams aliasFlags{sStrInternalParam::aliasError, sStrInternalParam::aliasOneWordError};
  // Cleared first, so a string whose tag hash matches the source's ends with no alias flag.
  sk.sInternalparams -= aliasFlags;
  if (scan.tags == tSkyStr::tTagScan::some && scan.tagHash != sk.sTagHash) {
    // Cached flags hold only for the same source text; any other gS runs the check again and
    // replaces the cache.
    if (!scan.aliasChecked || scan.aliasSource != sk.gS) {
      sk.checkAliases();
      scan.aliasChecked = true;
      scan.aliasSource = sk.gS;
      // Keeps just the two alias bits, the intersection with aliasFlags.
      scan.aliasFlags = sk.sInternalparams * aliasFlags;
    } else {
      sk.sInternalparams += scan.aliasFlags;
    }
  }
  sk.sInternalparams.include(sStrInternalParam::isTransInitialized);
  checkTransIntegrity(sk, &scan.crLf);
}

void checkTransIntegrity(tSkyStr &sk, const bool *transHasCrLf) {
  Q_ASSERT(!transHasCrLf || *transHasCrLf == sk.gTrans.contains(crLf));
  // Cleared before the early return, so a string with no plugin field ends with neither flag.
  sk.sInternalparams -= {sStrInternalParam::stringSizeError, sStrInternalParam::stringCRError};
  if (!sk.isEspAssigned())
    return;
  const tField &f = *sk.esp.field;
  if (!espFieldAllowsCR(f) && (transHasCrLf ? *transHasCrLf : sk.gTrans.contains(crLf)))
    sk.sInternalparams.include(sStrInternalParam::stringCRError);
  // The size check applies only when the field's maximum is positive.
  const int maxSize = espFieldMaxSize(f);
  if (maxSize > 0 && sk.gTrans.size() > maxSize)
    sk.sInternalparams.include(sStrInternalParam::stringSizeError);
}
