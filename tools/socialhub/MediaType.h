#pragma once
// The kind of an uploaded file, told from its first bytes (never from the
// name the client gave), for the stored file's extension and the type it is
// served with.

#include <string>
#include <string_view>

namespace socialhub {

struct MediaType {
    const char* mime;
    const char* extension;
    bool picture;
    bool video;
};

MediaType TellMediaType(std::string_view head);

}  // namespace socialhub
