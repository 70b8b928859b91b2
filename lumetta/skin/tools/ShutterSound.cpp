// The shutter click: two short bursts of softened noise, the curtain opening
// and closing, over a low thump; 160 ms of 16-bit mono PCM at 22050 Hz.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "lumetta/skin/tools/Assets.h"
#include "platform/dshow/Dib.h"

namespace assets {

QByteArray ShutterSoundWav() {
    const int rate = 22050;
    const int length = rate * 16 / 100;  // 160 ms
    std::vector<qint16> samples(static_cast<size_t>(length));
    // A fixed seed, so the tool makes the same click every time it runs.
    quint32 seed = 0x2545F491u;
    double low = 0;
    for (int i = 0; i < length; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<int>(seed >> 9) % 2001 - 1000) / 1000.0;
        low += 0.35 * (noise - low);  // soften the hiss
        const double t = static_cast<double>(i) / rate;
        // The curtain opens at 0 ms and closes at 70 ms.
        double envelope = std::exp(-t / 0.012);
        if (t >= 0.07) {
            envelope += 0.8 * std::exp(-(t - 0.07) / 0.018);
        }
        const double thump = std::sin(2 * M_PI * 180 * t) * std::exp(-t / 0.02) * 0.3;
        const double value = std::clamp((low * 0.9 + thump) * envelope, -1.0, 1.0);
        samples[static_cast<size_t>(i)] = static_cast<qint16>(value * 30000);
    }
    QByteArray wav("RIFF");
    auto le16 = [&wav](std::uint32_t v) { dib::AppendLittleEndian(wav, v, 2); };
    auto le32 = [&wav](std::uint32_t v) { dib::AppendLittleEndian(wav, v, 4); };
    const int dataBytes = length * 2;
    le32(36 + dataBytes);
    wav.append("WAVEfmt ");
    le32(16);
    le16(1);  // PCM
    le16(1);  // mono
    le32(rate);
    le32(rate * 2);  // bytes per second
    le16(2);         // bytes per sample
    le16(16);        // bits per sample
    wav.append("data");
    le32(dataBytes);
    for (qint16 s : samples) {
        le16(static_cast<quint16>(s));
    }
    return wav;
}

}  // namespace assets
