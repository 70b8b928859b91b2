/*
 * Gives each client error code its fixed English message and fills in the message fields of the
 * exception base. HttpClientErrorMessage is what CHttpToolA::ThrowException calls to build the
 * text of every httpclientexceptionW it throws from a code. The base keeps the message twice, as a
 * QString for errmsg() and as narrow bytes for what().
 */
#include "lumetta/net/HttpClientException.h"

namespace Kesto {

// Both copies are set together so that errmsg() and what() always describe the same failure.
// what() hands out a pointer into m_what, so that pointer stays valid only as long as the
// exception object lives and SetErrMsg is not called again. toStdString gives the UTF-8 bytes of
// the message.
void errmsg_exceptionW::SetErrMsg(const QString& message) {
    m_message = message;
    m_what = message.toStdString();
}

// A plain lookup from code to text: unknown codes never throw, and the result is never empty. Only
// the open-file, file-size, write-file and already-exists messages have a "%s" placeholder; for
// every other code the arg is ignored.
QString HttpClientErrorMessage(DWORD errorCode, const QString& arg) {
    const char* text = nullptr;
    switch (errorCode) {
        case HTTPCLIENT_ERR_UNEXPECTED_ERROR:
            text = "Unexpected error occurred.";
            break;
        case HTTPCLIENT_ERR_OUT_OF_RANGE:
            text = "The index is out of range.";
            break;
        case HTTPCLIENT_ERR_OUT_OF_MEMORY:
            text = "Out of memory.";
            break;
        case HTTPCLIENT_ERR_INVALID_URL:
            text = "The requested URL is not a valid URL.";
            break;
        case HTTPCLIENT_ERR_POST_NOT_STARTED:
            text = "The post context is not started yet.";
            break;
        case HTTPCLIENT_ERR_READ_UNEXPECTED_SIZE:
            text = "Couldn't read expected bytes from a file.";
            break;
        case HTTPCLIENT_ERR_POST_NOT_FINISHED:
            text = "The post context has not been finished yet.";
            break;
        case HTTPCLIENT_ERR_INVALID_PORT:
            text = "The port number is not valid.";
            break;
        case HTTPCLIENT_ERR_STD_EXCEPTION:
            text = "std::exception occurred.";
            break;
        case HTTPCLIENT_ERR_ENCODED_URL_NOT_VALID:
            text = "The encoded URL is not valid.";
            break;
        case HTTPCLIENT_ERR_INVALID_UTF8_CHARACTER:
            text = "The UTF8 string contains an invalid character.";
            break;
        case HTTPCLIENT_ERR_UNEXPECTED_ARITHMETIC_ERROR:
            text = "An unexpected arithmetic error has been occurred.";
            break;
        case HTTPCLIENT_ERR_ARITHMETIC_OVERFLOW:
            text = "An arithmetic overflow error has been occurred.";
            break;
        case HTTPCLIENT_ERR_INT_DIVIDE_BY_ZERO:
            text = "An interger divide by zero exception has been occurred.";
            break;
        case HTTPCLIENT_ERR_FILE_ALEADY_EXISTS:
            text = "The file (%s) aleady exists.";
            break;
        case HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED:
            text = "::HttpQueryInfo failed.";
            break;
        case HTTPCLIENT_ERR_INTERNETREADFILE_FAILED:
            text = "::InternetReadFile failed.";
            break;
        case HTTPCLIENT_ERR_INTERNETOPEN_FAILED:
            text = "::InternetOpen failed.";
            break;
        case HTTPCLIENT_ERR_INTERNETCONNECT_FAILED:
            text = "::InternetConnect failed.";
            break;
        case HTTPCLIENT_ERR_HTTPOPENREQUEST_FAILED:
            text = "::HttpOpenRequest failed.";
            break;
        case HTTPCLIENT_ERR_HTTPADDREQUESTHEADERS_FAILED:
            text = "::HttpAddRequestHeaders failed.";
            break;
        case HTTPCLIENT_ERR_HTTPSENDREQUEST_FAILED:
            text = "::HttpSendRequest failed.";
            break;
        case HTTPCLIENT_ERR_HTTPSENDREQUESTEX_FAILED:
            text = "::HttpSendRequestEx failed.";
            break;
        case HTTPCLIENT_ERR_INTERNETWRITEFILE_FAILED:
            text = "::InternetWriteFile failed.";
            break;
        case HTTPCLIENT_ERR_HTTPENDREQUEST_FAILED:
            text = "::HttpEndRequest failed.";
            break;
        case HTTPCLIENT_ERR_INTERNETSETOPTION_FAILED:
            text = "::InternetSetOption failed.";
            break;
        case HTTPCLIENT_ERR_WIDECHARTOMULTIBYTE_FAILED:
            text = "::WideCharToMultiByte failed.";
            break;
        case HTTPCLIENT_ERR_MULTIBYTETOWIDECHAR_FAILED:
            text = "::MultiByteToWideChar failed.";
            break;
        case HTTPCLIENT_ERR_READFILE_FAILED:
            text = "::ReadFile failed.";
            break;
        case HTTPCLIENT_ERR_OPENFILE_FAILED:
            text = "OpenFile (::CreateFile) failed (\"%s\").";
            break;
        case HTTPCLIENT_ERR_SETFILEPOINTER_FAILED:
            text = "::SetFilePointer failed.";
            break;
        case HTTPCLIENT_ERR_GETFILESIZE_FAILED:
            text = "::GetFileSize failed (\"%s\").";
            break;
        case HTTPCLIENT_ERR_WRITEFILE_FAILED:
            text = "::WriteFile failed (\"%s\").";
            break;
        // Any unlisted code gets a generic text. For example, 1000 or 1234 gives "user-defined
        // error message", while 0 or 150 gives "Not specified".
        default:
            text =
                errorCode >= HTTPCLIENT_ERR_USER ? "user-defined error message" : "Not specified";
            break;
    }
    // Every table entry is plain ASCII, so Latin-1 decoding reproduces it exactly. Each "%s" is
    // replaced by arg, and an empty arg just removes it. For example,
    // HTTPCLIENT_ERR_OPENFILE_FAILED with arg "/tmp/a" gives: OpenFile (::CreateFile) failed
    // ("/tmp/a").
    QString message = QString::fromLatin1(text);
    message.replace(QLatin1String("%s"), arg);
    return message;
}

}  // namespace Kesto
