#pragma once
// The upload workers: each file goes as one multipart/form-data POST with a
// single file part "Test", streamed in steps of 10240 bytes so that progress
// reaches the window and a stop is honoured between steps.
//
// An upload counts as shared only when every request was answered with a
// 2xx status; a refusal or a lost connection ends the worker with
// UPLOAD_FAILED, never as shared. A stop ends it silently.
//
// Threads: the worker runs alone on its thread; it reads the job (its own
// copy) and the stop flag, uses the client, and reaches the window only by
// posting. The window joins the worker after the completion message, and,
// after setting the stop flag, before it is destroyed: the client and the
// flag belong to the window.

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>

#include "lumetta/net/HttpClient.h"
#include "platform/ui/Messages.h"

struct UploadJob {
    Kesto::CHttpClient* client = nullptr;  // the window's m_client
    QString url;                           // m_uploadUrl
    QStringList files;                     // photo: the one file; burst: the selection
    std::atomic<bool>* stop = nullptr;     // m_bStopUpload
    QObject* window = nullptr;             // receives the progress and the end
};

// The bytes asked for in each step.
constexpr Kesto::DWORD kUploadStep = 10240;

// Posts UWM_PHOTOS_UPLOADED at the end.
void PhotoUploadThread(UploadJob job);
// The one file of the job, posting UWM_VIDEO_UPLOADED at the end.
void VideoUploadThread(UploadJob job);
// Start the workers; not joinable when the thread could not be started.
std::thread StartPhotoUploadThread(UploadJob job);
std::thread StartVideoUploadThread(UploadJob job);

// Progress of the current file: its data bytes sent in percent (0 while
// either count is 0), at position pos of n files (-1, -1 for a video).
struct UploadProgress {
    int percent = 0;
    int pos = -1;
    int n = -1;
};
int UploadPercent(const Kesto::CHttpPostStat& statistics);
// Posts UWM_UPLOAD_PROGRESS when the percentage or the file changed since
// the last call of this worker (last keeps that).
void UpdateUploadProgress(QObject* window, const Kesto::CHttpPostStat& statistics, int pos, int n,
                          UploadProgress& last);
UploadProgress ReadUploadProgress(ui::WPARAM wParam, ui::LPARAM lParam);
// "[p %]", or for a burst "[p %]   (pos+1/n)".
QString UploadSubStatus(const UploadProgress& progress, bool burst);
