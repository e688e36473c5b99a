// Memory banks: zeroed allocation, little-endian values at any offset, resizing that keeps and
// zeroes bytes, copies within one bank in both directions, handle reuse, and every access that
// does not fit the bank (single values included) leaving memory untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ardelix/files.h"
#include "files/bank_registry.h"
#include "files/files_lifecycle.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Starts the bank registry before each test and stops it afterwards. Tests that expect literal
// handles such as 1 and 2 depend on this, since no bank may survive from an earlier test.
class Banks : public ::testing::Test {
protected:
    void SetUp() override { StartBanks(); }
    void TearDown() override { StopBanks(); }

    static int32_t BankWith(const Bytes& bytes) {
        return CreateBankFromBytes(bytes.data(), uint32_t(bytes.size()));
    }
    // Copies the bytes out through the bank's address, so a result stays valid after later writes,
    // resizes or a release. A bank of length 0 gives an empty vector.
    static Bytes Contents(int32_t bank) {
        const uint8_t* at = GetBankAddress(bank);
        return Bytes(at, at + GetBankLength(bank));
    }
};

TEST_F(Banks, NewBanksAreZeroedAndHandlesAreReused) {
    const int32_t first = AllocateBank(16);
    const int32_t second = AllocateBank(4);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(Contents(first), Bytes(16, 0));
    ReleaseBank(first);
    EXPECT_EQ(GetBankLength(first), 0);
    // Handle 1 was just freed while 2 is still live, so the next allocation must fill the gap
    // instead of returning 3.
    EXPECT_EQ(AllocateBank(3), 1);
    EXPECT_EQ(GetBankLength(1), 3);
    // A negative size gives no bank, while size 0 gives a real one. Its address must be non-null,
    // because null is what an invalid handle returns.
    EXPECT_EQ(AllocateBank(-1), 0);
    const int32_t empty = AllocateBank(0);
    EXPECT_NE(empty, 0);
    EXPECT_NE(GetBankAddress(empty), nullptr);
}

TEST_F(Banks, ValuesAreLittleEndianAtAnyOffset) {
    const int32_t bank = AllocateBank(12);
    WriteBankInt(bank, 0, 0x01020304);
    EXPECT_EQ(Contents(bank), (Bytes{4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    // 1.0f is 0x3F800000, stored from offset 5 as 00 00 80 3F, which puts 0x80 at offset 7 and
    // 0x3F at offset 8.
    WriteBankFloat(bank, 5, 1.0f);  // unaligned
    EXPECT_EQ(ReadBankFloat(bank, 5), 1.0f);
    EXPECT_EQ(ReadBankByte(bank, 7), 0x80);
    EXPECT_EQ(ReadBankByte(bank, 8), 0x3F);
    WriteBankShort(bank, 9, -2);
    EXPECT_EQ(ReadBankShort(bank, 9), -2);
    EXPECT_EQ(ReadBankByte(bank, 9), 0xFE);
    // Stores 0x45 at offset 10 and 0x23 at 11, replacing the high byte of the -2 written at 9. The
    // next write then replaces 0x23 at the bank's last offset, where 300 (0x12C) keeps only 0x2C.
    WriteBankShort(bank, 10, 0x12345);  // the low 16 bits
    EXPECT_EQ(ReadBankShort(bank, 10), 0x2345);
    WriteBankByte(bank, 11, 300);
    EXPECT_EQ(ReadBankByte(bank, 11), 0x2C);
    EXPECT_EQ(ReadBankInt(bank, 0), 0x01020304);
}

TEST_F(Banks, ValuesThatDoNotFitReadZeroAndWriteNothing) {
    Bytes guard(8, 0xAA);
    const int32_t bank = BankWith(guard);
    // A four-byte value fits an 8-byte bank only at offsets 0 to 4. Offsets 5 to 7 begin inside
    // but end outside, and INT32_MAX plus 4 would overflow a signed 32-bit sum, so a bounds check
    // written that way could accept it.
    const int32_t offsets[] = {-1, -4, 5, 6, 7, 8, 1000, INT32_MIN, INT32_MAX};
    for (int32_t offset : offsets) {
        SCOPED_TRACE(offset);
        WriteBankInt(bank, offset, 0x11111111);
        WriteBankFloat(bank, offset, 2.0f);
        // The bank is filled with 0xAA, so a read that picked up even one byte of it would not be
        // zero.
        EXPECT_EQ(ReadBankInt(bank, offset), 0);
        EXPECT_EQ(ReadBankFloat(bank, offset), 0.0f);
    }
    for (int32_t offset : {-1, 7, 8, 100}) {
        WriteBankShort(bank, offset, 0x2222);
        EXPECT_EQ(ReadBankShort(bank, offset), 0);
    }
    for (int32_t offset : {-1, 8, 9}) {
        WriteBankByte(bank, offset, 0x33);
        EXPECT_EQ(ReadBankByte(bank, offset), 0);
    }
    // One comparison covers all the rejected writes above: a value that only partly fits must not
    // leave its first bytes behind.
    EXPECT_EQ(Contents(bank), guard);
    // The last whole value still fits.
    WriteBankInt(bank, 4, 0x44444444);
    EXPECT_EQ(ReadBankInt(bank, 4), 0x44444444);
    EXPECT_EQ(ReadBankShort(bank, 6), 0x4444);
}

TEST_F(Banks, ResizingKeepsThePrefixAndZeroesTheRest) {
    const int32_t bank = BankWith({1, 2, 3, 4, 5, 6, 7, 8});
    // Shrinking drops 5 to 8 for good. Growing back to 8 must show zeroes there, even if the
    // storage still held the old bytes.
    ChangeBankLength(bank, 4);
    EXPECT_EQ(Contents(bank), (Bytes{1, 2, 3, 4}));
    ChangeBankLength(bank, 8);
    EXPECT_EQ(Contents(bank), (Bytes{1, 2, 3, 4, 0, 0, 0, 0}));
    // A negative length is refused and the bank keeps its 8 bytes, whereas 0 is accepted and
    // empties it.
    ChangeBankLength(bank, -3);
    EXPECT_EQ(GetBankLength(bank), 8);
    ChangeBankLength(bank, 0);
    EXPECT_EQ(GetBankLength(bank), 0);
    EXPECT_EQ(ReadBankByte(bank, 0), 0);
}

TEST_F(Banks, CopiesWithinOneBankInBothDirections) {
    struct Case {
        int32_t from, to, count;
        Bytes result;
    };
    // Each row starts from the bytes 1 to 6. In the first, a plain ascending byte loop would
    // reread what it had just written and give 1 2 1 2 1 2, so the copy has to behave like
    // memmove.
    const Case cases[] = {
        {0, 2, 4, {1, 2, 1, 2, 3, 4}},   // forward overlap
        {2, 0, 4, {3, 4, 5, 6, 5, 6}},   // backward overlap
        {1, 1, 3, {1, 2, 3, 4, 5, 6}},   // same place
        {0, 4, 10, {1, 2, 3, 4, 1, 2}},  // cut to the destination's room
        {4, 0, 10, {5, 6, 3, 4, 5, 6}},  // cut to what the source has
        {6, 0, 2, {1, 2, 3, 4, 5, 6}},   // source offset at the end
        {0, 6, 2, {1, 2, 3, 4, 5, 6}},   // destination offset at the end
        {-1, 0, 2, {1, 2, 3, 4, 5, 6}},  // negative offset
        {0, 1, -2, {1, 2, 3, 4, 5, 6}},  // negative count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " x" << c.count);
        // A new bank for each row keeps one copy's result from becoming the next row's input.
        const int32_t bank = BankWith({1, 2, 3, 4, 5, 6});
        CopyBankBytes(bank, c.from, bank, c.to, c.count);
        EXPECT_EQ(Contents(bank), c.result);
        ReleaseBank(bank);
    }
}

TEST_F(Banks, CopiesAndBlocksBetweenBanksAndMemory) {
    const int32_t source = BankWith({9, 8, 7, 6});
    const int32_t destination = AllocateBank(3);
    // From offset 1 the source has 3 bytes left and the destination has room for 3, so the count
    // of 100 becomes 3.
    CopyBankBytes(source, 1, destination, 0, 100);
    EXPECT_EQ(Contents(destination), (Bytes{8, 7, 6}));
    CopyBankBytes(source, 0, 99, 0, 2);  // invalid destination
    CopyBankBytes(99, 0, destination, 0, 2);
    EXPECT_EQ(Contents(destination), (Bytes{8, 7, 6}));

    const uint8_t block[5] = {1, 2, 3, 4, 5};
    // Only two of the five bytes fit from offset 1. A negative offset, by contrast, rejects the
    // whole block instead of writing the part that would land inside.
    WriteBankBlock(destination, 1, block, 5);
    EXPECT_EQ(Contents(destination), (Bytes{8, 1, 2}));
    WriteBankBlock(destination, 3, block, 5);
    WriteBankBlock(destination, -1, block, 5);
    EXPECT_EQ(Contents(destination), (Bytes{8, 1, 2}));

    uint8_t out[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    ReadBankBlock(source, 2, out, 6);
    // Only the bytes that exist are copied and the rest of the buffer keeps its 0xEE, unlike
    // single values, which read as zero when they do not fit.
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{7, 6, 0xEE, 0xEE, 0xEE, 0xEE}));
    ReadBankBlock(source, 4, out, 6);
    ReadBankBlock(source, 0, out, -6);
    // Still 7 from the first read. A copy from source offset 0 would have put 9 here.
    EXPECT_EQ(out[0], 7);
}

TEST_F(Banks, InvalidHandlesDoNothing) {
    const int32_t bank = AllocateBank(4);
    ReleaseBank(bank);
    // Covers a released handle as well as numbers never handed out. Resizing through any of them
    // must not bring a bank into being.
    for (int32_t handle : {0, -1, bank, 2, 1000}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(GetBankLength(handle), 0);
        EXPECT_EQ(GetBankAddress(handle), nullptr);
        EXPECT_EQ(ReadBankInt(handle, 0), 0);
        WriteBankInt(handle, 0, 1);
        ChangeBankLength(handle, 10);
        ReleaseBank(handle);
        uint8_t byte = 0x5A;
        ReadBankBlock(handle, 0, &byte, 1);
        EXPECT_EQ(byte, 0x5A);
    }
}

// Uses no fixture because it must see the registry before it is started.
TEST(BankLifecycle, BanksExistOnlyBetweenStartAndStop) {
    EXPECT_EQ(AllocateBank(4), 0);  // no display mode yet
    StartBanks();
    const Bytes bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const int32_t bank = CreateBankFromBytes(bytes.data(), 10);
    EXPECT_EQ(GetBankLength(bank), 10);
    EXPECT_EQ(ReadBankByte(bank, 9), 10);
    EXPECT_EQ(CreateBankFromBytes(nullptr, 3), 0);
    // A null pointer is accepted only when there are no bytes to copy.
    EXPECT_NE(CreateBankFromBytes(nullptr, 0), 0);
    StopBanks();
    EXPECT_EQ(GetBankLength(bank), 0);
    EXPECT_EQ(CreateBankFromBytes(bytes.data(), 10), 0);
    StopBanks();  // stopping twice is harmless
}

}  // namespace
