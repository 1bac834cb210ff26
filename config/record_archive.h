#pragma once
// Sizes the file reader needs to judge a record count before it reads the records: a count that
// the remaining bytes cannot hold is a damaged file, refused before anything is allocated.
#include <cstddef>

enum class StoredRecord { kPlayer, kDsplyPosition, kInput, kOutput, kOutputShort };

// The fewest bytes a readable record of that kind can take in the file.
std::size_t MinStoredRecordSize(StoredRecord record);
