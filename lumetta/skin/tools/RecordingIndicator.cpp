// The recording indicator: six frames of a red light on a transparent
// 20 x 20 screen, looping for ever, encoded by giflib.

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "lumetta/skin/SkinCommon.h"
#include "lumetta/skin/tools/Assets.h"

namespace assets {

namespace {

constexpr int kSide = 20;
constexpr int kFrames = 6;
constexpr int kDelay = 15;  // hundredths of a second per frame

// Index 0 is transparent; then dark to bright reds, the ring's grey and white.
constexpr int kTransparent = 0;
constexpr int kHighlight = 5;
constexpr int kRing = 6;
constexpr std::array<QRgb, 8> kColours = {skin::kBlack, 0xFF5A0806, 0xFF9A100A,    0xFFD01A10,
                                          0xFFFF3B2E,   0xFFFF8A7E, skin::kGrey46, skin::kWhite};

int AppendBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

// The colour index of each pixel of one frame, row by row.
std::array<GifPixelType, kSide * kSide> Frame(int frame) {
    // The light's brightness rises and falls over the six frames.
    constexpr int kBrightness[kFrames] = {1, 2, 3, 4, 3, 2};
    std::array<GifPixelType, kSide * kSide> indices{};
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const double d = std::hypot(x - 9.5, y - 9.5);
            int index = kTransparent;
            if (d <= 6.5) {
                // The rim of the light is one step darker than its middle.
                index = std::max(1, kBrightness[frame] - (d > 4.5 ? 1 : 0));
                if (frame == 3 && std::hypot(x - 8, y - 7.5) < 1.8) {
                    index = kHighlight;  // the highlight of the brightest frame
                }
            } else if (d <= 8.5) {
                index = kRing;
            }
            indices[static_cast<size_t>(y) * kSide + x] = static_cast<GifPixelType>(index);
        }
    }
    return indices;
}

// Every frame clears to the background before the next, so no light of a
// brighter frame stays behind a darker one.
bool PutFrame(GifFileType* gif, int frame) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    control.DelayTime = kDelay;
    control.TransparentColor = kTransparent;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
            GIF_ERROR ||
        EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr) == GIF_ERROR) {
        return false;
    }
    std::array<GifPixelType, kSide* kSide> indices = Frame(frame);
    for (int y = 0; y < kSide; ++y) {
        if (EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * kSide, kSide) == GIF_ERROR) {
            return false;
        }
    }
    return true;
}

// The application extension that makes browsers and players loop for ever.
bool PutLoopForEver(GifFileType* gif) {
    static const char kApplication[] = "NETSCAPE2.0";
    static const GifByteType kLoops[] = {1, 0, 0};  // sub-block 1: loop count 0, for ever
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
           EGifPutExtensionBlock(gif, 11, kApplication) != GIF_ERROR &&
           EGifPutExtensionBlock(gif, sizeof kLoops, kLoops) != GIF_ERROR &&
           EGifPutExtensionTrailer(gif) != GIF_ERROR;
}

}  // namespace

QByteArray RecordingIndicatorGif() {
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, AppendBytes, &error);
    if (gif == nullptr) {
        return {};
    }
    // Graphic control extensions need the 89a format.
    EGifSetGifVersion(gif, true);
    std::array<GifColorType, kColours.size()> colours;
    for (size_t i = 0; i < kColours.size(); ++i) {
        colours[i] = {static_cast<GifByteType>(qRed(kColours[i])),
                      static_cast<GifByteType>(qGreen(kColours[i])),
                      static_cast<GifByteType>(qBlue(kColours[i]))};
    }
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    bool ok = map != nullptr &&
              EGifPutScreenDesc(gif, kSide, kSide, 8, kTransparent, map) != GIF_ERROR &&
              PutLoopForEver(gif);
    GifFreeMapObject(map);  // the encoder keeps its own copy
    for (int frame = 0; ok && frame < kFrames; ++frame) {
        ok = PutFrame(gif, frame);
    }
    // Closing writes the trailer and frees the encoder on every path.
    ok = EGifCloseFile(gif, &error) != GIF_ERROR && ok;
    return ok ? bytes : QByteArray();
}

}  // namespace assets
