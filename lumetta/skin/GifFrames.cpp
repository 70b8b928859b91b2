/*
 * Decodes a GIF held in memory through giflib into ARGB frame images, each with its place, delay
 * and disposal. DGifOpen pulls bytes through ReadBytes from a Reader over the array. DecodeGif
 * then walks the records, keeping the last graphics control extension and applying it to the next
 * image; ReadPixels fetches that image's rows and ToImage maps them through the local or else the
 * global colour table. Limits on the screen, on each frame, and on the frame count and total
 * pixels are checked before any pixels are read. Going over a total discards everything, while a
 * damaged frame only ends the animation.
 */
#include "lumetta/skin/GifFrames.h"

#include <gif_lib.h>

#include <cstring>
#include <vector>

namespace skin {

namespace {

// Read position over the caller's bytes. DecodeGif closes the GifFileType before returning, so the
// array outlives every read.
struct Reader {
    const QByteArray* data;
    qsizetype offset = 0;
};

// giflib's input callback copies at most `length` bytes from the current offset and returns how
// many it copied. Near the end it returns fewer, down to 0, so the decoder sees that the data has
// run out.
int ReadBytes(GifFileType* gif, GifByteType* buffer, int length) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    const qsizetype available = reader->data->size() - reader->offset;
    const int count =
        static_cast<int>(std::min<qsizetype>(length, std::max<qsizetype>(available, 0)));
    std::memcpy(buffer, reader->data->constData() + reader->offset, static_cast<size_t>(count));
    reader->offset += count;
    return count;
}

// Frames larger than this are refused rather than allocated.
constexpr long long kMaxPixels = 16LL * 1024 * 1024;

// Reads the rows of the current image; false when the data ends early.
bool ReadPixels(GifFileType* gif, int width, int height, std::vector<GifPixelType>& pixels) {
    // The buffer is resized and zeroed for each frame, reusing the caller's vector across frames.
    pixels.assign(static_cast<size_t>(width) * height, 0);
    auto row = [&](int y) {
        return DGifGetLine(gif, &pixels[static_cast<size_t>(y) * width], width) == GIF_OK;
    };
    // Interlaced rows come in four passes: every 8th row from 0, every 8th from 4, every 4th from
    // 2, then every 2nd from 1, and each row is stored at its real y. E.g. with height 10: rows 0
    // and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
    if (gif->Image.Interlace) {
        constexpr int start[] = {0, 4, 2, 1};
        constexpr int step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = start[pass]; y < height; y += step[pass]) {
                if (!row(y)) {
                    return false;
                }
            }
        }
        return true;
    }
    for (int y = 0; y < height; ++y) {
        if (!row(y)) {
            return false;
        }
    }
    return true;
}

// A pixel is fully transparent (0) when its index is the transparent one, lies past the colour
// table, or when there is no table; every other pixel is opaque. NO_TRANSPARENT_COLOR is -1, so it
// matches no index.
QImage ToImage(const std::vector<GifPixelType>& pixels, int width, int height,
               const ColorMapObject* colours, int transparent) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int index = pixels[static_cast<size_t>(y) * width + x];
            if (index == transparent || colours == nullptr || index >= colours->ColorCount) {
                line[x] = 0;
            } else {
                const GifColorType& c = colours->Colors[index];
                line[x] = qRgb(c.Red, c.Green, c.Blue);
            }
        }
    }
    return image;
}

}  // namespace

GifAnimation DecodeGif(const QByteArray& data) {
    GifAnimation animation;
    Reader reader{&data};
    int error = 0;
    // Data that giflib cannot open as a GIF gives the empty animation.
    GifFileType* gif = DGifOpen(&reader, ReadBytes, &error);
    if (gif == nullptr) {
        return animation;
    }
    // The product is taken in long long so that large screen sizes cannot overflow int; a screen
    // over kMaxPixels gives no frames at all.
    if (static_cast<long long>(gif->SWidth) * gif->SHeight > kMaxPixels) {
        DGifCloseFile(gif, &error);
        return animation;  // no canvas that large is made for a picture
    }
    animation.screen = QSize(gif->SWidth, gif->SHeight);
    // Holds the last graphics control extension seen, starting with no delay and no transparent
    // colour.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    std::vector<GifPixelType> pixels;
    long long decodedPixels = 0;
    bool refused = false;
    bool done = false;
    while (!done) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) {
            break;
        }
        switch (type) {
            case IMAGE_DESC_RECORD_TYPE: {
                if (DGifGetImageDesc(gif) != GIF_OK) {
                    done = true;
                    break;
                }
                const GifImageDesc& desc = gif->Image;
                const long long area = static_cast<long long>(desc.Width) * desc.Height;
                // Both limits count what came before plus this frame, before any of its pixels are
                // read. E.g. after 33 frames of 1000 by 1000 (33,000,000 pixels), one more would
                // make 34,000,000, which is over 32Mi (33,554,432), so it is refused.
                if (animation.frames.size() >= kMaxGifFrames ||
                    decodedPixels + area > kMaxGifPixels) {
                    refused = true;  // checked before a single pixel of it is decoded
                    done = true;
                    break;
                }
                // The area is added before the checks below, so a frame that then fails still
                // counts toward the total.
                decodedPixels += area;
                // A frame with a size of zero or less, larger than kMaxPixels on its own, or whose
                // rows end early stops decoding, and the frames before it are kept.
                if (desc.Width <= 0 || desc.Height <= 0 ||
                    static_cast<long long>(desc.Width) * desc.Height > kMaxPixels ||
                    !ReadPixels(gif, desc.Width, desc.Height, pixels)) {
                    done = true;  // a damaged or cut frame ends the animation
                    break;
                }
                // The frame's own colour table takes precedence over the global one.
                const ColorMapObject* colours =
                    desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
                GifFrame frame;
                frame.image =
                    ToImage(pixels, desc.Width, desc.Height, colours, control.TransparentColor);
                frame.position = QPoint(desc.Left, desc.Top);
                frame.delay = control.DelayTime;
                frame.disposal = control.DisposalMode;
                animation.frames.push_back(frame);
                // A control block applies to one image only. It is reset so that a next frame
                // without its own extension has no delay and no transparency.
                control =
                    GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
                break;
            }
            case EXTENSION_RECORD_TYPE: {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
                    done = true;
                    break;
                }
                // block[0] is the sub-block's length and the data follows it; a graphics control
                // block needs at least 4 bytes.
                if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                    DGifExtensionToGCB(block[0], block + 1, &control);
                }
                // Skips the extension's remaining sub-blocks until giflib returns a null block, so
                // the next record type is read from the right place.
                while (block != nullptr) {
                    if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
                        done = true;
                        break;
                    }
                }
                break;
            }
            case TERMINATE_RECORD_TYPE:
            default:
                done = true;
                break;
        }
    }
    DGifCloseFile(gif, &error);
    // Frames that were already decoded are dropped too.
    if (refused) {
        return GifAnimation();
    }
    // A screen of zero size grows to cover every frame measured from the origin; e.g. one 10 by 5
    // frame at (2,3) gives 12 by 8. With no frames it stays empty.
    if (animation.screen.isEmpty()) {
        for (const GifFrame& frame : animation.frames) {
            animation.screen =
                animation.screen.expandedTo(QSize(frame.position.x() + frame.image.width(),
                                                  frame.position.y() + frame.image.height()));
        }
    }
    return animation;
}

}  // namespace skin
