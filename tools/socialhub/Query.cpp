/*
 * Decodes the parts of request targets and form bodies into strings and field lists, and escapes
 * text for HTML pages. PercentDecode is the one decoder: ParseQuery splits on "&" and "=" and
 * decodes each half, and ParseLoginForm and ParseVideoQuery build on these. Any decoding failure
 * turns the whole result into nullopt or false. QueryOf cuts the query out of a target before
 * parsing, and IsLocalPath checks a path to continue to after a login.
 */
#include "tools/socialhub/Query.h"

namespace socialhub {

namespace {

// Gives the value of one hex digit of either case, or -1, which callers treat as malformed input.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // A "%" needs two more characters. In "ab%4", i=2 and i+2=4 reaches the size 4, so the
            // text is refused instead of read past its end.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            int high = HexValue(text[i + 1]);
            int low = HexValue(text[i + 2]);
            // Besides non-hex digits, "%00" is refused so that no escape produces a NUL byte.
            if (high < 0 || low < 0 || (high == 0 && low == 0)) {
                return std::nullopt;
            }
            out += static_cast<char>(high * 16 + low);
            // Skips the two digits just consumed, and the loop's ++i moves past them. For "%41b",
            // i=0 yields 'A', i becomes 2, and then i=3 reads 'b'.
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else if (c == '\0') {
            return std::nullopt;
        } else {
            out += c;
        }
    }
    return out;
}

// Returns an empty view when there is no "?". "/p?a=1#x" gives "a=1", and "/p?" gives an empty
// query.
std::string_view QueryOf(std::string_view target) {
    size_t question = target.find('?');
    if (question == std::string_view::npos) {
        return {};
    }
    std::string_view query = target.substr(question + 1);
    return query.substr(0, query.find('#'));
}

std::optional<Fields> ParseQuery(std::string_view query, bool plusIsSpace) {
    Fields fields;
    size_t start = 0;
    // The "<=" lets the piece after the final "&" be handled. For "" or "a=1&" that last piece is
    // empty and skipped, then start passes the size and the loop ends.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos) {
            end = query.size();
        }
        std::string_view piece = query.substr(start, end - start);
        if (!piece.empty()) {
            size_t equals = piece.find('=');
            // Without "=", substr(0, npos) takes the whole piece as the name and the value is
            // empty, so "flag" gives ("flag", "").
            auto name = PercentDecode(piece.substr(0, equals), plusIsSpace);
            auto value = PercentDecode(
                equals == std::string_view::npos ? std::string_view{} : piece.substr(equals + 1),
                plusIsSpace);
            if (!name || !value) {
                return std::nullopt;
            }
            fields.emplace_back(std::move(*name), std::move(*value));
        }
        start = end + 1;
    }
    return fields;
}

std::string FieldValue(const Fields& fields, std::string_view name) {
    for (const auto& [key, value] : fields) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

std::optional<VideoQuery> ParseVideoQuery(std::string_view query) {
    constexpr std::string_view kTitle = "title=", kDescription = "&description=",
                               kToken = "access_token=";
    VideoQuery result;
    std::string_view texts = query;
    std::string_view token;
    // The token is found first and cut off, so the texts before it may hold anything.
    // "title=a&b&description=c&access_token=K" gives texts "title=a&b&description=c" and token
    // "K". A query that begins with "access_token=" has no texts.
    if (query.substr(0, kToken.size()) == kToken) {
        token = query.substr(kToken.size());
        texts = {};
    } else if (size_t at = query.rfind(std::string("&").append(kToken));
               at != std::string_view::npos) {
        token = query.substr(at + 1 + kToken.size());
        texts = query.substr(0, at);
    }
    std::string_view title, description;
    if (texts.substr(0, kTitle.size()) == kTitle) {
        texts.remove_prefix(kTitle.size());
        size_t at = texts.find(kDescription);
        title = texts.substr(0, at);
        if (at != std::string_view::npos) {
            description = texts.substr(at + kDescription.size());
        }
    } else if (texts.substr(0, kDescription.size() - 1) == kDescription.substr(1)) {
        description = texts.substr(kDescription.size() - 1);
    }
    // "+" stays a plus in all three parts.
    auto t = PercentDecode(title, false);
    auto d = PercentDecode(description, false);
    auto k = PercentDecode(token, false);
    if (!t || !d || !k) {
        return std::nullopt;
    }
    result.title = std::move(*t);
    result.description = std::move(*d);
    result.token = std::move(*k);
    return result;
}

bool ParseLoginForm(std::string_view body, std::string& email, std::string& password) {
    const std::optional<Fields> fields = ParseQuery(body, true);
    if (!fields) {
        return false;
    }
    auto has = [&](std::string_view name) {
        for (const auto& field : *fields) {
            if (field.first == name) {
                return true;
            }
        }
        return false;
    };
    // Both fields must be present, even if empty. When a field repeats, FieldValue takes the
    // first.
    if (!has("email") || !has("pass")) {
        return false;
    }
    email = FieldValue(*fields, "email");
    password = FieldValue(*fields, "pass");
    return true;
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool IsLocalPath(std::string_view path) {
    if (path.empty() || path[0] != '/' ||
        (path.size() > 1 && (path[1] == '/' || path[1] == '\\'))) {
        return false;
    }
    for (char c : path) {
        // Bytes from 0x80 up pass, since the cast makes them unsigned before the comparison.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\') {
            return false;
        }
    }
    return true;
}

}  // namespace socialhub
