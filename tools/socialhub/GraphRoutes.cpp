// The graph routes the program calls with an access token: the album list,
// a photo into an album, a video with its title and description. Uploads
// are streamed part by part into a private file and only become visible
// once complete; every refusal leaves nothing on disk.

#include <json/writer.h>

#include <regex>

#include "tools/socialhub/Files.h"
#include "tools/socialhub/Hub.h"
#include "tools/socialhub/MediaType.h"
#include "tools/socialhub/Secrets.h"

namespace socialhub {

namespace {

// Uploaded items get ids of this many random digits, and the id also names the stored file.
constexpr size_t kIdDigits = 15;
// Only the multipart part with this name is written to the file; other parts are read and counted
// but dropped.
constexpr const char* kUploadPart = "Test";
// A refused upload's body up to this length is read and dropped, so that the
// answer reaches a client that sends its body without waiting for one; a
// longer body is left unread and its connection ends.
constexpr long long kDrainLimit = 16ll << 20;

// Reads and discards the body only when its announced length is 0 to kDrainLimit; chunked bodies
// (-1), malformed lengths (-2) and larger ones are left unread. Multipart bodies go through the
// multipart reader, others through the plain one.
void DrainBody(const httplib::Request& req, const httplib::ContentReader& reader) {
    const long long length = ContentLength(req);
    if (length < 0 || length > kDrainLimit) {
        return;
    }
    auto drop = [](const char*, size_t) { return true; };
    if (req.is_multipart_form_data()) {
        reader([](const httplib::MultipartFormData&) { return true; }, drop);
    } else {
        reader(drop);
    }
}

// Compact JSON with no indentation; non-ASCII text is written as UTF-8 rather than as escapes.
std::string WriteJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

// Album ids must be one to 32 digits; an empty string is refused.
bool IsDigits(const std::string& text) {
    return !text.empty() && text.size() <= 32 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

// Which upload a request is, from its path.
struct UploadTarget {
    bool upload = false;
    bool video = false;
    std::string albumId;
};

// "/me/videos" is tested first, so it is a video upload; any other single segment before "/photos"
// is a photo upload into that album. For example "/me/photos" gives albumId "me", which the
// preflight later refuses as not digits. Paths matching neither leave upload false.
UploadTarget TargetOf(const httplib::Request& req) {
    static const std::regex photos("^/([^/]+)/photos$");
    UploadTarget target;
    std::smatch match;
    if (req.path == "/me/videos") {
        target.upload = target.video = true;
    } else if (std::regex_match(req.path, match, photos)) {
        target.upload = true;
        target.albumId = match[1];
    }
    return target;
}

// Answers {"data":[{"id":..,"name":..}]} for the token's account, with an empty array when it has
// no albums; a badly encoded query gets 400 and an unknown token 401 with code 190.
void ListAlbums(Hub& hub, const httplib::Request& req, httplib::Response& res) {
    auto fields = ParseQuery(QueryOf(req.target), false);
    if (!fields) {
        SendJsonError(res, 400, "The address is not correctly encoded.");
        return;
    }
    auto account = hub.store.AccountOfToken(FieldValue(*fields, "access_token"));
    if (!account) {
        SendJsonError(res, 401, "Invalid OAuth access token.", 190);
        return;
    }
    Json::Value root(Json::objectValue);
    root["data"] = Json::Value(Json::arrayValue);
    for (const auto& album : hub.store.AlbumsOf(*account)) {
        Json::Value entry(Json::objectValue);
        entry["id"] = album.id;
        entry["name"] = album.name;
        root["data"].append(entry);
    }
    SendJson(res, WriteJson(root));
}

void Upload(Hub& hub, const httplib::Request& req, httplib::Response& res,
            const httplib::ContentReader& reader) {
    std::string accountId;
    // A refusal leaves its answer in res. For every status but 413 the body is drained, and the
    // status is saved and put back around the drain so that the preflight's status is the one
    // sent.
    if (PreflightUpload(hub, req, res, &accountId) != 0) {
        if (res.status != 413) {
            const int status = res.status;
            DrainBody(req, reader);
            res.status = status;
        }
        return;
    }
    const UploadTarget target = TargetOf(req);
    VideoQuery texts;
    if (target.video) {
        texts = *ParseVideoQuery(QueryOf(req.target));  // checked by the preflight
    }
    if (!req.is_multipart_form_data()) {
        SendJsonError(res, 400, "The upload must be a multipart form.");
        return;
    }
    // Bytes go to a file in the incoming folder and reach the media folder only through Commit,
    // after all the checks below pass.
    IncomingFile file(hub.store.IncomingFolder());
    if (!file.IsOpen()) {
        SendJsonError(res, 500, "The service cannot store the upload.");
        return;
    }
    bool inFile = false, sawFile = false, duplicate = false, tooLarge = false, writeFailed = false;
    std::uint64_t received = 0;
    const bool ok = reader(
        [&](const httplib::MultipartFormData& part) {
            // Each part header resets inFile; a second part named kUploadPart sets duplicate and
            // stops the read, while parts with other names are allowed.
            inFile = part.name == kUploadPart;
            duplicate = inFile && sawFile;
            sawFile = sawFile || inFile;
            return !duplicate;
        },
        [&](const char* data, size_t length) {
            // Bytes of every part count toward hub.maxUpload, not just the file's, and this count
            // also bounds chunked bodies whose length the preflight could not check.
            received += length;
            if (received > hub.maxUpload) {
                tooLarge = true;
                return false;
            }
            if (inFile && !file.Write(data, length)) {
                writeFailed = true;
                return false;
            }
            return true;
        });
    // Size and write failures are tested before !ok because both make the reader stop and would
    // otherwise be reported as a malformed form; a status of 413 already set on res is also
    // answered as too large.
    if (tooLarge || res.status == 413) {
        SendJsonError(res, 413, "The upload is larger than this service accepts.");
        return;
    }
    if (writeFailed) {
        SendJsonError(res, 500, "The service cannot store the upload.");
        return;
    }
    if (!ok || duplicate) {
        SendJsonError(res, 400, "The multipart form is malformed.");
        return;
    }
    if (!sawFile) {
        SendJsonError(res, 400, "The form has no \"Test\" part.");
        return;
    }
    if (file.Size() == 0) {
        SendJsonError(res, 400, "The uploaded file is empty.");
        return;
    }
    // The type comes from the file's first bytes, so the stored extension and the served type do
    // not depend on the client's file name.
    const MediaType type = TellMediaType(file.Head());
    MediaItem item;
    item.id = RandomDigits(kIdDigits);
    // For example, id "123456789012345" with a JPEG gives the file "123456789012345.jpg"; the size
    // is the byte count actually written.
    item.file = item.id + type.extension;
    item.type = type.mime;
    item.size = file.Size();
    item.title = texts.title;
    item.description = texts.description;
    const auto finalPath = hub.store.MediaFolder() / item.file;
    if (!file.Commit(finalPath)) {
        SendJsonError(res, 500, "The service cannot store the upload.");
        return;
    }
    // If the index cannot record the item, the committed file is removed again so that no file
    // stays in the media folder without an entry.
    const bool recorded = target.video ? hub.store.AddVideo(accountId, item)
                                       : hub.store.AddPhoto(accountId, target.albumId, item);
    if (!recorded) {
        std::error_code ignored;
        std::filesystem::remove(finalPath, ignored);
        SendJsonError(res, 500, "The service cannot record the upload.");
        return;
    }
    Json::Value answer(Json::objectValue);
    answer["id"] = item.id;
    // Photo answers also carry post_id, which is the account id and the item id joined by "_";
    // video answers carry only id.
    if (!target.video) {
        answer["post_id"] = accountId + "_" + item.id;
    }
    SendJson(res, WriteJson(answer));
}

}  // namespace

// Checks run in a fixed order: the query (400), the token (401), for photos the album id's form
// and ownership (404), then Content-Length, where a malformed header gets 400 and a length above
// hub.maxUpload gets 413. A chunked body (-1) passes here and is bounded while it streams. The
// account id is written only on success and only when the pointer is set.
int PreflightUpload(Hub& hub, const httplib::Request& req, httplib::Response& res,
                    std::string* accountId) {
    const UploadTarget target = TargetOf(req);
    std::string token;
    if (target.video) {
        auto query = ParseVideoQuery(QueryOf(req.target));
        if (!query) {
            SendJsonError(res, 400, "The address is not correctly encoded.");
            return 400;
        }
        token = query->token;
    } else {
        auto fields = ParseQuery(QueryOf(req.target), false);
        if (!fields) {
            SendJsonError(res, 400, "The address is not correctly encoded.");
            return 400;
        }
        token = FieldValue(*fields, "access_token");
    }
    auto account = hub.store.AccountOfToken(token);
    if (!account) {
        SendJsonError(res, 401, "Invalid OAuth access token.", 190);
        return 401;
    }
    if (!target.video &&
        (!IsDigits(target.albumId) || !hub.store.OwnsAlbum(*account, target.albumId))) {
        SendJsonError(res, 404, "No such album.", 803);
        return 404;
    }
    const long long length = ContentLength(req);
    if (length == -2) {
        SendJsonError(res, 400, "The request's length is malformed.");
        return 400;
    }
    if (length >= 0 && static_cast<unsigned long long>(length) > hub.maxUpload) {
        SendJsonError(res, 413, "The upload is larger than this service accepts.");
        return 413;
    }
    if (accountId) {
        *accountId = *account;
    }
    return 0;
}

// Decides from the method and path alone, so it can be used before the body is read.
bool IsUploadRequest(const httplib::Request& req) {
    return req.method == "POST" && TargetOf(req).upload;
}

void AddGraphRoutes(httplib::Server& server, Hub& hub) {
    server.Get("/me/albums", [&hub](const httplib::Request& req, httplib::Response& res) {
        ListAlbums(hub, req, res);
    });
    auto upload = [&hub](const httplib::Request& req, httplib::Response& res,
                         const httplib::ContentReader& reader) { Upload(hub, req, res, reader); };
    server.Post("/me/videos", upload);
    // Both upload paths share one handler, which tells a video from a photo by running TargetOf on
    // the path again.
    server.Post("/([^/]+)/photos", upload);
}

}  // namespace socialhub
