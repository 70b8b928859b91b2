#pragma once
// The user's album list from the graph interface: fetched on a worker
// thread, kept as the answer's text, and read with JsonCpp into the album
// names and ids, in the order of the answer.
//
// Threads: the worker writes the album data and then posts
// UWM_ALBUMS_LOADED; the window reads the data only after that message.

#include <QString>
#include <QStringList>
#include <thread>

namespace Json {
class Value;
}
class QWidget;

// The album names in answer order, and the id of each at the same index:
// two albums of one name stay two albums.
extern QStringList g_albumNames;
extern QStringList g_albumIds;
// The last album answer: status line, the listed headers, an empty line and
// the body text. Every request replaces it.
extern QString g_albumResponse;

enum class AlbumListResult {
    Listed,      // the answer held an album list (which may be empty)
    EmptyInput,  // nothing to read
    NotJson,     // the body is not JSON (or was not text)
    OtherShape,  // JSON, but no "data" array of albums
};

// Reads g_albumResponse into g_albumNames and g_albumIds, which are emptied
// first. An answer that cannot be read leaves them empty and is told to the
// user in a message box (through platform/ui) with owner and caption.
AlbumListResult ParseAlbumList(QWidget* owner = nullptr, const QString& caption = {});

// Collects, depth first, every object's "id" and "name" (both non-empty
// strings; an object with only one of them adds neither), walking its
// members in sorted order, "data" members, and arrays in index order.
void WalkAlbumJson(const Json::Value& value, QStringList& ids, QStringList& names);

// The worker's body: GET url, keep the answer in g_albumResponse, parse it,
// post UWM_ALBUMS_LOADED (ALBUMS_READY, or 0 when the request failed) to
// window.
void AlbumRequestThread(const QString& url, QWidget* window, const QString& caption);

// Starts AlbumRequestThread; not joinable when it could not be started. The
// caller joins it after UWM_ALBUMS_LOADED, and before the window goes away.
std::thread StartAlbumRequest(const QString& url, QWidget* window, const QString& caption);
