// The household's view of what was shared: after logging in with the same
// form, "/" shows the albums with their photos and the videos with their
// title and description. Files are served only by id, only to their owner,
// with the type told from their content and never as a page.

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "tools/socialhub/Hub.h"

namespace socialhub {

namespace {

// Upper bound on one read in the media content provider: for a requested length of 1,000,000 bytes
// each call reads at most 262,144, and the library calls back for the rest.
constexpr size_t kServeBlock = 256 * 1024;

// Without a session the answer is the login form, with status 200 and "/" as the page to return
// to; otherwise the page lists the account's albums, then its videos, with stored texts escaped
// before they go into the HTML.
void ShowGallery(Hub& hub, const httplib::Request& req, httplib::Response& res) {
    auto session = hub.sessions.Find(req.get_header_value("Cookie"));
    if (!session) {
        SendLoginPage(res, 200, "", "/");
        return;
    }
    std::string body = "<h1>Shared with socialhub</h1><p>" +
                       HtmlEscape(hub.store.EmailOf(session->accountId)) +
                       " &middot; <a href=\"/logout\">Log out</a></p>";
    // An album with no photos still gets its heading, followed by the empty note.
    for (const auto& album : hub.store.PhotosOf(session->accountId)) {
        body += "<h2>" + HtmlEscape(album.album.name) + "</h2>";
        if (album.photos.empty()) {
            body += "<p>No photos yet.</p>";
        }
        for (const auto& photo : album.photos) {
            body += "<a href=\"/media/" + photo.id +
                    "\"><img loading=\"lazy\" alt=\"\" src=\"/media/" + photo.id + "\"></a>";
        }
    }
    body += "<h2>Videos</h2>";
    const auto videos = hub.store.VideosOf(session->accountId);
    if (videos.empty()) {
        body += "<p>No videos yet.</p>";
    }
    for (const auto& video : videos) {
        // An empty title is shown as "(untitled)"; the description is shown as stored, escaped.
        body += "<h3>" + HtmlEscape(video.title.empty() ? "(untitled)" : video.title) + "</h3><p>" +
                HtmlEscape(video.description) +
                "</p><video controls preload=\"metadata\" src=\"/media/" + video.id +
                "\"></video><p><a href=\"/media/" + video.id + "\">Download</a></p>";
    }
    SendPage(res, 200, "Albums", body);
}

// Refuses in order: no session (401), an id the index does not give for this account (404), a file
// that cannot be opened (404). Otherwise the file is streamed, not read whole.
void ServeMedia(Hub& hub, const httplib::Request& req, httplib::Response& res) {
    auto session = hub.sessions.Find(req.get_header_value("Cookie"));
    if (!session) {
        SendPage(res, 401, "Log in", "<p><a href=\"/\">Log in</a> to see this.</p>");
        return;
    }
    const std::string id = req.matches[1];
    auto item = id.find_first_not_of("0123456789") == std::string::npos
                    ? hub.store.FindMedia(session->accountId, id)
                    : std::nullopt;
    // The index names only files the service made itself: digits and an
    // extension of its own, inside media/.
    if (!item || item->file.find('/') != std::string::npos || item->file.find("..") == 0) {
        SendPage(res, 404, "Not found", "<p>No such photo or video.</p>");
        return;
    }
    int fd = ::open((hub.store.MediaFolder() / item->file).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SendPage(res, 404, "Not found", "<p>The file is missing.</p>");
        return;
    }
    // The descriptor is held by a shared pointer that is copied into the provider, so it stays
    // open while the library calls the provider and is closed when the last copy is dropped.
    auto file = std::shared_ptr<int>(new int(fd), [](int* p) {
        ::close(*p);
        delete p;
    });
    // With no sources allowed and a sandbox, a served file gets no scripts or subresources even if
    // a browser renders it; content the type test did not recognise is also offered as a download.
    res.set_header("Content-Security-Policy", "default-src 'none'; sandbox");
    if (item->type == "application/octet-stream") {
        res.set_header("Content-Disposition", "attachment");
    }
    res.set_content_provider(
        item->size, item->type, [file](size_t offset, size_t length, httplib::DataSink& sink) {
            std::string buffer(std::min(length, kServeBlock), '\0');
            // Reads at the offset the library asks for, so no file position is shared between
            // calls; a read of zero bytes or an error ends the response.
            ssize_t n = ::pread(*file, buffer.data(), buffer.size(), static_cast<off_t>(offset));
            if (n <= 0) {
                return false;
            }
            return sink.write(buffer.data(), static_cast<size_t>(n));
        });
}

}  // namespace

void AddGalleryRoutes(httplib::Server& server, Hub& hub) {
    server.Get("/", [&hub](const httplib::Request& req, httplib::Response& res) {
        ShowGallery(hub, req, res);
    });
    server.Get("/media/([0-9]+)", [&hub](const httplib::Request& req, httplib::Response& res) {
        ServeMedia(hub, req, res);
    });
}

}  // namespace socialhub
