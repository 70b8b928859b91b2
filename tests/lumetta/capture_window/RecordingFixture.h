#pragma once
// Recordings from the capture window with a virtual camera (and microphone):
// how long the running graph has recorded, the record button clicked, and
// what GStreamer reads back from the finished file.

#include <gst/gst.h>

#include "WindowFixture.h"
#include "lumetta/skin/PictureEx.h"
#include "platform/dshow/MediaCheck.h"
#include "support/Timing.h"

namespace capture_window_test {

using testing_support::Discover;
using testing_support::MediaSummary;

// How far a file's length may stray from the time it was recorded for.
constexpr double kLengthTolerance = 0.1 * testing_support::kTimingLeeway;

class RecordingTest : public WindowTest {
protected:
    QString VideoFolder() const { return m_home + QStringLiteral("/Videos/OrlaWebcamVideos"); }

    // A camera (and a microphone) present, the shipped settings with these
    // changes, the window open and its preview running.
    void OpenWithCamera(const std::vector<std::tuple<QString, QString, QString>>& changes = {},
                        bool microphone = true) {
        dshow::AddVirtualDevice(
            testing_support::Camera("Desk Cam", "usb#vid_1234&pid_0001#1", {{320, 240}}));
        if (microphone) {
            dshow::AddVirtualDevice(testing_support::Microphone("Desk Mic", "virtual#mic"));
        }
        InstallData(changes);
        Open();
        ASSERT_TRUE(m_window->IsPreviewOn());
    }

    void SetSetting(const QString& section, const QString& name, const QString& value) {
        m_window->SettingsStore().SetValue(section, name, value);
        m_window->SettingsStore().Reload();
    }

    // Seconds the running recording graph has written so far.
    double RecordedSeconds() const {
        const auto& graph = m_window->Engine().Graph();
        GstElement* pipeline = graph ? graph->Pipeline() : nullptr;
        gint64 position = 0;
        if (pipeline == nullptr ||
            !gst_element_query_position(pipeline, GST_FORMAT_TIME, &position)) {
            return 0;
        }
        return position / 1e9;
    }

    // Lets the running recording reach this length; the length it had.
    double RecordFor(double seconds) {
        EXPECT_TRUE(testing_support::WaitFor([&] { return RecordedSeconds() >= seconds; }));
        return RecordedSeconds();
    }

    QString RecordButtonText() const { return m_window->RecordButton()->text(); }

    // The state of a window that does not record: the button offers to
    // record, no timer of the recording runs, no indicator or running time.
    void ExpectNotRecording() {
        EXPECT_FALSE(m_window->IsRecording());
        EXPECT_EQ(RecordButtonText(), QStringLiteral("Record"));
        EXPECT_EQ(m_window->RecordButton()->IconFile(),
                  QStringLiteral("Images/Icon_RecordVideo.png"));
        EXPECT_FALSE(m_window->HasTimer(CLumettaDlg::kRecordTimer));
        EXPECT_FALSE(m_window->HasTimer(CLumettaDlg::kDurationTimer));
        EXPECT_FALSE(m_window->Indicator()->isVisible());
        EXPECT_FALSE(m_window->StatusLine()->isVisible());
        EXPECT_EQ(m_window->StatusLine()->GetWindowText(), QString());
    }

    // The file holds a picture (and sound) for about the time recorded.
    static void ExpectPlayable(const QString& file, double seconds, bool sound) {
        SCOPED_TRACE(file.toStdString());
        const MediaSummary media = Discover(file);
        ASSERT_TRUE(media.readable);
        EXPECT_FALSE(media.video.isEmpty());
        EXPECT_GT(media.videoFrames, 0);
        EXPECT_EQ(!media.audio.isEmpty(), sound) << media.audio.toStdString();
        EXPECT_NEAR(media.seconds, seconds, seconds * kLengthTolerance);
    }

    // "function@message" records of one function of the window.
    QStringList LogOf(const QString& function) const {
        QStringList records;
        for (const QString& record : WindowLog()) {
            if (record.startsWith(function + QLatin1Char('@'))) {
                records << record.mid(function.size() + 1);
            }
        }
        return records;
    }
};

}  // namespace capture_window_test
