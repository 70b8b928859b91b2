/*
 * Declares the error-code table, the message lookup and the two exception classes.
 * errmsg_exceptionW carries only a text, which is readable both as a QString and through
 * std::exception::what(). httpclientexceptionW adds the client's own code and the system error.
 * Callers catch it and read LastError() to tell one failure kind from another.
 */
#pragma once
// The one exception type of the HTTP client: a message, an error code from the
// table below and the system error of the failed call (0 when none).

#include <QString>

#include <exception>
#include <optional>
#include <string>

#include "platform/sys/WinTypes.h"

namespace Kesto {

using win::DWORD;

// Codes are grouped by their source. The 100s are the client's own checks, the 400s are failed
// internet-API calls, and the 600s are text-conversion and file calls. Everything from
// HTTPCLIENT_ERR_USER up is left to callers and gets only a generic message.
enum HttpClientError : DWORD {
    HTTPCLIENT_ERR_NOT_SPECIFIED = 0,
    HTTPCLIENT_ERR_UNEXPECTED_ERROR = 100,
    HTTPCLIENT_ERR_OUT_OF_RANGE = 101,
    HTTPCLIENT_ERR_OUT_OF_MEMORY = 102,
    HTTPCLIENT_ERR_INVALID_URL = 103,
    HTTPCLIENT_ERR_POST_NOT_STARTED = 104,
    HTTPCLIENT_ERR_READ_UNEXPECTED_SIZE = 105,
    HTTPCLIENT_ERR_POST_NOT_FINISHED = 106,
    HTTPCLIENT_ERR_INVALID_PORT = 107,
    HTTPCLIENT_ERR_STD_EXCEPTION = 108,
    HTTPCLIENT_ERR_ENCODED_URL_NOT_VALID = 109,
    HTTPCLIENT_ERR_INVALID_UTF8_CHARACTER = 110,
    HTTPCLIENT_ERR_UNEXPECTED_ARITHMETIC_ERROR = 111,
    HTTPCLIENT_ERR_ARITHMETIC_OVERFLOW = 112,
    HTTPCLIENT_ERR_INT_DIVIDE_BY_ZERO = 113,
    HTTPCLIENT_ERR_FILE_ALEADY_EXISTS = 114,
    HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED = 400,
    HTTPCLIENT_ERR_INTERNETREADFILE_FAILED = 401,
    HTTPCLIENT_ERR_INTERNETOPEN_FAILED = 402,
    HTTPCLIENT_ERR_INTERNETCONNECT_FAILED = 403,
    HTTPCLIENT_ERR_HTTPOPENREQUEST_FAILED = 404,
    HTTPCLIENT_ERR_HTTPADDREQUESTHEADERS_FAILED = 405,
    HTTPCLIENT_ERR_HTTPSENDREQUEST_FAILED = 406,
    HTTPCLIENT_ERR_HTTPSENDREQUESTEX_FAILED = 407,
    HTTPCLIENT_ERR_INTERNETWRITEFILE_FAILED = 408,
    HTTPCLIENT_ERR_HTTPENDREQUEST_FAILED = 409,
    HTTPCLIENT_ERR_INTERNETSETOPTION_FAILED = 410,
    HTTPCLIENT_ERR_WIDECHARTOMULTIBYTE_FAILED = 600,
    HTTPCLIENT_ERR_MULTIBYTETOWIDECHAR_FAILED = 601,
    HTTPCLIENT_ERR_READFILE_FAILED = 602,
    HTTPCLIENT_ERR_OPENFILE_FAILED = 603,
    HTTPCLIENT_ERR_SETFILEPOINTER_FAILED = 604,
    HTTPCLIENT_ERR_GETFILESIZE_FAILED = 605,
    HTTPCLIENT_ERR_WRITEFILE_FAILED = 606,
    HTTPCLIENT_ERR_USER = 1000,
};

// The fixed message of an error code; "%s" in it is replaced by arg.
QString HttpClientErrorMessage(DWORD errorCode, const QString& arg = QString());

// The base class can exist without a message; in that case errmsg() and what() both report "NULL".
class errmsg_exceptionW : public std::exception {
public:
    errmsg_exceptionW() = default;
    explicit errmsg_exceptionW(const QString& message) { SetErrMsg(message); }

    // The message, or "NULL" when there is none.
    QString errmsg() const { return m_message.value_or(QStringLiteral("NULL")); }
    void SetErrMsg(const QString& message);
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::optional<QString> m_message;
    // Starts as "NULL" so that what() on a default-constructed exception matches errmsg(), which
    // also falls back to "NULL".
    std::string m_what = "NULL";
};

class httpclientexceptionW : public errmsg_exceptionW {
public:
    // Always goes through the message constructor of the base, so even an empty message counts as
    // set. errmsg() then returns the empty text rather than "NULL".
    explicit httpclientexceptionW(const QString& message = QString(),
                                  DWORD errorCode = HTTPCLIENT_ERR_NOT_SPECIFIED,
                                  DWORD systemError = 0)
        : errmsg_exceptionW(message), m_errorCode(errorCode), m_systemError(systemError) {}

    // Returns the client error code from the table, not the platform error. The platform error
    // (for example an errno value, or EILSEQ for bad text) is in SystemError(), which is 0 when
    // there was none.
    DWORD LastError() const { return m_errorCode; }
    DWORD SystemError() const { return m_systemError; }

private:
    DWORD m_errorCode;
    DWORD m_systemError;
};

}  // namespace Kesto
