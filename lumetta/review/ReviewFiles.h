#pragma once
// File steps of saving and discarding a capture. Copies are written beside
// their target under a temporary name and only then given the target's name,
// so a target is either the complete copy or what it was before.
//
// Errors come back as the system error codes the review window keeps: 80 when
// the target exists, 2 when the source is missing, 3 when the target's folder
// is, otherwise the errno value.

#include <QString>

namespace review {

// Copies `source` to `target` unless `target` exists; 0 on success.
int CopyFileNoOverwrite(const QString& source, const QString& target);
// Copies `source` onto `target`, replacing it in one step; 0 on success.
int CopyFileReplacing(const QString& source, const QString& target);
// Deletes a file; true when it is gone (also when it was not there).
bool DeleteCaptureFile(const QString& path);
// True when two paths name the same file, letters compared without regard to case.
bool SamePath(const QString& a, const QString& b);

// The copy of the burst picture selected `position`-th (0-based) for a chosen
// path: "/f/party.jpg" gives "/f/party0.jpg", "/f/party1.jpg", ...
QString BurstTargetName(const QString& chosen, int position);

// The system's words for a code above.
QString SaveErrorText(int code);

}  // namespace review
