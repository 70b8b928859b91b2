/*
 * Runs photo and video uploads on a worker thread, one POST per file through the window's shared
 * HTTP client. Upload walks the job's files and UploadFile drives each POST in steps, posting
 * progress as it goes. Exceptions carry a stop or a client failure back to Upload, which aborts
 * the post and decides what to report. Progress reaches the window packed into one message, and
 * ReadUploadProgress unpacks it there.
 */
#include "lumetta/share/UploadWorker.h"

#include <exception>
#include <memory>
#include <system_error>

#include "lumetta/share/ShareMessages.h"

namespace {

struct StopRequested {};

// Sends one file; the HTTP status of the answer, whose head and body are
// read and dropped.
Kesto::DWORD UploadFile(const UploadJob& job, const QString& file, int pos, int n,
                        UploadProgress& last) {
    Kesto::CHttpClient& client = *job.client;
    // Every file of the job uses the same client, so each file starts from cleared parameters.
    client.ClearParam();
    client.AddParam(QStringLiteral("Test"), file);
    client.SetUseUtf8();
    if (*job.stop) {
        throw StopRequested{};
    }
    client.StartUpload(job.url, Kesto::HTTPCLIENT_DEF_REQUEST_FLAGS);
    std::unique_ptr<Kesto::CHttpResponse> response;
    Kesto::CHttpPostStat statistics;
    // ContinuePost returns no response until the whole body is sent, so the stop flag is checked
    // and progress is posted before each step.
    while (!response) {
        if (*job.stop) {
            throw StopRequested{};
        }
        client.QueryPostStat(statistics);
        UpdateUploadProgress(job.window, statistics, pos, n, last);
        response = client.ContinuePost(kUploadStep);
    }
    const Kesto::DWORD status = response->GetStatus();
    Kesto::BYTE buffer[kUploadStep];
    while (response->ReadContent(buffer, kUploadStep - 1) > 0) {
    }
    return status;
}

// Sends every file of the job in turn and posts `done` with the outcome.
void Upload(const UploadJob& job, ui::UINT done, bool positions) {
    const int n = static_cast<int>(job.files.size());
    // Starts pos and n at -2 so the first progress call always posts, even for a video, whose pos
    // and n are -1.
    UploadProgress last{-1, -2, -2};
    try {
        for (int pos = 0; pos < n; ++pos) {
            const Kesto::DWORD status =
                UploadFile(job, job.files[pos], positions ? pos : -1, positions ? n : -1, last);
            // Any status outside 200..299 ends the job at that file and goes out in wParam; the
            // files after it are not sent.
            if (status < 200 || status > 299) {
                ui::PostMessage(job.window, done, status, UPLOAD_FAILED);
                return;
            }
        }
    } catch (const StopRequested&) {
        job.client->AbortPost();
        return;
    } catch (const std::exception&) {  // the client's own, or no memory
        job.client->AbortPost();
        // A stop that cut the transfer short is still a stop.
        if (!*job.stop) {
            ui::PostMessage(job.window, done, 0, UPLOAD_FAILED);
        }
        return;
    }
    ui::PostMessage(job.window, done, 0, UPLOAD_DONE);
}

std::thread Start(void (*body)(UploadJob), UploadJob job) {
    try {
        return std::thread(body, std::move(job));
    } catch (const std::system_error&) {
        // std::thread throws std::system_error when no thread can be started; the
        // default-constructed thread returned then is not joinable.
        return {};
    }
}

}  // namespace

void PhotoUploadThread(UploadJob job) {
    Upload(job, UWM_PHOTOS_UPLOADED, true);
}

void VideoUploadThread(UploadJob job) {
    // Keeps only the first file; an empty list stays empty.
    job.files = job.files.mid(0, 1);
    Upload(job, UWM_VIDEO_UPLOADED, false);
}

std::thread StartPhotoUploadThread(UploadJob job) {
    return Start(PhotoUploadThread, std::move(job));
}

std::thread StartVideoUploadThread(UploadJob job) {
    return Start(VideoUploadThread, std::move(job));
}

int UploadPercent(const Kesto::CHttpPostStat& statistics) {
    if (!statistics.IsActive()) {
        return 0;
    }
    const unsigned long long total = statistics.CurrParamTotalByte();
    const unsigned long long posted = statistics.CurrParamPostedByte();
    // The product posted times 100 is formed in 64 bits before dividing, so 10240 of 20480 bytes
    // gives 50 even for very large files.
    return total == 0 || posted == 0 ? 0 : static_cast<int>(posted * 100 / total);
}

void UpdateUploadProgress(QObject* window, const Kesto::CHttpPostStat& statistics, int pos, int n,
                          UploadProgress& last) {
    const UploadProgress now{UploadPercent(statistics), pos, n};
    if (now.percent == last.percent && now.pos == last.pos && now.n == last.n) {
        return;
    }
    last = now;
    // Positions travel one up, so that a video's -1 is 0.
    ui::PostMessage(window, UWM_UPLOAD_PROGRESS, static_cast<ui::WPARAM>(now.percent),
                    static_cast<ui::LPARAM>(pos + 1) << 16 | static_cast<ui::LPARAM>(n + 1));
}

UploadProgress ReadUploadProgress(ui::WPARAM wParam, ui::LPARAM lParam) {
    return {static_cast<int>(wParam), static_cast<int>((lParam >> 16) & 0xFFFF) - 1,
            static_cast<int>(lParam & 0xFFFF) - 1};
}

QString UploadSubStatus(const UploadProgress& progress, bool burst) {
    // Progress {42, 2, 5} reads "[42 %]   (3/5)" for a burst.
    if (burst) {
        return QStringLiteral("[%1 %]   (%2/%3)")
            .arg(progress.percent)
            .arg(progress.pos + 1)
            .arg(progress.n);
    }
    return QStringLiteral("[%1 %]").arg(progress.percent);
}
