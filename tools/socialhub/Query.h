#pragma once
// Reading what arrives in addresses and forms. Decoding is strict: a "%" not
// followed by two hex digits, or an escape that makes a NUL byte, is an error
// the caller answers with 400, never a guess.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace socialhub {

using Fields = std::vector<std::pair<std::string, std::string>>;

// plusIsSpace: "+" means a space, as browsers encode forms; Lumetta's own
// texts are sent as typed, where "+" is a plus.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace);

// The query of a request target: after the first "?", before any "#".
std::string_view QueryOf(std::string_view target);

// "a=b&c=d" into decoded pairs, in order; empty pieces ("&&") are skipped.
std::optional<Fields> ParseQuery(std::string_view query, bool plusIsSpace);
// The first value of name, or "" when absent.
std::string FieldValue(const Fields& fields, std::string_view name);

// The video upload's query, "title=" T "&description=" D "&access_token=" K,
// where T and D are the user's texts inserted unencoded: they may hold "&"
// and "=" themselves. The title runs to the first "&description=", the
// description to the last "&access_token=".
struct VideoQuery {
    std::string title;
    std::string description;
    std::string token;
};
std::optional<VideoQuery> ParseVideoQuery(std::string_view query);

// The login body, an application/x-www-form-urlencoded form with the fields
// "email" and "pass" ("+" is a space, "%XX" a byte). False when the body is
// not such a form or lacks either field.
bool ParseLoginForm(std::string_view body, std::string& email, std::string& password);

std::string HtmlEscape(std::string_view text);

// A path of this service for going on after a login ("/..."), not an
// address elsewhere ("//host", "/\\host") and without control characters.
bool IsLocalPath(std::string_view path);

}  // namespace socialhub
