#pragma once
// Replaces a file in one step: the bytes go to a temporary file in the same
// folder, which is flushed to disk and then renamed over the old file. A crash
// at any moment leaves either the old or the new content, never a mix. The old
// file's permissions are kept.

#include <string>

// Returns 0, or the errno of the step that failed (the old file is untouched).
int WriteFileAtomically(const std::string& path, const std::string& bytes);
