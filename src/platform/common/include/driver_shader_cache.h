// Mesa keeps compiled shaders in a cache folder of its own, with an index file that it sizes
// by truncation and then writes through a shared mapping: on a file system without room for
// the index's pages, the first write to one raises SIGBUS inside the driver. Before the first
// GL context, the cache is turned off for this process when its file system is short of room
// (unless the user chose for Mesa's cache themselves).
#pragma once

namespace vellmora {

// Less free space than this where Mesa's cache lives turns the cache off: its index alone
// takes 1.3 MB, and entries are added as shaders are compiled.
inline constexpr unsigned long long kDriverShaderCacheMinFreeBytes = 64ull << 20;

// Once per process; later calls do nothing.
void KeepDriverShaderCacheSafe();

}  // namespace vellmora
