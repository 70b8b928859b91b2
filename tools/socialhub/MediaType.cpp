/*
 * Tells an upload's type by matching fixed signatures against its first bytes, tried in order,
 * with the first match deciding; content that matches none is stored as ".bin" and served as
 * "application/octet-stream".
 */
#include "tools/socialhub/MediaType.h"

namespace socialhub {

MediaType TellMediaType(std::string_view head) {
    // True only when head is long enough to hold magic at offset at, so a short head never
    // matches.
    auto starts = [&](std::string_view magic, size_t at = 0) {
        return head.size() >= at + magic.size() && head.substr(at, magic.size()) == magic;
    };
    if (starts("\xFF\xD8\xFF")) {
        return {"image/jpeg", ".jpg", true, false};
    }
    if (starts("\x89PNG\r\n\x1A\n")) {
        return {"image/png", ".png", true, false};
    }
    if (starts("GIF87a") || starts("GIF89a")) {
        return {"image/gif", ".gif", true, false};
    }
    if (starts("RIFF") && starts("AVI ", 8)) {
        return {"video/x-msvideo", ".avi", false, true};
    }
    if (starts(std::string_view("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8))) {
        return {"video/x-ms-wmv", ".wmv", false, true};
    }
    if (starts("ftyp", 4)) {
        return {"video/mp4", ".mp4", false, true};
    }
    if (starts("\x1A\x45\xDF\xA3")) {
        return {"video/webm", ".webm", false, true};
    }
    return {"application/octet-stream", ".bin", false, false};
}

}  // namespace socialhub
