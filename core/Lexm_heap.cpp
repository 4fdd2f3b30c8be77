#include "core/Lexm_heap.h"

// A C library header first: only it defines __GLIBC__, which the calls below are kept under.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#elif defined(LEXMORA_HEAP_TRIM)
// The build found malloc_trim on this platform: without __GLIBC__ here the heap would never be
// given back, and nothing else would show it.
#error "malloc_trim exists but __GLIBC__ is not defined: include a C library header before testing it"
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
