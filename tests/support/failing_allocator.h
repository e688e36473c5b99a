// A test-only allocator that makes one chosen allocation fail: the k-th operator new on this
// thread after arming throws std::bad_alloc (the nothrow forms return null), every other one
// succeeds. Sweeping k over an operation runs each of its failure branches for memory once.
#pragma once

#include <cstdint>
#include <functional>

// Counts this thread's allocations from now on; the k-th (1-based) fails.
void ArmAllocationFailure(uint64_t k);
// Stops counting; returns how many allocations were asked for since arming, the failed one
// included.
uint64_t DisarmAllocationFailure();

// Runs `run` once for each k = 1, 2, ... with the k-th allocation failing, calling `check(k)`
// after each run with the allocator disarmed (so checks may allocate freely), until a run makes
// fewer than k allocations and so met no failure; that last run is checked as well, with k = 0.
// Returns the number of allocation points swept (the allocations of an undisturbed run). `stride`
// above 1 samples every stride-th k past the first 64, for operations with thousands of points.
uint64_t SweepAllocationFailures(const std::function<void()>& run,
                                 const std::function<void(uint64_t)>& check, uint64_t stride = 1);
