#include "core/Lexm_heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
bool tidyPending = false;
}

void noteLargeFree() {
  tidyPending = true;
#if defined(__GLIBC__)
  // glibc merges its quick lists whenever an option is set; setting the quick-list limit to
  // its default changes nothing else.
  mallopt(M_MXFAST, int(64 * sizeof(size_t) / 4));
#endif
}

bool isHeapTidyPending() {
  return tidyPending;
}

void tidyFreedHeap() {
  tidyPending = false;
  trimEntrySlabs();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}
