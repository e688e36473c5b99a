// The replaced global operator new and delete behind failing_allocator.h. Linked only into the
// test programs that sweep allocation failures; every block still comes from malloc, so the
// sanitizer keeps checking leaks, overruns and use after free.
#include "support/failing_allocator.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool armed = false;
thread_local uint64_t failAt = 0;
thread_local uint64_t counted = 0;

// True when this allocation is the one chosen to fail.
bool ChosenToFail() {
    if (!armed) return false;
    return ++counted == failAt;
}

void* Allocate(std::size_t size) {
    if (ChosenToFail()) throw std::bad_alloc();
    void* block = std::malloc(size > 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* AllocateNoThrow(std::size_t size) noexcept {
    if (ChosenToFail()) return nullptr;
    return std::malloc(size > 0 ? size : 1);
}

}  // namespace

void ArmAllocationFailure(uint64_t k) {
    counted = 0;
    failAt = k;
    armed = true;
}

uint64_t DisarmAllocationFailure() {
    armed = false;
    return counted;
}

uint64_t SweepAllocationFailures(const std::function<void()>& run,
                                 const std::function<void(uint64_t)>& check, uint64_t stride) {
    constexpr uint64_t kEveryPointBelow = 64;
    for (uint64_t k = 1;; k += (k < kEveryPointBelow || stride < 2) ? 1 : stride) {
        ArmAllocationFailure(k);
        run();
        const uint64_t made = DisarmAllocationFailure();
        if (made < k) {
            check(0);
            return made;
        }
        check(k);
    }
}

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
