#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/dshow/Devices.h"
#include "platform/dshow/Sound.h"
#include "support/Timing.h"

using namespace dshow;

namespace {

constexpr int kRate = 44100;

// Sound files made here, and the sound-output switch put back afterwards.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(EnsureGStreamer());
        if (qEnvironmentVariableIsSet("LUMETTA_SOUND_OUTPUT")) {
            savedOutput = qgetenv("LUMETTA_SOUND_OUTPUT");
        }
    }
    void TearDown() override {
        savedOutput ? qputenv("LUMETTA_SOUND_OUTPUT", *savedOutput)
                    : qunsetenv("LUMETTA_SOUND_OUTPUT");
    }

    // A mono 16-bit PCM WAV file holding a quiet tone of this length.
    QString WriteWav(const QString& name, double seconds) const {
        const quint32 samples = static_cast<quint32>(seconds * kRate);
        QByteArray wav;
        auto put = [&wav](auto value) {
            const auto little = qToLittleEndian(value);
            wav.append(reinterpret_cast<const char*>(&little), sizeof little);
        };
        wav.append("RIFF");
        put(quint32(36 + samples * 2));
        wav.append("WAVEfmt ");
        put(quint32(16));         // size of the format block
        put(quint16(1));          // PCM
        put(quint16(1));          // channels
        put(quint32(kRate));      // samples a second
        put(quint32(kRate * 2));  // bytes a second
        put(quint16(2));          // bytes a frame
        put(quint16(16));         // bits a sample
        wav.append("data");
        put(quint32(samples * 2));
        for (quint32 i = 0; i < samples; ++i) {
            put(qint16(2000 * std::sin(2 * M_PI * 440 * i / kRate)));
        }
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(wav);
        return path;
    }

    QTemporaryDir folder;
    std::optional<QByteArray> savedOutput;
};

TEST_F(SoundTest, ASynchronousSoundReturnsWhenItHasEndedWithOrWithoutAnOutput) {
    const QString click = WriteWav(QStringLiteral("click.wav"), 0.3);
    struct Case {
        const char* label;
        const char* output;  // LUMETTA_SOUND_OUTPUT; null: the machine's own choice
    };
    const Case cases[] = {
        {"the machine's sound output", nullptr},
        // Silent, but a photo still waits as long as the sound lasts.
        {"no sound output", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.output ? qputenv("LUMETTA_SOUND_OUTPUT", c.output) : qunsetenv("LUMETTA_SOUND_OUTPUT");
        // The first sound of a process loads its decoders and opens the output.
        ASSERT_TRUE(PlaySound(click, true));
        // Starting a pipeline on a busy machine can take a while longer once
        // in a while; the sound's own length shows in the quickest of three.
        qint64 quickest = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer timer;
            timer.start();
            EXPECT_TRUE(PlaySound(click, true));
            quickest = std::min(quickest, timer.elapsed());
        }
        EXPECT_NEAR(quickest, 300, 50 * testing_support::kTimingLeeway);
    }
}

TEST_F(SoundTest, FilesThatCannotBePlayedFailQuietly) {
    QFile text(folder.filePath(QStringLiteral("notes.wav")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("these are not the sounds you are looking for\n");
    text.close();
    QDir(folder.path()).mkdir(QStringLiteral("sounds.wav"));
    struct Case {
        const char* label;
        QString file;
    };
    const Case cases[] = {
        {"missing", folder.filePath(QStringLiteral("camera-click-1.wav"))},
        {"empty name", QString()},
        {"a folder", folder.filePath(QStringLiteral("sounds.wav"))},
        {"not a sound", text.fileName()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(PlaySound(c.file, true));
    }
    // A missing file costs the photo no time.
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(PlaySound(cases[0].file, true));
    EXPECT_LT(timer.elapsed(), 100);
}

TEST_F(SoundTest, AnAsynchronousSoundReturnsAtOnce) {
    const QString click = WriteWav(QStringLiteral("click.wav"), 0.3);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(PlaySound(click, false));
    EXPECT_LT(timer.elapsed(), 100);
    EXPECT_FALSE(PlaySound(folder.filePath(QStringLiteral("missing.wav")), false));
}

}  // namespace
