#pragma once
// Termination signals (SIGTERM, SIGINT) finish every running recording before
// the process ends, so that a killed program still leaves playable files.

namespace dshow {

// Installs the handlers once; later calls do nothing. On a signal, a watcher
// thread sends end-of-stream to every recording graph, waits for their files
// (at most ten seconds), then ends the process by the same signal.
bool InstallRecordingSignalHandlers();

}  // namespace dshow
