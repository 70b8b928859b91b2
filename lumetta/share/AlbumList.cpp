/*
 * Fetches the album list over HTTP on a worker thread and rebuilds the answer as text in
 * g_albumResponse: status line, the kept headers, an empty line, then the body. That text is then
 * read back into the parallel g_albumIds and g_albumNames lists. AlbumRequestThread writes the
 * answer before it parses and posts UWM_ALBUMS_LOADED, so the window that receives the message
 * finds the lists complete. ParseAlbumList only reads the stored text, so it can also be run again
 * on an answer kept from before.
 */
#include "lumetta/share/AlbumList.h"

#include <json/reader.h>
#include <json/value.h>

#include <QWidget>
#include <exception>
#include <memory>
#include <sstream>
#include <system_error>

#include "lumetta/net/HttpClient.h"
#include "lumetta/share/ShareMessages.h"
#include "platform/ui/Dialogs.h"

// Index i of g_albumIds is the id of the album named at index i of g_albumNames; the two are only
// ever appended together.
QStringList g_albumNames;
QStringList g_albumIds;
QString g_albumResponse;

namespace {

// The headers of the answer kept with it, in this order.
const char* const kKeptHeaders[] = {
    "Server",  "Date",          "X-Powered-By", "Content-Length",    "Set-Cookie",
    "Expires", "Cache-control", "Connection",   "Transfer-Encoding", "Content-Type"};
constexpr Kesto::DWORD kReadStep = 10239;

// JsonCpp's const operator[] gives a null value for a missing member, so a missing or non-string
// member (a numeric id, say) becomes an empty string, which the walk treats as absent.
QString StringMember(const Json::Value& object, const char* name) {
    const Json::Value& member = object[name];
    return member.isString() ? QString::fromStdString(member.asString()) : QString();
}

}  // namespace

void WalkAlbumJson(const Json::Value& value, QStringList& ids, QStringList& names) {
    if (value.isArray()) {
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            WalkAlbumJson(value[i], ids, names);
        }
        return;
    }
    if (!value.isObject()) {
        return;
    }
    const QString id = StringMember(value, "id");
    const QString name = StringMember(value, "name");
    // Example: {"id":"7","name":"Trip"} adds "7" and "Trip", while {"id":"8"} adds nothing, so
    // both lists keep the same length.
    if (!id.isEmpty() && !name.isEmpty()) {
        ids.append(id);
        names.append(name);
    }
    // Only "data" is descended into; other members of an object are not walked, even when they are
    // arrays.
    if (value.isMember("data")) {
        WalkAlbumJson(value["data"], ids, names);
    }
}

AlbumListResult ParseAlbumList(QWidget* owner, const QString& caption) {
    g_albumNames.clear();
    g_albumIds.clear();
    // The body follows the head's empty line; JSON is UTF-8 whatever the
    // Content-Type names.
    const int headEnd = g_albumResponse.indexOf(QStringLiteral("\r\n\r\n"));
    // For "200 OK\r\nServer: x\r\n\r\n[...]", indexOf returns 17 and mid(21) is "[...]"; when
    // there is no empty line, the whole text is taken as the body.
    const std::string body =
        (headEnd >= 0 ? g_albumResponse.mid(headEnd + 4) : g_albumResponse).toUtf8().toStdString();
    const auto tell = [&](const char* text) {
        ui::MessageBox(owner, QString::fromLatin1(text), caption, ui::MB_ICONINFORMATION);
    };
    if (QString::fromStdString(body).trimmed().isEmpty()) {
        tell("Failed to read input or empty input:");
        return AlbumListResult::EmptyInput;
    }
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(body);
    // A non-text body was replaced by a "N bytes skipped.." line, and it lands here as NotJson.
    if (!Json::parseFromStream(builder, in, &root, &errors)) {
        tell("The album list could not be read: the answer is not JSON.");
        return AlbumListResult::NotJson;
    }
    if (!root.isObject() || !root["data"].isArray()) {
        tell("The album list could not be read: the answer holds no albums.");
        return AlbumListResult::OtherShape;
    }
    // The root itself is walked too, so a root object with its own string "id" and "name" comes
    // first in the lists, ahead of the "data" albums.
    WalkAlbumJson(root, g_albumIds, g_albumNames);
    return AlbumListResult::Listed;
}

void AlbumRequestThread(const QString& url, QWidget* window, const QString& caption) {
    // Cleared first, so a failed request leaves nothing of an earlier answer behind.
    g_albumResponse.clear();
    Kesto::CHttpClient client;
    std::unique_ptr<Kesto::CHttpResponse> response;
    try {
        client.SetUseUtf8();
        response = client.SendGet(url, Kesto::HTTPCLIENT_DEF_REQUEST_FLAGS);
        QString answer =
            QStringLiteral("%1 %2\r\n").arg(response->GetStatus()).arg(response->GetStatusText());
        // Headers the server did not send are left out; the kept ones appear in kKeptHeaders
        // order, not in the server's order.
        for (const char* name : kKeptHeaders) {
            if (auto value = response->GetHeader(QString::fromLatin1(name))) {
                answer += QStringLiteral("%1: %2\r\n").arg(QLatin1String(name), *value);
            }
        }
        answer += QStringLiteral("\r\n");
        // The body is kept only when Content-Type begins with "appli" in any case, for example
        // "application/json; charset=UTF-8"; with "text/html" or no header, the body becomes a
        // byte count.
        const bool text = response->GetHeader(QStringLiteral("Content-Type"))
                              .value_or(QString())
                              .startsWith(QStringLiteral("appli"), Qt::CaseInsensitive);
        QByteArray body;
        unsigned long long skipped = 0;
        Kesto::BYTE buffer[kReadStep + 1];
        // Reads until ReadContent returns 0; a non-text body is still read to its end, only
        // counted.
        while (Kesto::DWORD read = response->ReadContent(buffer, kReadStep)) {
            if (text) {
                body.append(reinterpret_cast<const char*>(buffer), read);
            } else {
                skipped += read;
            }
        }
        answer +=
            text ? QString::fromUtf8(body) : QStringLiteral("%1 bytes skipped..\r\n").arg(skipped);
        response.reset();
        // Assigned only after the whole body was read, so an exception part-way through a read
        // leaves g_albumResponse empty rather than half filled.
        g_albumResponse = answer;
    } catch (const std::exception&) {  // the client's own, or no memory
        response.reset();
        client.AbortPost();
        // lParam 0 tells the window that the request failed; the album lists keep whatever they
        // held, since ParseAlbumList is not reached.
        ui::PostMessage(window, UWM_ALBUMS_LOADED, 0, 0);
        return;
    }
    // The parse result is not passed on: the window gets ALBUMS_READY whatever the parse gave, and
    // learns the outcome from the lists, which a failed parse leaves empty.
    ParseAlbumList(window, caption);
    ui::PostMessage(window, UWM_ALBUMS_LOADED, 0, ALBUMS_READY);
}

std::thread StartAlbumRequest(const QString& url, QWidget* window, const QString& caption) {
    try {
        // std::thread's constructor throws std::system_error when no thread can be started; the
        // new thread gets its own copies of url and caption.
        return std::thread(AlbumRequestThread, url, window, caption);
    } catch (const std::system_error&) {
        return {};
    }
}
