// How the program's process keeps its heap.
#pragma once

namespace dorvane {

// A project's baselines, documents and comparisons pass through blocks of tens of megabytes.
// By default the C library maps each such block afresh and hands it back when freed, and gives
// the top of the heap back at each free as well, so every command faults every page of them in
// again (most of a Show Differences of 3,000 requirements in a program just started). Blocks up
// to 256 MB come from the heap instead, and up to 512 MB of freed heap is kept for the next
// command. Called once, before the work starts.
void KeepLargeBlocksInTheHeap();

}  // namespace dorvane
