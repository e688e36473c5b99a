// Memory banks: zeroed byte blocks in the shared registry. Every access is checked against the
// bank's size, single values included, so a wrong offset reads 0 or changes nothing instead of
// touching the heap around the block. Allocation failures give handle 0, never an exception.
#include <algorithm>
#include <cstring>
#include <new>

#include "ardelix/files.h"
#include "core/failure_trace.h"
#include "core/registry.h"
#include "files/bank_registry.h"
#include "files/files_lifecycle.h"
#include "files/little_endian.h"

namespace {

StartableRegistry<BankRecord> banks;

// A failure is traced as function with the size asked for.
std::unique_ptr<uint8_t[]> ZeroedBlock(uint32_t size, const char* function) {
    // One byte at least, so a zero-length bank still has an address.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size > 0 ? size : 1]());
    if (!block) TraceFailure("out of memory", function, std::to_string(size));
    return block;
}

// The bank's bytes from offset when width bytes all lie inside it, else null.
uint8_t* ValueAt(int32_t handle, int32_t offset, uint32_t width) {
    BankRecord* bank = LookupBank(handle);
    if (bank == nullptr || offset < 0 || uint32_t(offset) > bank->size ||
        bank->size - uint32_t(offset) < width)
        return nullptr;
    return bank->data.get() + offset;
}

// count cut so that offset + count stays inside the bank; 0 when nothing fits.
uint32_t Fit(const BankRecord& bank, int32_t offset, int32_t count) {
    if (offset < 0 || count <= 0 || uint32_t(offset) >= bank.size) return 0;
    return std::min(uint32_t(count), bank.size - uint32_t(offset));
}

}  // namespace

void StartBanks() {
    banks.Start();
}

void StopBanks() {
    banks.Stop();
}

BankRecord* LookupBank(int32_t handle) {
    return banks.Lookup(handle);
}

int32_t CreateBankFromBytes(const uint8_t* data, uint32_t size) {
    if (!banks.IsStarted() || (data == nullptr && size > 0)) return 0;
    auto bank = std::make_unique<BankRecord>();
    bank->data = ZeroedBlock(size, "CreateBankFromBytes");
    if (!bank->data) return 0;
    if (size > 0) std::memcpy(bank->data.get(), data, size);
    bank->size = size;
    return banks.Add(std::move(bank));
}

int32_t AllocateBank(int32_t size) {
    if (!banks.IsStarted() || size < 0) return 0;
    auto bank = std::make_unique<BankRecord>();
    bank->data = ZeroedBlock(uint32_t(size), "AllocateBank");
    if (!bank->data) return 0;
    bank->size = uint32_t(size);
    return banks.Add(std::move(bank));
}

void ReleaseBank(int32_t handle) {
    banks.Delete(handle);
}

int32_t GetBankLength(int32_t handle) {
    const BankRecord* bank = LookupBank(handle);
    return bank ? int32_t(bank->size) : 0;
}

void ChangeBankLength(int32_t handle, int32_t newSize) {
    BankRecord* bank = LookupBank(handle);
    if (bank == nullptr || newSize < 0) return;
    std::unique_ptr<uint8_t[]> block = ZeroedBlock(uint32_t(newSize), "ChangeBankLength");
    if (!block) return;  // out of memory: the bank keeps its old block
    std::memcpy(block.get(), bank->data.get(), std::min(bank->size, uint32_t(newSize)));
    bank->data = std::move(block);
    bank->size = uint32_t(newSize);
}

void CopyBankBytes(int32_t sourceHandle, int32_t sourceOffset, int32_t destinationHandle,
                   int32_t destinationOffset, int32_t count) {
    BankRecord* source = LookupBank(sourceHandle);
    BankRecord* destination = LookupBank(destinationHandle);
    if (source == nullptr || destination == nullptr) return;
    const uint32_t n =
        std::min(Fit(*source, sourceOffset, count), Fit(*destination, destinationOffset, count));
    if (n == 0) return;
    // memmove gives the copy-through-a-buffer result when both ranges lie in one bank.
    std::memmove(destination->data.get() + destinationOffset, source->data.get() + sourceOffset, n);
}

uint8_t ReadBankByte(int32_t handle, int32_t offset) {
    const uint8_t* at = ValueAt(handle, offset, 1);
    return at ? at[0] : 0;
}

int16_t ReadBankShort(int32_t handle, int32_t offset) {
    const uint8_t* at = ValueAt(handle, offset, 2);
    return at ? int16_t(LoadLittleEndian16(at)) : 0;
}

int32_t ReadBankInt(int32_t handle, int32_t offset) {
    const uint8_t* at = ValueAt(handle, offset, 4);
    return at ? int32_t(LoadLittleEndian32(at)) : 0;
}

float ReadBankFloat(int32_t handle, int32_t offset) {
    const uint8_t* at = ValueAt(handle, offset, 4);
    return at ? FloatFromBits(LoadLittleEndian32(at)) : 0.0f;
}

void WriteBankByte(int32_t handle, int32_t offset, int32_t value) {
    if (uint8_t* at = ValueAt(handle, offset, 1)) at[0] = uint8_t(value);
}

void WriteBankShort(int32_t handle, int32_t offset, int32_t value) {
    if (uint8_t* at = ValueAt(handle, offset, 2)) StoreLittleEndian16(at, uint32_t(value));
}

void WriteBankInt(int32_t handle, int32_t offset, int32_t value) {
    if (uint8_t* at = ValueAt(handle, offset, 4)) StoreLittleEndian32(at, uint32_t(value));
}

void WriteBankFloat(int32_t handle, int32_t offset, float value) {
    if (uint8_t* at = ValueAt(handle, offset, 4)) StoreLittleEndian32(at, FloatBits(value));
}

void WriteBankBlock(int32_t handle, int32_t offset, const void* source, int32_t count) {
    BankRecord* bank = LookupBank(handle);
    if (bank == nullptr || source == nullptr) return;
    const uint32_t n = Fit(*bank, offset, count);
    if (n > 0) std::memmove(bank->data.get() + offset, source, n);
}

void ReadBankBlock(int32_t handle, int32_t offset, void* destination, int32_t count) {
    const BankRecord* bank = LookupBank(handle);
    if (bank == nullptr || destination == nullptr) return;
    const uint32_t n = Fit(*bank, offset, count);
    if (n > 0) std::memmove(destination, bank->data.get() + offset, n);
}

uint8_t* GetBankAddress(int32_t handle) {
    BankRecord* bank = LookupBank(handle);
    return bank ? bank->data.get() : nullptr;
}
