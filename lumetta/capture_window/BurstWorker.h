#pragma once
// The burst: a series of photos taken on a thread of its own, a shutter sound
// played to its end before each, a fixed wait between them.
//
// Threads: the window takes everything the burst needs into a BurstJob on its
// own thread before starting it, so the burst thread never touches the
// window, its controls or the stores. The thread reaches the window only by
// posted messages; texts and paths travel in a BurstResults that the window
// and the thread share (it has a lock of its own), the messages say which
// entry is new. The engine is used only for SaveFrameAsJpeg and
// GetVideoCaptureDevices, which may run beside the window's thread.

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ui/Messages.h"

class VideoCapture;

// What the burst thread hands to the window.
class BurstResults {
public:
    // Both return the index of the new entry.
    int AddProgress(const QString& text);
    int AddPicture(const QString& path);

    // An empty text for an index that was never added.
    QString Progress(int index) const;
    QString Picture(int index) const;
    // Every picture saved so far, in order.
    QStringList Pictures() const;

private:
    mutable std::mutex m_lock;
    QStringList m_progress;
    QStringList m_pictures;
};

// Everything the burst thread needs, taken on the window's thread before it
// starts.
struct BurstJob {
    QObject* window = nullptr;                  // receives the posted messages below
    VideoCapture* engine = nullptr;             // SaveFrameAsJpeg, GetVideoCaptureDevices
    int count = 1;                              // pictures to take; below 1 counts as 1
    int delayMs = 0;                            // wait between two pictures; below 0 counts as 0
    QString firstName;                          // first picture path (its folder exists)
    QString burstText;                          // the "Burst" text of the progress line
    QString shutterSound;                       // path of camera-click-1.wav
    std::atomic<bool>* burstRunning = nullptr;  // clearing it ends the burst after this picture
    std::atomic<bool>* previewOn = nullptr;     // no picture is saved while it is clear
    std::shared_ptr<BurstResults> results;      // the window keeps a reference to read it
    std::function<void(int ms)> wait;           // default: sleep
    std::function<void(const QString&)> playShutter;  // default: dshow::PlaySound(path, true)
};

// Posted to job.window, numbered from WM_USER as the window's own messages.
// Progress: lParam is the index of the text in job.results->Progress.
constexpr ui::UINT UWM_BURST_PROGRESS = ui::WM_USER + 6;
// A picture was saved: lParam is its index in job.results->Picture.
constexpr ui::UINT UWM_BURST_PICTURE = ui::WM_USER + 7;
// The burst ended: wParam 0, lParam 1 when it completed (the review opens on
// job.results->Pictures()), 0 when a save failed and it was abandoned.
constexpr ui::UINT UWM_BURST_DONE = ui::WM_USER + 5;

// "<burstText> ...  [ n/c ]"
QString BurstProgressText(const QString& burstText, int n, int count);

// The thread's body: sets *burstRunning, takes the pictures, clears it and
// posts UWM_BURST_DONE last.
void BurstWorker(BurstJob job);
// Starts BurstWorker on a new thread. A job without window, engine, results or
// burstRunning, or a thread that cannot be started, gives false, with nothing
// posted and *burstRunning left as it was.
bool StartBurstWorker(BurstJob job, std::thread& thread);
