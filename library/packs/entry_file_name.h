// The file name a pack entry gets when it has to be written to the temporary folder for a loader
// that only takes paths. Entry names are outside input ("2.10" names are folder paths and may hold
// ".."), so only a reduced form of their last part ever reaches a path. Platform-free.
#pragma once

#include <cstdint>
#include <string>

// The longest reduced name; it keeps the end of a longer name, where the extension is.
constexpr size_t kMaxEntryFileNameLength = 64;

// prefix followed by the entry name's last part (after the last \ or /), cut to its last
// kMaxEntryFileNameLength bytes, with '_' for each byte other than ASCII letters, digits, '-', '_'
// and '.', and for each dot that follows a dot. The result holds no folder separator, drive colon
// or "..", whatever the entry name is (null reads as empty), provided the prefix is a plain name of
// the same kind.
std::string EntryFileName(const std::string& prefix, const char* entryName);
