// The memory banks behind the public bank functions, for the other parts of the library that move
// bytes into or out of banks: stream transfers and the pack loaders.
#pragma once

#include <cstdint>
#include <memory>

struct BankRecord {
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
};

// The bank a handle names, or null for an invalid handle or before the registry exists.
BankRecord* LookupBank(int32_t handle);

// A new bank holding a copy of size bytes (data may be null only when size is 0); its handle, or 0
// when there is no registry or the memory cannot be had.
int32_t CreateBankFromBytes(const uint8_t* data, uint32_t size);
