// The bytes the program holds through operator new: the library's own objects (records, registry
// slots, strings, bank blocks), apart from what the platform's DLLs allocate on their own heaps.
// Linking heap_bytes.cpp replaces the global operator new and delete of the whole test program.
#pragma once

// Live bytes allocated through operator new and not yet deleted.
long long LiveHeapBytes();
