// The playback graph of the capture engine, which plays a recording inside a
// window of the review, and the picture it shows saved for the review.

#include <QSaveFile>
#include <QWidget>
#include <cstdio>
#include <vector>

#include "lumetta/capture/BitmapFile.h"
#include "lumetta/capture/VideoCapture.h"
#include "lumetta/store/UserFiles.h"

using namespace dshow;

void VideoCapture::OpenPlayback(const QString& file, QWidget* window) {
    // No step is checked: a file that cannot be rendered leaves a graph
    // without renderers, on which the later calls fail quietly.
    CreateFilterGraph(m_pPlayGraph);
    if (!m_pPlayGraph) {
        return;
    }
    QueryInterface(m_pPlayGraph, m_pPlayMC);
    QueryInterface(m_pPlayGraph, m_pPlayVW);
    m_pPlayGraph->RenderFile(file);
    QueryInterface(m_pPlayGraph, m_pPlaySeeking);
    QueryInterface(m_pPlayGraph, m_pPlayPosition);
    m_pPlayVW->put_Owner(window);
    m_pPlayVW->put_WindowStyle(WS_CHILD | WS_CLIPCHILDREN);
    if (window != nullptr) {
        const QRect client = window->rect();
        m_pPlayVW->SetWindowPosition(0, 0, client.width(), client.height());
    }
    m_pPlayVW->put_Visible(OATRUE);
    SaveCurrentImage();
}

void VideoCapture::RewindPlayback() {
    if (!m_pPlayMC || !m_pPlayPosition) {
        return;
    }
    m_pPlayMC->Stop();
    m_pPlayPosition->put_CurrentPosition(0.0);
}

void VideoCapture::ClosePlayback() {
    if (m_pPlayMC) {
        m_pPlayMC->Stop();
    }
    if (m_pPlayVW) {
        m_pPlayVW->put_Visible(OAFALSE);
        m_pPlayVW->put_Owner(nullptr);
    }
    m_pPlayMC.reset();
    m_pPlayVW.reset();
    m_pPlaySeeking.reset();
    m_pPlayPosition.reset();
    m_pPlayGraph.reset();
}

void VideoCapture::SaveCurrentImage() {
    std::shared_ptr<IBasicVideo> video;
    if (FAILED(QueryInterface(m_pPlayGraph, video))) {
        return;
    }
    LONG size = 0;
    if (FAILED(video->GetCurrentImage(&size, nullptr))) {
        std::fputs("GetCurrentImage failed\n", stdout);
        return;
    }
    if (size <= 0) {
        std::fputs("failed to get data size\n", stdout);
        return;
    }
    std::vector<unsigned char> dib(static_cast<size_t>(size));
    if (FAILED(video->GetCurrentImage(&size, dib.data()))) {
        return;
    }
    const QByteArray bytes = BitmapFileBytes(dib.data(), dib.size());
    // Replaced in one step: a reader never sees half a picture.
    QSaveFile file(lumetta::CurrentUserFiles().resultPicture);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        return;
    }
    file.write(bytes);
    file.commit();
}
