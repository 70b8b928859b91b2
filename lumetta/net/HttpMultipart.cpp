/*
 * Builds the fixed byte sequences that surround each parameter in a multipart/form-data body.
 * Names and paths are escaped before they go inside quoted header fields. The boundary and MIME
 * type are inserted as given.
 */
#include "lumetta/net/HttpMultipart.h"

namespace Kesto::multipart {

// Only three bytes are rewritten; everything else, including '%', passes through unchanged. For
// example, a name of a"b becomes a%22b.
std::string QuoteSafe(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        switch (c) {
            case '"':
                out += "%22";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

std::string FileHead(const std::string& boundary, const std::string& name, const std::string& path,
                     const std::string& mimeType) {
    return "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"" + QuoteSafe(name) +
           "\"; filename=\"" + QuoteSafe(path) + "\"\r\n" + "Content-Type: " + mimeType +
           "\r\n\r\n";
}

std::string TextHead(const std::string& boundary, const std::string& name) {
    return "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"" + QuoteSafe(name) +
           "\"\r\n\r\n";
}

std::string Closing(const std::string& boundary) {
    return "--" + boundary + "--\r\n";
}

// Unlike Closing, this starts with CRLF, so a form with no parts still has a line break before the
// closing delimiter.
std::string EmptyForm(const std::string& boundary) {
    return "\r\n--" + boundary + "--\r\n";
}

}  // namespace Kesto::multipart
