#pragma once
// One translation text given to many strings: a dictionary entry's, taken by every loaded
// string of its source. The checks of a new translation (its tags against the source's, a CR LF
// where the plugin field allows none) each read the whole text; given to every string of a
// source as common as "a", a long text was read once per string. Here what the checks learn of
// the text alone is learnt once and kept while the text is handed out; the flags each string
// ends with are those setTransHashed gives it.
#include "core/Lexm_typedef.h"

#include <QString>

// What the checks learnt of one text, filled by the first setTransShared that gives it.
struct rTransScan {
  bool scanned = false;
  tSkyStr::tTagScan tags = tSkyStr::tTagScan::unknown;
  bool crLf = false;   // holds a CR LF
  quint32 tagHash = 0; // parseTags' hash of its tags, when it holds a '<'
  // The alias check of the text against the last source text it was made with: strings of
  // one source follow one another.
  bool aliasChecked = false;
  QString aliasSource;
  sStrInternalParams aliasFlags;
};

// sk.setTransHashed(s, sHash) with what its checks learn of s alone read from scan (learnt
// into it by the first call), and the alias check made again only for another source text.
void setTransShared(tSkyStr &sk, const QString &s, quint32 sHash, rTransScan &scan);

// The plugin field's limits on sk's translation (stringCRError, stringSizeError): what
// tSkyStr::checkStringIntegrity checks. transHasCrLf says whether the translation holds a
// CR LF when that is known; null, it is looked for.
void checkTransIntegrity(tSkyStr &sk, const bool *transHasCrLf);
