#pragma once
// Replaces a file in one step: the bytes go to a temporary file in the same
// folder, which is flushed to disk and then renamed over the old file. A crash
// at any moment leaves either the old or the new content, never a mix. The old
// file's permissions are kept.

#include <string>

// Returns 0, or the errno of the step that failed (the old file is untouched).
int WriteFileAtomically(const std::string& path, const std::string& bytes);

// A save killed between creating its temporary file and renaming it leaves
// that file behind, named path + "." + six letters or digits. Removes those
// siblings of path that are plain files of ours not written to for
// minimumAgeSeconds, so a save running at this moment keeps its file.
// Returns how many were removed.
int RemoveStaleTemporaries(const std::string& path, int minimumAgeSeconds = 60);
