// Feeds arbitrary bytes to the dictionary readers. The first byte chooses the reader and its
// flags as the program's callers pass them; the rest is the file. Whatever a reader accepts is
// written back and must read again without complaint, so the writers are checked on every
// shape the readers let through.
#include "core/Lexm_sortedLists.h"
#include "dictionary/Lexm_dictFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

rDictReadPlan planFor(int mode) {
  rDictReadPlan plan;
  switch (mode & 3) {
  case 0: // a cache of the checked dictionaries
    plan.kind = tDictKind::cache;
    break;
  case 1: // a checked user dictionary: partial records left out
    plan.kind = tDictKind::user;
    plan.includePartial = false;
    break;
  case 2: // the add-on's own dictionary being applied
    plan.kind = tDictKind::user;
    break;
  default: // a user dictionary opened for editing, applied or merged
    plan.kind = tDictKind::user;
    plan.isCache = false;
    plan.maskFlags = {sStrParam::incompleteTrans};
    plan.orFlags = {sStrParam::translated};
    plan.initStrings = true;
    plan.promoteTranslated = true;
    break;
  }
  return plan;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0)
    return 0;
  const rDictReadPlan plan = planFor(data[0]);
  const QByteArrayView file(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

  tSkyStrLists lists;
  qint32 count = 0;
  const tDictReadResult result = readDictionaryBytes(file, plan, lists, count);
  if (result == tDictReadResult::badMagic && totalCount(lists) != 0)
    std::abort();
  if (count < qint32(totalCount(lists)))
    std::abort();

  // Written back as the kind it was read as, it reads again to its end.
  const QByteArray again = plan.kind == tDictKind::cache ? buildCacheBytes(lists) : buildVkbBytes(lists);
  tSkyStrLists reread;
  qint32 count2 = 0;
  if (readDictionaryBytes(again, plan, reread, count2) != tDictReadResult::ok)
    std::abort();
  if (totalCount(reread) > totalCount(lists))
    std::abort();
  return 0;
}
