#include "papyrus/Lexm_pexEntries.h"

#include "papyrus/Lexm_scriptPex.h"

bool isLockedPexString(const QString &s, bool lockDollar) {
  return lockDollar && s.startsWith(u'$');
}

void buildPexEntries(const tPexScript &script, bool lockDollar, tSkyStrList &list) {
  list.reserve(list.size() + script.pexStringTable.size());
  for (size_t i = 0; i < script.pexStringTable.size(); ++i) {
    const rPex &e = script.pexStringTable[i];
    auto sk = tSkyStr::init(e.s, e.s, 0, quint32(i), 99, {}, {}, nullptr, true);
    bool locked = false;
    if (e.auth) {
      locked = isLockedPexString(e.s, lockDollar);
      if (!locked && e.warn)
        sk->sInternalparams += {sStrInternalParam::pexWarn};
    }
    if (!e.auth || locked) {
      sk->sInternalparams += {sStrInternalParam::pexNoTrans};
      sk->resetStatus({sStrParam::incompleteTrans}, {sStrParam::validated});
    }
    list.push_back(std::move(sk));
  }
}
