// Playing a file in a filter graph: building the graph for it, positions and
// the renderer's current picture.

#include <gst/gst.h>

#include <cstring>

#include "platform/dshow/FilterGraph.h"
#include "platform/dshow/Playback.h"
#include "platform/dshow/VideoRenderer.h"

namespace dshow {

namespace {

// Bounded wait for a paused pipeline to hold its first picture.
constexpr GstClockTime kPrerollWait = 10 * GST_SECOND;

}  // namespace

// Plays a file in a filter graph and keeps its position. RenderFile adds a source and renderers
// for the streams that DiscoverMediaFile found, and marks the graph seekable. Preroll builds a
// pipeline if there is none, pauses it and waits for a picture; SeekPipeline moves it to
// m_position. m_position is in 100-ns units, so it is multiplied by 100 for GStreamer's
// nanoseconds and divided by 1e7 for seconds. A stopped graph builds a temporary pipeline only to
// show a picture, then destroys it again.
HRESULT FilterGraph::RenderFile(const QString& file) {
    MediaFileInfo info;
    // On failure nothing has been added to the graph yet.
    if (!DiscoverMediaFile(file, info)) {
        return VFW_E_UNSUPPORTED_STREAM;
    }
    auto source = std::make_shared<MediaFileSource>(file, info);
    HRESULT hr = AddFilter(source, QStringLiteral("File Source"));
    if (FAILED(hr)) {
        return hr;
    }
    // Set only after the source is in the graph, so a failed AddFilter leaves the graph
    // unseekable.
    m_seekable = true;
    m_position = 0;
    if (info.hasVideo) {
        auto renderer = std::make_shared<VideoRenderer>();
        AddFilter(renderer, QStringLiteral("Video Renderer"));
        // Each connection's result becomes the result; a failed video connection skips audio but
        // leaves the added filters in the graph.
        hr = ConnectDirect(source->FindPin(QStringLiteral("Video")), renderer->EnumPins().front());
    }
    // Without video, hr still holds the source's AddFilter success.
    if (SUCCEEDED(hr) && info.hasAudio) {
        auto audio = std::make_shared<AudioRenderer>();
        AddFilter(audio, QStringLiteral("Default DirectSound Device"));
        hr = ConnectDirect(source->FindPin(QStringLiteral("Audio")), audio->EnumPins().front());
    }
    return hr;
}

bool FilterGraph::Preroll() {
    // An existing pipeline is not rebuilt or re-paused, only waited on; a failed build or pause
    // destroys the partial pipeline.
    if (m_pipeline == nullptr &&
        (FAILED(BuildPipeline()) ||
         gst_element_set_state(m_pipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)) {
        DestroyPipeline();
        return false;
    }
    // Only SUCCESS counts: an ASYNC result after the 10-second wait, or NO_PREROLL, returns false.
    return gst_element_get_state(m_pipeline.get(), nullptr, nullptr, kPrerollWait) ==
           GST_STATE_CHANGE_SUCCESS;
}

bool FilterGraph::SeekPipeline() {
    if (m_pipeline == nullptr) {
        return false;
    }
    // A pipeline below PAUSED is paused first, since seeking needs data flowing.
    if (GST_STATE(m_pipeline.get()) < GST_STATE_PAUSED &&
        gst_element_set_state(m_pipeline.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        return false;
    }
    // A seek needs a prerolled pipeline, and is itself done once the picture
    // at the new place has arrived.
    return Preroll() &&
           gst_element_seek_simple(
               m_pipeline.get(), GST_FORMAT_TIME,
               static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
               static_cast<gint64>(m_position) * 100) &&
           Preroll();
}

HRESULT FilterGraph::GetDuration(REFERENCE_TIME& duration) {
    duration = 0;
    gint64 nanoseconds = 0;
    // The pipeline's answer wins; 12 s is 12,000,000,000 ns, divided by 100 gives 120,000,000
    // units.
    if (m_pipeline != nullptr &&
        gst_element_query_duration(m_pipeline.get(), GST_FORMAT_TIME, &nanoseconds) &&
        nanoseconds > 0) {
        duration = nanoseconds / 100;
        return S_OK;
    }
    // Otherwise the first file source's discovered duration, so a stopped graph still knows its
    // length.
    for (const FilterRef& filter : m_filters) {
        if (auto* source = dynamic_cast<MediaFileSource*>(filter.get())) {
            duration = source->Info().duration;
            return S_OK;
        }
    }
    return E_NOTIMPL;
}

HRESULT FilterGraph::GetCurrentPosition(REFERENCE_TIME& position) {
    if (!m_seekable) {
        position = 0;
        return E_NOTIMPL;
    }
    gint64 nanoseconds = 0;
    // Only a paused or running pipeline is asked; the answer is stored so a stopped graph restarts
    // there, otherwise the stored place is returned.
    if (m_pipeline != nullptr && GST_STATE(m_pipeline.get()) >= GST_STATE_PAUSED &&
        gst_element_query_position(m_pipeline.get(), GST_FORMAT_TIME, &nanoseconds)) {
        m_position = nanoseconds / 100;
    }
    position = m_position;
    return S_OK;
}

HRESULT FilterGraph::SetPositions(const REFERENCE_TIME* current) {
    if (!m_seekable) {
        return E_NOTIMPL;
    }
    // A null position changes nothing and succeeds.
    if (current == nullptr) {
        return S_OK;
    }
    REFERENCE_TIME duration = 0;
    GetDuration(duration);
    // An unknown duration of 0 clamps every request to 0; with 100,000,000 units, 150,000,000
    // becomes 100,000,000 and negatives become 0.
    m_position = std::clamp<REFERENCE_TIME>(*current, 0, std::max<REFERENCE_TIME>(duration, 0));
    if (m_pipeline != nullptr) {
        return SeekPipeline() ? S_OK : E_FAIL;
    }
    // A stopped graph shows the picture at the new place and stays stopped.
    const bool shown = Preroll() && SeekPipeline();
    DestroyPipeline();
    return shown ? S_OK : E_FAIL;
}

HRESULT FilterGraph::get_Duration(double& seconds) {
    REFERENCE_TIME duration = 0;
    const HRESULT hr = GetDuration(duration);
    // 1e7 units per second: 120,000,000 gives 12.0; a failed query gives 0 seconds with its error.
    seconds = duration / 1e7;
    return hr;
}

HRESULT FilterGraph::get_CurrentPosition(double& seconds) {
    REFERENCE_TIME position = 0;
    const HRESULT hr = GetCurrentPosition(position);
    seconds = position / 1e7;
    return hr;
}

HRESULT FilterGraph::put_CurrentPosition(double seconds) {
    // Adding 0.5 rounds to the nearest unit: 1.23456789 s gives 12,345,679.
    const REFERENCE_TIME position = static_cast<REFERENCE_TIME>(seconds * 1e7 + 0.5);
    return SetPositions(&position);
}

HRESULT FilterGraph::GetCurrentImage(LONG* size, unsigned char* image) {
    if (size == nullptr) {
        return E_POINTER;
    }
    VideoRenderer* renderer = Renderer();
    if (renderer == nullptr) {
        return E_NOINTERFACE;
    }
    QImage picture = renderer->CurrentImage();
    // Only a stopped file graph prerolls a temporary pipeline; Preroll's result is ignored and the
    // picture check below decides.
    if (picture.isNull() && m_pipeline == nullptr && m_seekable) {
        // Nothing shown yet: a stopped file shows its picture at the position.
        Preroll();
        DestroyPipeline();
        picture = renderer->CurrentImage();
    }
    if (picture.isNull()) {
        return E_FAIL;
    }
    picture = picture.convertToFormat(QImage::Format_RGB32);
    BITMAPINFOHEADER header;
    header.biWidth = picture.width();
    header.biHeight = picture.height();  // rows bottom-up
    header.biBitCount = 32;
    const int stride = static_cast<int>(DibStride(header.biWidth, header.biBitCount));
    header.biSizeImage = static_cast<std::uint32_t>(stride * picture.height());
    const LONG needed = static_cast<LONG>(dib::kInfoHeaderSize + header.biSizeImage);
    // A null buffer is a size query: the bytes needed are returned and nothing is written.
    if (image == nullptr) {
        *size = needed;
        return S_OK;
    }
    if (*size < needed) {
        return E_OUTOFMEMORY;
    }
    dib::PutInfoHeader(header, image);
    for (int row = 0; row < picture.height(); ++row) {
        std::memcpy(image + dib::kInfoHeaderSize + static_cast<size_t>(row) * stride,
                    picture.constScanLine(picture.height() - 1 - row), stride);
    }
    *size = needed;
    return S_OK;
}

}  // namespace dshow
