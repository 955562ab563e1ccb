// How the process keeps the memory it has freed. Large answers build tables of millions of values;
// handed back to the system at the end of every request, the next one faults every page of them in
// again, which costs more than filling them. Called once at start-up, before the first request.
#pragma once

namespace tal {

// Freed memory stays with the process up to a bound: allocations up to 32 MB come from the heap
// (not from mappings of their own that go back when freed), and the top of the heap is returned
// to the system only above 256 MB of free space. The resident set of a long session therefore
// settles at the size its largest requests need and does not grow beyond it.
void keep_freed_memory();

// Gives the free memory the process holds back to the system now, in every arena of the allocator,
// once a phase that needed much of it is over (the start-up of the window, a page that was left).
void release_freed_memory();

}  // namespace tal
