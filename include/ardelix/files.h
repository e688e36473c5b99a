/// \file
/// The declarations of \ref files.

/// \defgroup files Files, banks and folders
/// Files, banks and folders: numbered file streams with the library's own position and size,
/// memory banks of raw bytes, folder and file utilities, named state machines, and whole memory
/// blocks converted to and from the gzip format. Handles are 1-based; 0 means failure, and every
/// function given an invalid handle does nothing and returns 0, 0.0, false or "".
/// @{
#pragma once

#include <cstdint>

#include "ardelix/strings.h"

// ---- File streams ---------------------------------------------------------------------------
// Up to 256 streams and directory handles are open at once. Values are little-endian: byte 1,
// short 2, int 4, float 4 bytes (IEEE 754); strings end with a NUL byte, lines with CR LF.

/// Opens an existing file for reading and writing ("rb+"); the handle, or 0.
int32_t OpenFileForUpdate(const EngineString& path);
/// Opens an existing file for reading ("rb"); the handle, or 0.
int32_t OpenFileForReading(const EngineString& path);
/// Creates or empties a file for writing and reading ("wb+"); the handle, or 0.
int32_t OpenFileForWriting(const EngineString& path);
/// Creates name in the temporary folder, deleted at shutdown; 0 when it holds \, /, : or "..".
int32_t CreateTempFileNamed(const EngineString& name);
/// Creates a uniquely named file in the temporary folder, deleted at shutdown; the handle, or 0.
int32_t CreateTempFile();
/// Closes a file stream; a temporary stream keeps its handle and path until shutdown.
void CloseStream(int32_t stream);

/// The position the library counts: 0 at opening, moved by seeks, reads and writes.
int32_t StreamPosition(int32_t stream);
/// The file's length when it was opened (writing does not change it).
int32_t StreamSize(int32_t stream);
/// Moves to offset from the start of the file; returns the new position.
int32_t SeekStream(int32_t stream, int32_t offset);
/// True when the position has reached the size measured at opening.
bool StreamAtEnd(int32_t stream);
/// Size minus position.
int32_t StreamRemaining(int32_t stream);
/// The path the stream was opened with (also for a closed temporary stream).
EngineString StreamPath(int32_t stream);

/// Reads one byte (0 .. 255); the position grows by 1 even at the end of the file.
uint8_t ReadStreamByte(int32_t stream);
/// Reads a signed 16-bit value; missing bytes at the end read as 0.
int16_t ReadStreamShort(int32_t stream);
/// Reads a 32-bit int; missing bytes at the end read as 0.
int32_t ReadStreamInt(int32_t stream);
/// Reads a float; missing bytes at the end read as 0.
float ReadStreamFloat(int32_t stream);
/// Reads text up to a NUL byte or the end of the file, whatever its length.
EngineString ReadStreamString(int32_t stream);
/// Reads text up to a CR, LF or CR LF ending or the end of the file, whatever its length.
EngineString ReadStreamLine(int32_t stream);
/// Reads up to count bytes to destination + offset; returns the number read.
int32_t ReadStreamBytes(void* destination, int32_t stream, int32_t offset, int32_t count);

/// Writes the low 8 bits of value; the position grows by 1 whatever the outcome.
void WriteStreamByte(int32_t stream, int32_t value);
/// Writes the low 16 bits of value.
void WriteStreamShort(int32_t stream, int32_t value);
/// Writes a 32-bit int.
void WriteStreamInt(int32_t stream, int32_t value);
/// Writes a float.
void WriteStreamFloat(int32_t stream, float value);
/// Writes the characters and a NUL byte.
void WriteStreamString(int32_t stream, const EngineString& text);
/// Writes the characters and CR LF.
void WriteStreamLine(int32_t stream, const EngineString& text);
/// Writes count bytes from source + offset.
void WriteStreamBytes(const void* source, int32_t stream, int32_t offset, int32_t count);

/// Writes count bytes of a bank from offset (cut at the bank's end) to the stream.
void WriteBankToStream(int32_t bank, int32_t stream, int32_t offset, int32_t count);
/// Reads up to count bytes into a bank at offset (cut at the bank's end); returns the number read.
int32_t ReadBankFromStream(int32_t bank, int32_t stream, int32_t offset, int32_t count);

// ---- Memory banks ---------------------------------------------------------------------------
// Values at any byte offset, little-endian, without alignment. A value or block access is cut
// to the bank's bytes; a single value that does not lie wholly inside reads 0 and writes nothing.

/// A new bank of size zero bytes; its handle, or 0 (negative size, out of memory).
int32_t AllocateBank(int32_t size);
/// Frees a bank; its handle is reused by a later bank.
void ReleaseBank(int32_t bank);
/// The bank's size in bytes.
int32_t GetBankLength(int32_t bank);
/// Resizes a bank, keeping the first bytes and zeroing any new ones.
void ChangeBankLength(int32_t bank, int32_t newSize);
/// Copies count bytes between banks or within one bank (overlaps allowed), cut to both banks.
void CopyBankBytes(int32_t sourceBank, int32_t sourceOffset, int32_t destinationBank,
                   int32_t destinationOffset, int32_t count);
/// The byte at offset (0 .. 255).
uint8_t ReadBankByte(int32_t bank, int32_t offset);
/// The signed 16-bit value at offset.
int16_t ReadBankShort(int32_t bank, int32_t offset);
/// The 32-bit int at offset.
int32_t ReadBankInt(int32_t bank, int32_t offset);
/// The float at offset.
float ReadBankFloat(int32_t bank, int32_t offset);
/// Stores the low 8 bits of value at offset.
void WriteBankByte(int32_t bank, int32_t offset, int32_t value);
/// Stores the low 16 bits of value at offset.
void WriteBankShort(int32_t bank, int32_t offset, int32_t value);
/// Stores a 32-bit int at offset.
void WriteBankInt(int32_t bank, int32_t offset, int32_t value);
/// Stores a float at offset.
void WriteBankFloat(int32_t bank, int32_t offset, float value);
/// Copies count bytes from memory into the bank at offset.
void WriteBankBlock(int32_t bank, int32_t offset, const void* source, int32_t count);
/// Copies count bytes from the bank at offset into memory.
void ReadBankBlock(int32_t bank, int32_t offset, void* destination, int32_t count);
/// The bank's bytes, valid until the bank is resized or released.
uint8_t* GetBankAddress(int32_t bank);

// ---- Folders and file utilities -------------------------------------------------------------

/// A handle for listing a folder entry by entry (shares the 256 stream entries), or 0.
int32_t OpenDirectory(const EngineString& path);
/// The next entry's name ("." and ".." included), or "" when the listing is over.
EngineString NextDirectoryEntry(int32_t directory);
/// Ends a listing and frees its handle.
void CloseDirectory(int32_t directory);
/// The current folder, whatever its length.
EngineString CurrentDirectory();
/// Makes path the current folder.
bool ChangeDirectory(const EngineString& path);
/// Creates a folder.
bool MakeDirectory(const EngineString& path);
/// Removes an empty folder.
bool DeleteDirectory(const EngineString& path);
/// 0 when path does not exist, 1 for a file, 2 for a folder.
int32_t FileKind(const EngineString& path);
/// The file's length in bytes; 0 when it cannot be opened.
int32_t FileLength(const EngineString& path);
/// Copies a file, replacing any destination file.
bool DuplicateFile(const EngineString& source, const EngineString& destination);
/// Deletes a file.
void EraseFile(const EngineString& path);
/// Replaces this process with the program at path (its path as the only argument); -1 on failure.
int32_t RunProgram(const EngineString& path);

// ---- Named state machines -------------------------------------------------------------------
// States are named by text, copied and compared by characters; "" means "no state".

/// A new machine whose current state is startState; its handle, or 0.
int32_t CreateStateMachine(const EngineString& startState);
/// Adds a state with max(capacity, 1) transition slots unless one of that name exists.
void AddMachineState(int32_t machine, const EngineString& state, int32_t capacity);
/// Fills the state's first empty slot with (event, target); ignored when full or missing.
void AddMachineTransition(int32_t machine, const EngineString& state, int32_t event,
                          const EngineString& target);
/// The current state's name, or "".
EngineString GetMachineState(int32_t machine);
/// Sets the current state's name.
void SetMachineState(int32_t machine, const EngineString& state);
/// Follows the first transition of the current state for event; the new current name, or "".
EngineString StepMachine(int32_t machine, int32_t event);

// ---- Gzip memory blocks ---------------------------------------------------------------------

/// Compresses size bytes into a complete gzip stream (deflate level 9), exactly the bytes zlib's
/// gzopen(..., "wb9") writes for them. The block is malloc'ed and belongs to the caller (free());
/// its length goes to *outSize. Null on failure.
uint8_t* GzipMemoryBlock(const uint8_t* data, uint32_t size, uint32_t* outSize);

/// Decompresses size bytes the way zlib's gzread reads a file holding them: one or more gzip
/// members (anything after the last member that is not another member is ignored), or, when the
/// data does not start with the gzip magic, the bytes unchanged. The block is malloc'ed and
/// belongs to the caller. Null when a member is damaged or truncated.
uint8_t* GunzipMemoryBlock(const uint8_t* data, uint32_t size, uint32_t* outSize);

/// @}
