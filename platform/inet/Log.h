#pragma once
// The internet calls' logging category, "platform.inet" (the scheme is
// <program-or-platform>.<folder>): every failure a call returns is also
// warned of here, naming the request by its verb, host and object name, with
// the error code and libcurl's reason. Passwords, cookie values, headers and
// bodies are never written, and the value of an access_token in the object
// name is replaced by "<redacted>". Warnings are on and debug output off
// unless QT_LOGGING_RULES says otherwise; a buffer too small and a header
// that is not there answer a question rather than fail, and are debug output.

#include <QLoggingCategory>
#include <string>
#include <string_view>

Q_DECLARE_LOGGING_CATEGORY(lcInet)

namespace inet {

// The object name (path and query) of a request target with the value of
// every access_token query parameter replaced by "<redacted>".
std::string RedactedTarget(std::string_view target);

}  // namespace inet
