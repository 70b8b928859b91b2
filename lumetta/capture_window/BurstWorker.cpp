/*
 * Takes a burst of photos on its own thread and hands the results to the window through a shared,
 * locked store. StartBurstWorker checks the job and starts BurstWorker. For each picture,
 * BurstWorker records a progress text, plays the shutter sound, saves a frame through the engine
 * and records the path. It posts a message after each record, carrying the new entry's index, so
 * the window reads the entry from BurstResults. The flag burstRunning is set for the whole run and
 * is cleared just before the final UWM_BURST_DONE.
 */
#include "lumetta/capture_window/BurstWorker.h"

#include <chrono>
#include <system_error>

#include "lumetta/capture/VideoCapture.h"
#include "lumetta/capture_window/CaptureFiles.h"
#include "platform/dshow/Sound.h"

int BurstResults::AddProgress(const QString& text) {
    std::lock_guard lock(m_lock);
    m_progress.append(text);
    // The index is taken while the lock is still held, so two threads adding at once each get
    // their own entry's position.
    return static_cast<int>(m_progress.size() - 1);
}

int BurstResults::AddPicture(const QString& path) {
    std::lock_guard lock(m_lock);
    m_pictures.append(path);
    return static_cast<int>(m_pictures.size() - 1);
}

QString BurstResults::Progress(int index) const {
    std::lock_guard lock(m_lock);
    return m_progress.value(index);
}

QString BurstResults::Picture(int index) const {
    std::lock_guard lock(m_lock);
    return m_pictures.value(index);
}

QStringList BurstResults::Pictures() const {
    std::lock_guard lock(m_lock);
    return m_pictures;
}

QString BurstProgressText(const QString& burstText, int n, int count) {
    return QStringLiteral("%1 ...  [ %2/%3 ]").arg(burstText).arg(n).arg(count);
}

void BurstWorker(BurstJob job) {
    // A count of 0 or less still takes one picture, and a negative delay does not wait.
    const int count = job.count < 1 ? 1 : job.count;
    const int delayMs = job.delayMs < 0 ? 0 : job.delayMs;
    if (!job.wait) {
        job.wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    }
    if (!job.playShutter) {
        job.playShutter = [](const QString& path) { dshow::PlaySound(path, true); };
    }

    job.burstRunning->store(true);
    QStringList videoDevices;
    job.engine->GetVideoCaptureDevices(videoDevices);

    bool completed = true;
    QString name = job.firstName;
    // The loop ends when the count is reached, a save fails, the device list is empty, or
    // burstRunning is cleared during a wait. For example, a count of 3 takes pictures 1, 2 and 3
    // with two waits between them.
    for (int n = 1;; ++n) {
        // A camera gone since the countdown ends the burst with what it has.
        if (videoDevices.isEmpty()) {
            break;
        }
        ui::PostMessage(job.window, UWM_BURST_PROGRESS, 0,
                        job.results->AddProgress(BurstProgressText(job.burstText, n, count)));
        // The sound ends before the frame is taken, so the picture is the
        // moment after the click.
        job.playShutter(job.shutterSound);
        // A null previewOn counts as on. While it is clear, the step still counts toward the total
        // and posts progress, but it saves and posts no picture.
        if (job.previewOn == nullptr || job.previewOn->load()) {
            if (!job.engine->SaveFrameAsJpeg(name)) {
                completed = false;
                break;
            }
            ui::PostMessage(job.window, UWM_BURST_PICTURE, 0, job.results->AddPicture(name));
        }
        if (n >= count) {
            break;
        }
        // The next name carries the number up by one, so count pictures use count consecutive
        // numbers from firstName.
        name = NextCaptureFileName(name);
        job.wait(delayMs);
        if (!job.burstRunning->load()) {
            break;
        }
    }
    // The flag is cleared before DONE is posted, so the window handling DONE already sees the
    // burst as over.
    job.burstRunning->store(false);
    ui::PostMessage(job.window, UWM_BURST_DONE, 0, completed ? 1 : 0);
}

bool StartBurstWorker(BurstJob job, std::thread& thread) {
    if (job.window == nullptr || job.engine == nullptr || job.results == nullptr ||
        job.burstRunning == nullptr) {
        return false;
    }
    try {
        // The job is moved into the thread. A failed thread start is caught here, before
        // burstRunning has been touched.
        thread = std::thread(BurstWorker, std::move(job));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}
