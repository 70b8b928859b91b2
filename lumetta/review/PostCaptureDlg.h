#pragma once
// The window that follows every capture: the photo, the burst's thumbnails or
// the recording, with Save, Discard and Return.

#include <QImage>
#include <QStringList>

#include "platform/ui/Window.h"

class CXmlStore;
class VideoCapture;

class CPostCaptureDlg : public ui::Window {
public:
    // `files` is the capture window's list of produced files; discarding burst
    // pictures removes their entries from it.
    CPostCaptureDlg(int mode, QStringList& files, CXmlStore& strings, CXmlStore& settings,
                    const QImage& background, QWidget* parent);

    // The capture window's preview area in units of 25 pixels, set before RunModal.
    int m_widthUnit = 0, m_heightUnit = 0;
    // Plays the recording; video mode only.
    VideoCapture* m_pEngine = nullptr;

private:
    int m_mode;
    QStringList& m_files;
    CXmlStore& m_strings;
    CXmlStore& m_settings;
};
