#pragma once
// Tidying the C heap after a large free (a closed file, unloaded dictionaries).

// Hundreds of thousands of small texts freed at once stay in the heap's quick lists until
// the next large allocation merges them: the next load would pay for the close. This merges
// them now and gives the free memory back to the system, the entry slabs beyond their
// reserve included.
void tidyFreedHeap();

// Gives the empty entry slabs beyond their reserve back (core/Lexm_typedef.cpp).
void trimEntrySlabs();
