#pragma once
// Tidying the C heap after a large free (a closed file, unloaded dictionaries).

// Called after a large free. Hundreds of thousands of small texts freed at once stay in the
// heap's quick lists until the next large allocation merges them, so the next load would pay
// for the close: they are merged now. Giving the memory back to the system waits for
// tidyFreedHeap (the window runs it once the program has been idle a moment): a load that
// follows at once (close-all and reload after a language change) reuses the pages still
// mapped instead of faulting every one of them in again.
void noteLargeFree();
// Whether a large free waits for tidyFreedHeap.
bool isHeapTidyPending();
// Gives the free memory back to the system, the entry slabs beyond their reserve included.
void tidyFreedHeap();

// Gives the empty entry slabs beyond their reserve back (core/Lexm_typedef.cpp).
void trimEntrySlabs();
