/*
 * Sends HTTP GET requests and form posts, URL-encoded or multipart, through the HttpTool and
 * HttpEncoder types. A GET adds the parameters to the URL and returns a Response at once. A post
 * runs in steps. StartPost or StartUpload opens every file, measures the exact body and sends the
 * request head declaring that length. Each ContinuePost then writes one piece: a parameter head,
 * some data, a part end or the closing. It returns a Response only once the bytes written reach
 * the declared total. While a post is active, its PostContext holds the handles and files, and the
 * parameter and encoding setters refuse to run.
 */
#include "lumetta/net/HttpClient.h"

#include <algorithm>
#include <limits>
#include <new>

#include "lumetta/net/HttpMultipart.h"

namespace Kesto {

namespace {

// Used whenever no boundary could be made at construction.
const char kFixedBoundary[] = "----KESTO-FB3B405B7EAE495aB0C0295C54D4E096-";
// OpenRequest sends this when SetInternet left the user agent empty.
const char kDefaultUserAgent[] = "Kesto HTTP Client Class";

// Byte counts travel as 32-bit numbers; a larger sum cannot be sent.
DWORD To32(std::uint64_t value) {
    // Sizes above the DWORD maximum go to ThrowException with the overflow code instead of being
    // cast. For example, a 4294967296-byte file is one more than 4294967295.
    if (value > std::numeric_limits<DWORD>::max()) {
        CHttpToolA::ThrowException(HTTPCLIENT_ERR_ARITHMETIC_OVERFLOW);
    }
    return static_cast<DWORD>(value);
}

}  // namespace

template <typename HttpTool, typename HttpEncoder>
struct CHttpClientT<HttpTool, HttpEncoder>::Handles {
    // The three handles in nesting order: the connection is opened on the internet handle, and the
    // request on the connection.
    HINTERNET internet = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;

    void Close() {
        // Closes inner before outer. Close does not null the fields, so FinishPost replaces the
        // whole struct once a Response has taken the handles.
        CHttpToolA::CloseHandle(request);
        CHttpToolA::CloseHandle(connection);
        CHttpToolA::CloseHandle(internet);
    }
};

// What a running post holds: its handles, one file and MIME type per
// parameter (in map order), the data length of each, and the encoded value
// of the current text parameter.
template <typename HttpTool, typename HttpEncoder>
struct CHttpClientT<HttpTool, HttpEncoder>::PostContext {
    Handles handles;
    // One entry per parameter, in the order of m_params. A parameter that is not a file gets -1,
    // so index i here matches parameter i.
    std::vector<int> files;
    std::vector<StringType> mimeTypes;
    // Data bytes only, without heads or part ends. These become m_currParamTotalByte when the
    // parameter begins.
    std::vector<DWORD> dataLengths;
    std::vector<std::string> names;  // the encoded names (URL-encoded form only)
    DWORD current = 0;
    // The encoded value of the current text parameter. valuePos counts how many of its bytes have
    // been sent.
    std::string value;
    size_t valuePos = 0;
    std::vector<BYTE> readBuffer;  // allocated on the first file block
    DWORD readPos = 0;             // the bytes of readBuffer not yet sent
    DWORD readLength = 0;

    // Resetting m_context runs this, so EndPostContext alone releases every file and handle of a
    // post.
    ~PostContext() {
        for (int& file : files) {
            HttpTool::CloseFile(file);
        }
        handles.Close();
    }
};

template <typename HttpTool, typename HttpEncoder>
CHttpClientT<HttpTool, HttpEncoder>::CHttpClientT() {
    try {
        // When CreateBoundary yields nothing, both optionals stay empty. GetBoundary and
        // GetUploadContentType then fall back to the fixed boundary.
        m_boundary = HttpTool::CreateBoundary();
        if (m_boundary) {
            m_contentType = StringType("multipart/form-data; boundary=") + *m_boundary;
        }
    } catch (...) {
        // Without a boundary of its own the client uses the fixed one.
        m_boundary.reset();
        // Both are reset together, so the content type never names a boundary other than the one
        // the body uses.
        m_contentType.reset();
    }
}

template <typename HttpTool, typename HttpEncoder>
CHttpClientT<HttpTool, HttpEncoder>::~CHttpClientT() {
    // Ending the post here closes any files and handles still held by an unfinished post.
    EndPostContext();
}

// Lets the client's own exceptions through; anything else becomes one.
template <typename HttpTool, typename HttpEncoder>
template <typename Operation>
auto CHttpClientT<HttpTool, HttpEncoder>::Guarded(Operation operation) {
    // Returns the operation's own result. Exceptions of the client's own type pass through
    // unchanged; any other is mapped to an error code by its kind.
    try {
        return operation();
    } catch (const httpclientexceptionW&) {
        throw;
    } catch (const std::bad_alloc&) {
        HttpTool::ThrowException(HTTPCLIENT_ERR_OUT_OF_MEMORY);
    } catch (const std::exception&) {
        HttpTool::ThrowException(HTTPCLIENT_ERR_STD_EXCEPTION);
    } catch (...) {
        HttpTool::ThrowException(HTTPCLIENT_ERR_UNEXPECTED_ERROR);
    }
}

// ---- settings ----

template <typename HttpTool, typename HttpEncoder>
void CHttpClientT<HttpTool, HttpEncoder>::ThrowIfPostActive(const char* method) const {
    // A non-null m_context is what marks a post as active. It is set only after the request head
    // has been sent.
    if (m_context) {
        HttpTool::ThrowException(
            StringType("CHttpClientT::") + QLatin1String(method) +
            StringType(": It is not allowed to call this method if the POST context is active."));
    }
}

template <typename HttpTool, typename HttpEncoder>
UINT CHttpClientT<HttpTool, HttpEncoder>::SetAnsiCodePage(UINT codePage) {
    // The body length was measured with this code page, and BeginParam encodes again during the
    // post. A change in between would make the bytes sent disagree with the declared total. The
    // old value is returned.
    ThrowIfPostActive("SetAnsiCodePage");
    HttpTool::CheckCodePage("CHttpClientT::SetAnsiCodePage", codePage);
    return std::exchange(m_codePage, codePage);
}

template <typename HttpTool, typename HttpEncoder>
bool CHttpClientT<HttpTool, HttpEncoder>::SetUseUtf8(bool useUtf8) {
    // Refused during a post for the same reason as the code page: lengths measured at the start
    // must match what is encoded later.
    ThrowIfPostActive("SetUseUtf8");
    return std::exchange(m_useUtf8, useUtf8);
}

template <typename HttpTool, typename HttpEncoder>
bool CHttpClientT<HttpTool, HttpEncoder>::SetStrictFileCheck(bool strict) {
    // The setting is read only by OpenFile in StartPostContext, so changing it mid-post would have
    // no effect on the post already started.
    ThrowIfPostActive("SetStrictFileCheck");
    return std::exchange(m_strictFileCheck, strict);
}

template <typename HttpTool, typename HttpEncoder>
void CHttpClientT<HttpTool, HttpEncoder>::SetInternet(const StringType& userAgent, DWORD accessType,
                                                      const StringType& proxy,
                                                      const StringType& proxyBypass, DWORD flags) {
    // Not blocked during a post: these values are read only when OpenRequest runs for the next
    // request.
    m_userAgent = userAgent;
    m_accessType = accessType;
    m_proxy = proxy;
    m_proxyBypass = proxyBypass;
    m_openFlags = flags;
}

template <typename HttpTool, typename HttpEncoder>
void CHttpClientT<HttpTool, HttpEncoder>::SetProxyAccount(const StringType& userName,
                                                          const StringType& password) {
    // OpenRequest applies the proxy account only when both the user name and the password are
    // non-empty.
    m_proxyUser = userName;
    m_proxyPassword = password;
}

template <typename HttpTool, typename HttpEncoder>
auto CHttpClientT<HttpTool, HttpEncoder>::GetBoundary() const -> StringType {
    return m_boundary.value_or(StringType(kFixedBoundary));
}

template <typename HttpTool, typename HttpEncoder>
auto CHttpClientT<HttpTool, HttpEncoder>::GetUploadContentType() const -> StringType {
    return m_contentType.value_or(StringType("multipart/form-data; boundary=") + kFixedBoundary);
}

template <typename HttpTool, typename HttpEncoder>
std::string CHttpClientT<HttpTool, HttpEncoder>::NarrowBoundary() const {
    return GetBoundary().toStdString();  // ASCII only
}

template <typename HttpTool, typename HttpEncoder>
std::string CHttpClientT<HttpTool, HttpEncoder>::EncodeText(const StringType& text) const {
    return HttpEncoder::Encode(text, m_useUtf8, m_codePage);
}

template <typename HttpTool, typename HttpEncoder>
void CHttpClientT<HttpTool, HttpEncoder>::AddHeader(const StringType& name,
                                                    const StringType& value) {
    // Headers are added to every request opened afterwards, GET or POST, and are read only when a
    // request is opened.
    m_headers.Add(name, value);
}

template <typename HttpTool, typename HttpEncoder>
void CHttpClientT<HttpTool, HttpEncoder>::ClearHeader() {
    m_headers.Clear();
}

template <typename HttpTool, typename HttpEncoder>
void CHttpClientT<HttpTool, HttpEncoder>::AddParam(const StringType& name, const StringType& value,
                                                   DWORD attributes) {
    // Blocked while posting because BeginParam reads m_params by index, and every length was
    // computed from the list at the start.
    ThrowIfPostActive("AddParam");
    m_params.Add(name, value, attributes);
}

template <typename HttpTool, typename HttpEncoder>
void CHttpClientT<HttpTool, HttpEncoder>::ClearParam() {
    ThrowIfPostActive("ClearParam");
    m_params.Clear();
}

// ---- requests ----

template <typename HttpTool, typename HttpEncoder>
bool CHttpClientT<HttpTool, HttpEncoder>::IsHostWellFormed(const UrlAnalyzer& parts) {
    // Examples: "[::1]" passes; "[]" fails the size check; "[::1]x" fails because "x" follows the
    // bracket; "exa[mple" fails because it has a bracket without a leading "[".
    const StringType& host = parts.Host();
    if (host.isEmpty()) {
        return false;
    }
    if (!host.startsWith(u'[')) {
        // Brackets belong only around an IPv6 literal.
        return !host.contains(u'[') && !host.contains(u']');
    }
    // "[" address "]", then nothing, a port, a path, a query or a fragment:
    // text glued to the "]" would reach the literal's host with a path the
    // caller never wrote.
    const StringType& after = parts.AfterHost();
    return host.size() > 2 && host.endsWith(u']') &&
           (after.isEmpty() || QStringView(u":/?#").contains(after.front()));
}

template <typename HttpTool, typename HttpEncoder>
auto CHttpClientT<HttpTool, HttpEncoder>::AnalyzeTarget(const StringType& url) -> RequestTarget {
    UrlAnalyzer parts;
    // Both checks run before any handle is opened, so a rejected URL leaves nothing to close.
    if (!parts.Analyze(url) || !IsHostWellFormed(parts)) {
        HttpTool::ThrowException(HTTPCLIENT_ERR_INVALID_URL);
    }
    RequestTarget target;
    // Only a scheme of exactly five letters equal to "https", ignoring case, is secure. Every
    // other scheme takes the plain HTTP default port.
    target.secure =
        parts.Scheme().size() == 5 && parts.Scheme().compare("HTTPS", Qt::CaseInsensitive) == 0;
    target.port =
        target.secure ? inet::INTERNET_DEFAULT_HTTPS_PORT : inet::INTERNET_DEFAULT_HTTP_PORT;
    if (parts.HasPort()) {
        const StringType& text = parts.Port();
        // Between one and five ASCII digits, so toUInt never sees a longer number. "080" gives 80.
        // "0", "65536", "8a" and an empty port given explicitly all reach the invalid-port error.
        const bool digits =
            !text.isEmpty() && text.size() <= 5 &&
            std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        const uint value = digits ? text.toUInt() : 0;
        if (value < 1 || value > 65535) {
            HttpTool::ThrowException(HTTPCLIENT_ERR_INVALID_PORT);
        }
        target.port = static_cast<INTERNET_PORT>(value);
    }
    // The object name is the URL from the path on, always starting with "/".
    target.objectName = parts.Path() + parts.Query() + parts.Fragment();
    if (parts.Path().isEmpty()) {
        target.objectName.prepend(u'/');
    }
    target.host = parts.Host();
    // The connection is given the bare IPv6 address. For example, "[::1]" becomes "::1".
    if (target.host.startsWith(u'[') && target.host.endsWith(u']')) {
        target.host = target.host.mid(1, target.host.size() - 2);
    }
    return target;
}

template <typename HttpTool, typename HttpEncoder>
auto CHttpClientT<HttpTool, HttpEncoder>::OpenRequest(const StringType& url, DWORD flags,
                                                      const StringType& verb) -> Handles {
    const RequestTarget target = AnalyzeTarget(url);
    Handles h;
    try {
        h.internet = HttpTool::OpenInternet(
            m_userAgent.isEmpty() ? StringType(kDefaultUserAgent) : m_userAgent, m_accessType,
            m_proxy, m_proxyBypass, m_openFlags, m_codePage);
        h.connection = HttpTool::OpenConnection(h.internet, target.host, target.port, m_codePage);
        if (!m_proxyUser.isEmpty() && !m_proxyPassword.isEmpty()) {
            CHttpToolA::SetOption(h.connection, inet::INTERNET_OPTION_PROXY_USERNAME,
                                  HttpTool::Unicode2Ansi(m_proxyUser, m_codePage));
            CHttpToolA::SetOption(h.connection, inet::INTERNET_OPTION_PROXY_PASSWORD,
                                  HttpTool::Unicode2Ansi(m_proxyPassword, m_codePage));
        }
        // The secure flag is added only for https. The caller's flags are kept as given.
        h.request = HttpTool::OpenRequest(h.connection, verb, target.objectName,
                                          flags | (target.secure ? inet::INTERNET_FLAG_SECURE : 0),
                                          m_codePage);
        if (flags & inet::INTERNET_FLAG_PRAGMA_NOCACHE) {
            // The no-cache flag also adds a matching Cache-Control header.
            HttpTool::AddHeader(h.request, StringType("Cache-Control"), StringType("no-cache"),
                                m_codePage);
        }
        for (const auto& [name, value] : m_headers) {
            // A header stored without a value is sent with an empty one.
            HttpTool::AddHeader(h.request, name, value.szValue.value_or(StringType()), m_codePage);
        }
    } catch (...) {
        // On any failure the handles already opened are closed before the exception continues.
        // Handles never opened are still nullptr.
        h.Close();
        throw;
    }
    return h;
}

template <typename HttpTool, typename HttpEncoder>
auto CHttpClientT<HttpTool, HttpEncoder>::SendGet(const StringType& url, DWORD flags)
    -> std::unique_ptr<Response> {
    return Guarded([&] {
        // A GET ends any active post first, discarding its files and handles.
        EndPostContext();
        StringType target = url;
        if (!m_params.Empty()) {
            // name=value pairs, percent-encoded, before any fragment.
            StringType pairs;
            for (const auto& [name, value] : m_params) {
                if (!pairs.isEmpty()) {
                    pairs += u'&';
                }
                // The ParamEncodedName and ParamEncodedValue flags mark text the caller has
                // already percent-encoded, so it is used as given.
                pairs += value.dwFlag & ParamEncodedName
                             ? name
                             : HttpEncoder::UrlEncodeW(name, m_useUtf8, m_codePage);
                pairs += u'=';
                const StringType text = value.szValue.value_or(StringType());
                pairs += value.dwFlag & ParamEncodedValue
                             ? text
                             : HttpEncoder::UrlEncodeW(text, m_useUtf8, m_codePage);
            }
            UrlAnalyzer parts;
            parts.Analyze(url);
            target = url.left(url.size() - parts.Fragment().size()) +
                     (parts.Query().isEmpty() ? u'?' : u'&') + pairs + parts.Fragment();
        }
        Handles h = OpenRequest(target, flags, StringType("GET"));
        try {
            // Once the request is sent, the Response receives all three handles. Until then, a
            // failure closes them here.
            CHttpToolA::SendRequest(h.request, nullptr, 0);
            return std::make_unique<Response>(h.internet, h.connection, h.request, m_codePage);
        } catch (...) {
            h.Close();
            throw;
        }
    });
}

// ---- posts ----

template <typename HttpTool, typename HttpEncoder>
void CHttpClientT<HttpTool, HttpEncoder>::StartUpload(const StringType& url, DWORD flags) {
    // Upload means a multipart body; StartPost below sends the URL-encoded form.
    Guarded([&] { StartPostContext(url, flags, true); });
}

template <typename HttpTool, typename HttpEncoder>
void CHttpClientT<HttpTool, HttpEncoder>::StartPost(const StringType& url, DWORD flags) {
    Guarded([&] { StartPostContext(url, flags, false); });
}

// Opens every file, computes the exact body length, sends the request head
// with it and sets up the statistics. On failure everything opened is closed.
template <typename HttpTool, typename HttpEncoder>
void CHttpClientT<HttpTool, HttpEncoder>::StartPostContext(const StringType& url, DWORD flags,
                                                           bool multipart) {
    // Starting again discards any earlier post, so m_context stays null if anything below throws.
    EndPostContext();
    auto context = std::make_unique<PostContext>();
    const std::string boundary = NarrowBoundary();
    std::uint64_t bodyLength = 0;
    std::uint64_t dataLength = 0;
    DWORD fileCount = 0;
    for (const auto& [name, param] : m_params) {
        const StringType value = param.szValue.value_or(StringType());
        const bool isFile = multipart && (param.dwFlag & ParamFile);
        std::uint64_t length = 0;
        StringType mimeType;
        if (isFile) {
            context->files.push_back(HttpTool::OpenFile(value, m_strictFileCheck));
            const int file = context->files.back();
            // A negative file number counts as zero data bytes; the MIME type is still asked for
            // that number.
            length = file >= 0 ? HttpTool::GetFileSize(file, value) : 0;
            mimeType = HttpTool::GetMimeType(file);
            ++fileCount;
            // A file part counts its head, the file's size and two more bytes that follow the
            // data.
            bodyLength += multipart::FileHead(boundary, EncodeText(name), EncodeText(value),
                                              mimeType.toStdString())
                              .size() +
                          length + 2;
        } else if (multipart) {
            context->files.push_back(-1);
            length = EncodeText(value).size();
            bodyLength += multipart::TextHead(boundary, EncodeText(name)).size() + length + 2;
        } else {
            context->files.push_back(-1);
            std::string encodedName = param.dwFlag & ParamEncodedName
                                          ? EncodeText(name)
                                          : HttpEncoder::UrlEncodeA(name, m_useUtf8, m_codePage);
            length = (param.dwFlag & ParamEncodedValue
                          ? EncodeText(value)
                          : HttpEncoder::UrlEncodeA(value, m_useUtf8, m_codePage))
                         .size();
            // A "&" before every pair but the first, then the name, "=" and the value. For
            // example, a=1 and b=xy give 3 + 5 = 8 bytes, "a=1&b=xy".
            bodyLength += (context->names.empty() ? 0 : 1) + encodedName.size() + 1 + length;
            context->names.push_back(std::move(encodedName));
        }
        context->mimeTypes.push_back(mimeType);
        context->dataLengths.push_back(To32(length));
        dataLength += length;
    }
    if (multipart) {
        // A multipart body ends with the closing line, or is only the empty form when there are no
        // parameters.
        bodyLength += m_params.Empty() ? multipart::EmptyForm(boundary).size()
                                       : multipart::Closing(boundary).size();
    }
    // Both totals are checked before the request is opened. An overflow throws while only files
    // are open, and those are closed with the context.
    const DWORD total = To32(bodyLength);
    const DWORD totalData = To32(dataLength);

    context->handles = OpenRequest(url, flags, StringType("POST"));
    HttpTool::AddHeader(
        context->handles.request, StringType("Content-Type"),
        multipart ? GetUploadContentType() : StringType("application/x-www-form-urlencoded"),
        m_codePage);
    // The head declares `total`, so the writes that follow must add up to exactly that many bytes.
    CHttpToolA::SendRequestEx(context->handles.request, total);

    m_context = std::move(context);
    m_urlEncodedPost = !multipart;
    // m_totalByte counts data bytes only; m_actualTotalByte counts every byte of the body.
    m_stat = PostStat();
    m_stat.m_bIsActive = true;
    m_stat.m_actualTotalByte = total;
    m_stat.m_totalByte = totalData;
    m_stat.m_totalCount = m_params.Count();
    m_stat.m_fileCount = fileCount;
    // Before the first step the statistics already name the first parameter.
    m_startStat = m_stat;
    if (!m_params.Empty()) {
        const auto& [name, param] = m_params.At(0);
        m_startStat.m_currParam = name;
        if (multipart && (param.dwFlag & ParamFile)) {
            m_startStat.m_currFile = param.szValue;
        }
        m_startStat.m_currParamTotalByte = m_context->dataLengths[0];
    }
}

template <typename HttpTool, typename HttpEncoder>
void CHttpClientT<HttpTool, HttpEncoder>::EndPostContext() {
    // Clears both statistics too, so QueryPostStat reports an inactive post afterwards.
    m_context.reset();
    m_stat = PostStat();
    m_startStat = PostStat();
}

template <typename HttpTool, typename HttpEncoder>
bool CHttpClientT<HttpTool, HttpEncoder>::AbortPost() {
    // Returns whether a post was active. Ending one that never started has no effect.
    const bool wasActive = m_context != nullptr;
    EndPostContext();
    return wasActive;
}

template <typename HttpTool, typename HttpEncoder>
void CHttpClientT<HttpTool, HttpEncoder>::QueryPostStat(PostStat& stat) const {
    // Until the first BeginParam raises m_postedCount, the prepared start statistics are reported.
    // With no parameters the live ones are always reported.
    const bool notStarted = m_context && !m_params.Empty() && m_stat.m_postedCount == 0;
    stat = notStarted ? m_startStat : m_stat;
}

template <typename HttpTool, typename HttpEncoder>
auto CHttpClientT<HttpTool, HttpEncoder>::ContinuePost(DWORD bytesDesired)
    -> std::unique_ptr<Response> {
    return Guarded([&]() -> std::unique_ptr<Response> {
        if (bytesDesired == 0) {
            // A zero request would let WriteCurrentData make no progress.
            HttpTool::ThrowException(
                StringType("CHttpClientT::_ProceedUploadContext: nDesired can not be zero."));
        }
        if (!m_context) {
            HttpTool::ThrowException(HTTPCLIENT_ERR_POST_NOT_STARTED);
        }
        try {
            // Each call does one step and returns nullptr, except the final call, which returns
            // the response.
            return m_urlEncodedPost ? _ProceedPostContext(bytesDesired)
                                    : _ProceedUploadContext(bytesDesired);
        } catch (...) {
            EndPostContext();  // a failed step leaves no handle open
            throw;
        }
    });
}

template <typename HttpTool, typename HttpEncoder>
auto CHttpClientT<HttpTool, HttpEncoder>::FinishPost() -> std::unique_ptr<Response> {
    // EndRequest closes the body; the Response is built from the same three handles.
    Handles& h = m_context->handles;
    CHttpToolA::EndRequest(h.request);
    auto response = std::make_unique<Response>(h.internet, h.connection, h.request, m_codePage);
    // Cleared before EndPostContext, so the context's destructor closes only files and not the
    // handles now held by the response.
    h = Handles();  // the response owns them now
    EndPostContext();
    return response;
}

template <typename HttpTool, typename HttpEncoder>
auto CHttpClientT<HttpTool, HttpEncoder>::_ProceedUploadContext(DWORD bytesDesired)
    -> std::unique_ptr<Response> {
    // For one multipart text parameter "a"="xy": the first call writes its head, the second writes
    // 2 bytes and the part end, the third writes the closing, and the fourth finishes.
    if (m_stat.m_actualPostedByte == m_stat.m_actualTotalByte) {
        return FinishPost();
    }
    if (m_params.Empty()) {
        // With no parameters, the empty form is the whole body, so the next call finishes.
        _WritePost(multipart::EmptyForm(NarrowBoundary()), false);
    } else if (CurrentParamUnfinished()) {
        WriteCurrentData(bytesDesired);
    } else if (m_stat.m_postedCount < m_stat.m_totalCount) {
        BeginParam(m_stat.m_postedCount);
    } else {
        _WritePost(multipart::Closing(NarrowBoundary()), false);
    }
    return nullptr;
}

template <typename HttpTool, typename HttpEncoder>
auto CHttpClientT<HttpTool, HttpEncoder>::_ProceedPostContext(DWORD bytesDesired)
    -> std::unique_ptr<Response> {
    // No closing follows: the last parameter's data brings the posted bytes to the total.
    if (m_stat.m_actualPostedByte == m_stat.m_actualTotalByte) {
        return FinishPost();
    }
    if (CurrentParamUnfinished()) {
        WriteCurrentData(bytesDesired);
    } else if (m_stat.m_postedCount < m_stat.m_totalCount) {
        BeginParam(m_stat.m_postedCount);
    }
    return nullptr;
}

// Writes the head of the index-th parameter and makes it the current one.
template <typename HttpTool, typename HttpEncoder>
void CHttpClientT<HttpTool, HttpEncoder>::BeginParam(DWORD index) {
    PostContext& context = *m_context;
    const auto& [name, param] = m_params.At(index);
    const StringType value = param.szValue.value_or(StringType());
    const bool isFile = !m_urlEncodedPost && (param.dwFlag & ParamFile);
    std::string head;
    if (m_urlEncodedPost) {
        // Encoded with the same choice of function as when the length was measured, so the value
        // has exactly dataLengths[index] bytes.
        context.value = param.dwFlag & ParamEncodedValue
                            ? EncodeText(value)
                            : HttpEncoder::UrlEncodeA(value, m_useUtf8, m_codePage);
        // The first pair has no leading "&", matching how StartPostContext counted it.
        head = (index > 0 ? "&" : "") + context.names[index] + "=";
    } else if (isFile) {
        head = multipart::FileHead(NarrowBoundary(), EncodeText(name), EncodeText(value),
                                   context.mimeTypes[index].toStdString());
    } else {
        context.value = EncodeText(value);
        head = multipart::TextHead(NarrowBoundary(), EncodeText(name));
    }
    // Resets the positions left over from the previous parameter, so a new file starts with a
    // fresh read.
    context.valuePos = 0;
    context.readPos = context.readLength = 0;
    context.current = index;
    m_stat.m_currParam = name;
    m_stat.m_currFile = isFile ? std::optional<StringType>(value) : std::nullopt;
    m_stat.m_currParamTotalByte = context.dataLengths[index];
    m_stat.m_currParamPostedByte = 0;
    // Counts parameters begun, not finished: the index of the next parameter equals this count.
    ++m_stat.m_postedCount;
    if (isFile) {
        ++m_stat.m_postedFileCount;
    }
    _WritePost(head, false);
    if (!m_urlEncodedPost && context.dataLengths[index] == 0) {
        // A part with no data gets its end right after its head.
        _WritePost(std::string(multipart::kPartEnd), false);
    }
}

// Sends at most bytesDesired data bytes of the current parameter: a file
// read in blocks of at most 0xE000 bytes (a block serves several small steps),
// a text value from its encoded form.
template <typename HttpTool, typename HttpEncoder>
void CHttpClientT<HttpTool, HttpEncoder>::WriteCurrentData(DWORD bytesDesired) {
    PostContext& context = *m_context;
    // Capped at what the parameter still has unsent, so a large request never runs into the next
    // part.
    DWORD count =
        std::min(bytesDesired, m_stat.m_currParamTotalByte - m_stat.m_currParamPostedByte);
    const int file = context.files[context.current];
    if (m_stat.m_currFile && file >= 0) {
        if (context.readBuffer.empty()) {
            context.readBuffer.resize(HTTPCLIENT_POSTCNTX_BUFF_SIZE);
        }
        // If the buffer holds 0xE000 (57344) bytes, a 100000-byte file with 70000 requested sends
        // 57344, then reads 42656 and sends 12656. The remaining 30000 bytes serve the next step.
        while (count > 0) {
            if (context.readPos == context.readLength) {
                // Nothing read is left unsent, so the unsent data is the unread file.
                const DWORD block =
                    std::min(m_stat.m_currParamTotalByte - m_stat.m_currParamPostedByte,
                             HTTPCLIENT_POSTCNTX_BUFF_SIZE);
                // A short read means the file no longer matches the size measured at the start;
                // the error ends the post.
                if (HttpTool::ReadFile(file, context.readBuffer.data(), block) != block) {
                    HttpTool::ThrowException(HTTPCLIENT_ERR_READ_UNEXPECTED_SIZE);
                }
                context.readPos = 0;
                context.readLength = block;
            }
            const DWORD piece = std::min(count, context.readLength - context.readPos);
            _WritePost(context.readBuffer.data() + context.readPos, piece, true);
            context.readPos += piece;
            count -= piece;
        }
    } else {
        // Text data is sent straight from its encoded form, continuing where the last step
        // stopped.
        _WritePost(context.value.data() + context.valuePos, count, true);
        context.valuePos += count;
    }
    // In a multipart body, the part end follows the parameter's last data byte in the same step.
    if (!m_urlEncodedPost && m_stat.m_currParamPostedByte == m_stat.m_currParamTotalByte) {
        _WritePost(std::string(multipart::kPartEnd), false);
    }
}

template <typename HttpTool, typename HttpEncoder>
void CHttpClientT<HttpTool, HttpEncoder>::_WritePost(const void* data, DWORD length, bool isData) {
    // Every byte counts towards m_actualPostedByte. Only data bytes count towards the overall and
    // per-parameter data totals that steps and statistics compare.
    CHttpToolA::WritePost(m_context->handles.request, data, length);
    m_stat.m_actualPostedByte += length;
    if (isData) {
        m_stat.m_postedByte += length;
        m_stat.m_currParamPostedByte += length;
    }
}

// Explicit instantiation for the wide tool and encoder, so other files can use the member
// definitions kept in this file.
template class CHttpClientT<CHttpToolW, CHttpEncoderW>;

}  // namespace Kesto
