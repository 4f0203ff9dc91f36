/*
 * Asks glibc's malloc for process-wide thresholds of 268,435,456 and 536,870,912 bytes.
 */
#include "data/processheap.h"

#include <malloc.h>

namespace dorvane {

void KeepLargeBlocksInTheHeap() {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

}  // namespace dorvane
