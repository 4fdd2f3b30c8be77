#include "dictionary/Lexm_dictJob.h"

tDictJobHooks &noDictJobHooks() {
  // Stateless: every hook does nothing, so one shared instance is enough.
  static tDictJobHooks none;
  return none;
}
