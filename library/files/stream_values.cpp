// The public stream queries, reads and writes, and the bank transfers: each finds its record
// through the table and hands the work to the stream's file, where the encodings live.
#include <algorithm>

#include "ardelix/files.h"
#include "files/bank_registry.h"
#include "files/stream_table.h"

// Goes through LookupStream, not LookupOpenFile, so a temporary stream that was closed but keeps
// its entry still answers, with the 0 its file went back to. An unknown handle also gives 0.
int32_t StreamPosition(int32_t stream) {
    const StreamRecord* record = LookupStream(stream);
    return record ? record->file.Position() : 0;
}

int32_t StreamSize(int32_t stream) {
    const StreamRecord* record = LookupStream(stream);
    return record ? record->file.Size() : 0;
}

// A closed temporary stream counts as at its end, because its position and size are both 0 and 0
// >= 0. A handle without a record answers false.
bool StreamAtEnd(int32_t stream) {
    const StreamRecord* record = LookupStream(stream);
    return record ? record->file.Position() >= record->file.Size() : false;
}

// Negative when the position lies past the size: position 12 in a size of 10 gives -2.
int32_t StreamRemaining(int32_t stream) {
    const StreamRecord* record = LookupStream(stream);
    return record ? record->file.Size() - record->file.Position() : 0;
}

// The path belongs to the record, not to the open file, so directory handles and closed temporary
// streams still give theirs.
EngineString StreamPath(int32_t stream) {
    const StreamRecord* record = LookupStream(stream);
    return record ? record->path : EngineString();
}

// Needs an open file, unlike the queries above. The 0 for a bad handle looks the same as a
// successful move to the start.
int32_t SeekStream(int32_t stream, int32_t offset) {
    StreamFile* file = LookupOpenFile(stream);
    return file ? file->Seek(offset) : 0;
}

uint8_t ReadStreamByte(int32_t stream) {
    StreamFile* file = LookupOpenFile(stream);
    return file ? file->ReadByte() : 0;
}

int16_t ReadStreamShort(int32_t stream) {
    StreamFile* file = LookupOpenFile(stream);
    return file ? file->ReadShort() : 0;
}

int32_t ReadStreamInt(int32_t stream) {
    StreamFile* file = LookupOpenFile(stream);
    return file ? file->ReadInt() : 0;
}

float ReadStreamFloat(int32_t stream) {
    StreamFile* file = LookupOpenFile(stream);
    return file ? file->ReadFloat() : 0.0f;
}

EngineString ReadStreamString(int32_t stream) {
    StreamFile* file = LookupOpenFile(stream);
    return file ? file->ReadString() : EngineString();
}

EngineString ReadStreamLine(int32_t stream) {
    StreamFile* file = LookupOpenFile(stream);
    return file ? file->ReadLine() : EngineString();
}

// offset moves within the caller's memory, not within the stream, which is read from its current
// position. destination must have room for offset + count bytes.
int32_t ReadStreamBytes(void* destination, int32_t stream, int32_t offset, int32_t count) {
    StreamFile* file = LookupOpenFile(stream);
    // Null is tested before offset is added, since null plus an offset would no longer compare
    // equal to null.
    if (file == nullptr || destination == nullptr) return 0;
    return file->ReadBytes(static_cast<uint8_t*>(destination) + offset, count);
}

void WriteStreamByte(int32_t stream, int32_t value) {
    if (StreamFile* file = LookupOpenFile(stream)) file->WriteByte(value);
}

void WriteStreamShort(int32_t stream, int32_t value) {
    if (StreamFile* file = LookupOpenFile(stream)) file->WriteShort(value);
}

void WriteStreamInt(int32_t stream, int32_t value) {
    if (StreamFile* file = LookupOpenFile(stream)) file->WriteInt(value);
}

void WriteStreamFloat(int32_t stream, float value) {
    if (StreamFile* file = LookupOpenFile(stream)) file->WriteFloat(value);
}

void WriteStreamString(int32_t stream, const EngineString& text) {
    if (StreamFile* file = LookupOpenFile(stream)) file->WriteString(text);
}

void WriteStreamLine(int32_t stream, const EngineString& text) {
    if (StreamFile* file = LookupOpenFile(stream)) file->WriteLine(text);
}

void WriteStreamBytes(const void* source, int32_t stream, int32_t offset, int32_t count) {
    StreamFile* file = LookupOpenFile(stream);
    if (file == nullptr || source == nullptr) return;
    file->WriteBytes(static_cast<const uint8_t*>(source) + offset, count);
}

namespace {

// Bytes of a bank from offset, count cut at its end; 0 when the bank or offset is invalid.
int32_t BankSpan(const BankRecord* bank, int32_t offset, int32_t count) {
    // The sign of offset is tested before the cast, which would turn -1 into 4294967295.
    if (bank == nullptr || offset < 0 || count <= 0 || uint32_t(offset) >= bank->size) return 0;
    // offset is below size here, so the subtraction cannot wrap, and offset + count is never
    // formed, so it cannot overflow. With size 100, offset 90 and count 20 this gives min(20, 10)
    // = 10.
    return int32_t(std::min(uint32_t(count), bank->size - uint32_t(offset)));
}

}  // namespace

void WriteBankToStream(int32_t bank, int32_t stream, int32_t offset, int32_t count) {
    const BankRecord* record = LookupBank(bank);
    StreamFile* file = LookupOpenFile(stream);
    const int32_t n = BankSpan(record, offset, count);
    // n > 0 also proves that record is not null, because BankSpan gives 0 for a null bank.
    if (file != nullptr && n > 0) file->WriteBytes(record->data.get() + offset, n);
}

// Returns the bytes that really moved, which can be fewer than the span when the file ends first.
int32_t ReadBankFromStream(int32_t bank, int32_t stream, int32_t offset, int32_t count) {
    BankRecord* record = LookupBank(bank);
    StreamFile* file = LookupOpenFile(stream);
    const int32_t n = BankSpan(record, offset, count);
    if (file == nullptr || n == 0) return 0;
    return file->ReadBytes(record->data.get() + offset, n);
}
