#pragma once
// Short sounds played by name, as PlaySound does on Windows (the shutter sound
// of a photo), and the sound output that these and the playback graphs share.
// Safe from any thread; nothing here needs an event loop.

#include <QString>

typedef struct _GstElement GstElement;

namespace dshow {

// A new (floating) element that plays sound on the machine's output: the
// first of pulsesink and alsasink that opens here, found once per process.
// Without one, or with LUMETTA_SOUND_OUTPUT=none in the environment, a silent
// sink that still takes the sound's own time on the clock, so that whatever
// waits for a sound waits as long on every machine. Null only without
// GStreamer's core elements.
GstElement* MakeSoundOutput();

// Plays a sound file (WAV, or anything else GStreamer decodes).
// Synchronous: returns once the sound has ended; true when it played to its
// end. Asynchronous: returns at once, true when the file is there; the sound
// plays to its end on a thread of its own. A missing or unreadable file fails
// silently with false (no message), a missing one without any delay.
bool PlaySound(const QString& file, bool synchronous);

}  // namespace dshow
