#pragma once
// A review window over real files: the shipped stores copied into a
// temporary folder (which is also the current folder, where the engine's
// paused picture lands), captured pictures written there, and every dialog
// answered through the dialog seam and recorded.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <deque>
#include <memory>

#include "lumetta/capture_window/CaptureModes.h"
#include "lumetta/review/PostCaptureDlg.h"
#include "lumetta/store/XmlStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "support/qt/Files.h"
#include "support/qt/Wait.h"

namespace review_test {

// The capture window's preview area of 320 x 240 pixels in units of 25.
constexpr int kWidthUnit = 12;
constexpr int kHeightUnit = 9;

// Colours equal but for what JPEG and scaling do to them.
inline bool SameColour(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b)) <
           24;
}

class ReviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        // The skin's pictures are found relative to the program's folder.
        QFile::link(QStringLiteral(LUMETTA_DATA_DIR "/Images"), m_dir.filePath("Images"));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("captures")));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("saved")));
        ASSERT_TRUE(LoadStore(m_strings, QStringLiteral("LumettaStrings.xml")));
        ASSERT_TRUE(LoadStore(m_settings, QStringLiteral("LumettaSettings.xml")));
        ui::SetDialogResponder([this](const ui::DialogRequest& request) {
            m_asked.push_back(request);
            if (request.kind == QStringLiteral("save")) {
                return QVariant(m_saveAnswer);
            }
            if (!m_answers.empty()) {
                const int answer = m_answers.front();
                m_answers.pop_front();
                return QVariant(answer);
            }
            return QVariant(request.type & ui::MB_YESNO ? ui::IDNO : ui::IDOK);
        });
    }

    void TearDown() override {
        m_window.reset();
        ui::SetDialogResponder({});
        QDir::setCurrent(m_previousFolder);
    }

    bool LoadStore(CXmlStore& store, const QString& name) {
        const QString copy = m_dir.filePath(name);
        return QFile::copy(QStringLiteral(LUMETTA_DATA_DIR "/") + name, copy) &&
               QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner) &&
               store.Load(copy) && (store.BuildCache(), true);
    }

    QString Path(const QString& relative) const { return m_dir.filePath(relative); }

    // A captured picture of one colour, as the capture window leaves it.
    QString Capture(const QString& name, QColor colour, QSize size = QSize(160, 120)) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = Path(QStringLiteral("captures/") + name);
        EXPECT_TRUE(picture.save(path, "JPG", 100));
        return path;
    }

    QStringList Burst(int count) {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            files << Capture(QStringLiteral("OrlaWebcamPicture_%1.jpg").arg(i, 4, 10, QChar('0')),
                             QColor::fromHsv(i * 360 / count % 360, 255, 220));
        }
        return files;
    }

    // Opens the window as the capture window does, without entering its
    // modal loop, so the test drives it from here.
    CPostCaptureDlg& Open(int mode, VideoCapture* engine = nullptr) {
        m_window = std::make_unique<CPostCaptureDlg>(mode, m_files, m_strings, m_settings, QImage(),
                                                     nullptr);
        m_window->m_widthUnit = kWidthUnit;
        m_window->m_heightUnit = kHeightUnit;
        m_window->m_pEngine = engine;
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return *m_window;
    }

    QWidget* Control(int id) const { return ui::GetDlgItem(m_window.get(), id); }

    // A click as the user makes it: only on a control that can be seen and used.
    void Click(int id) {
        auto* button = qobject_cast<QAbstractButton*>(Control(id));
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isVisible()) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void ClickThumbnail(int index) {
        ASSERT_LT(index, static_cast<int>(m_window->ThumbRects().size()));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {},
                          m_window->ThumbRects()[static_cast<size_t>(index)].center());
    }

    bool Ended() const { return m_window->ModalResult() == ui::IDOK; }

    // The texts of the message boxes asked so far.
    QStringList Messages() const {
        QStringList texts;
        for (const ui::DialogRequest& request : m_asked) {
            if (request.kind == QStringLiteral("message")) {
                texts << request.text;
            }
        }
        return texts;
    }

    QString Text(const char* key) const {
        return m_strings.GetValue(QStringLiteral("VideoCapture\\Strings\\WebCam_Strings"),
                                  QString::fromLatin1(key));
    }

    static QByteArray Bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_previousFolder;
    CXmlStore m_strings;
    CXmlStore m_settings;
    QStringList m_files;
    std::unique_ptr<CPostCaptureDlg> m_window;
    std::vector<ui::DialogRequest> m_asked;
    std::deque<int> m_answers;  // message box answers, in order; then No or OK
    QString m_saveAnswer;       // the save dialog's answer (empty: cancelled)
};

}  // namespace review_test
