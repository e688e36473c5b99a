// Branch and inlining hints for the LZ codec's hot loops, where the compiler's own guesses about
// rare paths and inlining cost measurable speed; other compilers get plain code.
#pragma once

#if defined(__GNUC__)
#define ARDELIX_LIKELY(x) __builtin_expect(!!(x), 1)
#define ARDELIX_UNLIKELY(x) __builtin_expect(!!(x), 0)
#define ARDELIX_ALWAYS_INLINE __attribute__((always_inline))
#define ARDELIX_COLD __attribute__((noinline, cold))
#define ARDELIX_NOINLINE __attribute__((noinline))
#else
#define ARDELIX_LIKELY(x) (x)
#define ARDELIX_UNLIKELY(x) (x)
#define ARDELIX_ALWAYS_INLINE
#define ARDELIX_COLD
#define ARDELIX_NOINLINE
#endif
