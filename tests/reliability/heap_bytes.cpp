// Counting replacements of the global operator new and delete, over the C runtime's malloc. The
// block size comes from _msize, so the sized and unsized forms of delete count alike. Wine's own
// allocations (Direct3D, DirectSound, D3DX) go to Wine's heaps and are not seen here, which is the
// point: this measure holds only what the library itself keeps.
#include "reliability/heap_bytes.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> liveBytes{0};

void* Allocate(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (p) liveBytes += static_cast<long long>(_msize(p));
    return p;
}

void Free(void* p) {
    if (!p) return;
    liveBytes -= static_cast<long long>(_msize(p));
    std::free(p);
}

}  // namespace

long long LiveHeapBytes() {
    return liveBytes.load();
}

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
