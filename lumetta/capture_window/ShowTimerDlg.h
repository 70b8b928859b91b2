#pragma once
// The countdown before a photo or a burst: 3, 2, 1, one second each, drawn
// from new3.png, new2.png and new1.png in the images folder and shaped to the
// non-white part of each picture. A frameless tool window centred on its
// parent, run with RunModal.

#include <QImage>
#include <QString>

#include "platform/ui/Window.h"

class CShowTimerDlg : public ui::Window {
public:
    // imagesFolder holds new3.png, new2.png and new1.png; a missing picture
    // shows as an empty (white, so shapeless) second and the count goes on.
    CShowTimerDlg(const QString& imagesFolder, QWidget* parent);

    // Ends itself with IDOK after three ticks of timer 111. The capture window
    // ends it early with EndDialog(IDCANCEL) when the camera goes away.
    static constexpr int kTickMs = 1000;
    static constexpr ui::UINT kTimerId = 111;
    static constexpr int kWidthDlu = 101, kHeightDlu = 94;

    // Tests shorten the tick; set before RunModal.
    void SetTickInterval(int milliseconds) { m_tickMs = milliseconds; }
    // The picture shown now (0: "3", 1: "2", 2: "1"; 3 once it has ended).
    int CurrentPicture() const { return m_picture; }
    // What a tick of the timer does; tests tick it by hand.
    void Tick() { OnTimer(kTimerId); }

    // The window shape of a bitmap: every run of pixels, row by row, that is
    // not opaque white.
    static QRegion ShapeOf(const QImage& bitmap);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void OnTimer(ui::UINT id) override;

private:
    void DrawPicture(int index);

    QString m_imagesFolder;
    QImage m_bitmap;  // the current picture stretched over the client area
    int m_picture = 0;
    int m_tickMs = kTickMs;
    bool m_bStarted = false;
};
