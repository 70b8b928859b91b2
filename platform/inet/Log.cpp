/*
 * Registers the inet logging category and rewrites request targets for log lines. RedactedTarget
 * splits the query after the first '?' into pairs at '&' or ';', and decodes each pair's name with
 * Decoded. It replaces the value of any access_token pair and copies everything else unchanged.
 */
#include "platform/inet/Log.h"

#include <strings.h>

Q_LOGGING_CATEGORY(lcInet, "platform.inet", QtWarningMsg)

namespace inet {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // Setting bit 0x20 lower-cases an ASCII letter, so 'F' gives 15; any other character gives -1.
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A query name as the server reads it: "access%5Ftoken" is access_token too.
std::string Decoded(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // A '%' without two hex digits after it is kept as a plain character.
        if (name[i] == '%' && i + 2 < name.size() && HexValue(name[i + 1]) >= 0 &&
            HexValue(name[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(name[i + 1]) * 16 + HexValue(name[i + 2]));
            i += 2;
        } else {
            out += name[i];
        }
    }
    return out;
}

}  // namespace

std::string RedactedTarget(std::string_view target) {
    const size_t query = target.find('?');
    if (query == std::string_view::npos) {
        return std::string(target);
    }
    std::string out(target.substr(0, query + 1));
    std::string_view rest = target.substr(query + 1);
    for (;;) {
        const size_t end = rest.find_first_of("&;");
        const std::string_view pair = rest.substr(0, end);
        const size_t equals = pair.find('=');
        const std::string name = Decoded(pair.substr(0, equals));
        // A pair without '=' is never redacted. "ACCESS%5FTOKEN=x" becomes
        // "ACCESS%5FTOKEN=<redacted>", keeping the name as sent.
        if (equals != std::string_view::npos && strcasecmp(name.c_str(), "access_token") == 0) {
            out.append(pair.substr(0, equals)).append("=<redacted>");
        } else {
            out.append(pair);
        }
        if (end == std::string_view::npos) {
            return out;
        }
        // The separator that was found, '&' or ';', is copied back as it was.
        out += rest[end];
        rest.remove_prefix(end + 1);
    }
}

}  // namespace inet
