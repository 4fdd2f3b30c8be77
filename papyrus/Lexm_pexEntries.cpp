/*
 * Turns a loaded script's string table into STRINGS entries, one per table entry in table order,
 * with source and translation starting as the same text. Entries with auth unset, or locked by a
 * leading "$", get pexNoTrans and a status reset. Offered entries with warn set get pexWarn.
 */
#include "papyrus/Lexm_pexEntries.h"

#include "core/Lexm_textAnalysis.h"
#include "papyrus/Lexm_scriptPex.h"

bool isLockedPexString(const QString &s, bool lockDollar) {
  return lockDollar && s.startsWith(u'$');
}

void buildPexEntries(const tPexScript &script, bool lockDollar, tSkyStrList &list) {
  list.reserve(list.size() + script.pexStringTable.size());
  for (size_t i = 0; i < script.pexStringTable.size(); ++i) {
    const rPex &e = script.pexStringTable[i];
    // Source and translation are one text: cut and hashed once, then analysed in full.
    qsizetype n = e.s.size();
    // Trailing NUL units are cut before hashing, so the entry's text never ends in one; the lock
    // test still reads the uncut e.s.
    while (n > 0 && e.s.at(n - 1).unicode() == 0)
      --n;
    // When nothing was cut, the original string is reused instead of a left() copy.
    const QString text = n == e.s.size() ? e.s : e.s.left(n);
    const quint32 hash = strHash(text);
    auto sk = std::make_unique<tSkyStr>(rHashedText{text, hash}, rHashedText{text, hash}, 0, quint32(i), 99,
                                        sStrParams{}, sStrInternalParams{}, nullptr);
    sk->initStrings();
    bool locked = false;
    if (e.auth) {
      locked = isLockedPexString(e.s, lockDollar);
      if (!locked && e.warn)
        sk->sInternalparams += {sStrInternalParam::pexWarn};
    }
    // Both cases get pexNoTrans: entries not offered and offered entries locked by "$".
    if (!e.auth || locked) {
      sk->sInternalparams += {sStrInternalParam::pexNoTrans};
      sk->resetStatus({sStrParam::incompleteTrans}, {sStrParam::validated});
    }
    list.push_back(std::move(sk));
  }
}
