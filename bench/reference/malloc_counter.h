// Counts every C heap allocation of the process (malloc and its relatives, from any library
// and any thread) while counting is on. Built only without sanitizers, which replace malloc.
#pragma once

namespace vellmora::reference {

void CountMallocs(bool on);
long MallocCount();
// False when the counter is not built in (sanitizer builds): the count stays 0.
bool MallocCounterPresent();

}  // namespace vellmora::reference
