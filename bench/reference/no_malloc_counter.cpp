/*
 * Implements the counter's interface with no-ops, leaving malloc itself untouched.
 */
#include "malloc_counter.h"

namespace vellmora::reference {

void CountMallocs(bool) {}
long MallocCount() { return 0; }
bool MallocCounterPresent() { return false; }

}  // namespace vellmora::reference
