#include "core/Lexm_heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void tidyFreedHeap() {
  trimEntrySlabs();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}
