#pragma once
// The service's records: accounts, access tokens, albums, photos and videos,
// kept as three JSON documents in the data folder:
//   accounts.json  e-mail, password hash, applications allowed (mode 0600)
//   tokens.json    SHA-256 of each access token, its account and application (0600)
//   media.json     albums with their photos, videos with title and description
// and the uploaded files themselves under media/, named by their ids.
//
// Thread use: one Store is shared by every request thread; each operation
// takes its lock. The command-line tools change the same documents while
// the service runs: every change is a read-modify-write under a lock file,
// and every read first picks up a document that was replaced on disk.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

namespace socialhub {

namespace fs = std::filesystem;

struct Album {
    std::string id;
    std::string name;
};

struct MediaItem {
    std::string id;
    std::string file;  // name inside media/, made by the service
    std::string type;  // MIME type told from the content
    std::uint64_t size = 0;
    std::string title, description;  // videos only
};

struct AlbumWithPhotos {
    Album album;
    std::vector<MediaItem> photos;
};

struct TokenInfo {
    std::string id;  // a short name for listing and revoking; not the token
    std::string email;
    std::string app;
    std::int64_t created = 0;  // seconds since the epoch
};

enum class LoginCheck { Accepted, UnknownEmail, WrongPassword, OldPassword };

// One JSON document on disk with its last loaded content.
class JsonDocument {
public:
    JsonDocument(fs::path path, mode_t mode, const char* rootMember);
    // Loads the document when it changed on disk since the last load. False
    // when it exists but cannot be read or parsed; the last content stays.
    bool Refresh();
    Json::Value& Root() { return m_root; }
    bool Save();

private:
    fs::path m_path;
    mode_t m_mode;
    const char* m_member;
    Json::Value m_root;
    ino_t m_inode = 0;
    std::int64_t m_mtimeNs = -1;
    off_t m_fileSize = -1;
};

class Store {
public:
    // Makes the folders. Throws std::runtime_error when the data folder cannot
    // be used or one of its documents is unreadable: the service must not
    // start over records it cannot read, nor write over them.
    explicit Store(const fs::path& dataFolder);

    const fs::path& DataFolder() const { return m_folder; }
    fs::path MediaFolder() const { return m_folder / "media"; }
    fs::path IncomingFolder() const { return m_folder / "incoming"; }

    // Accounts. E-mail addresses are compared without regard to ASCII case.
    // AddAccount gives a new account the albums "Webcam Photos" and "Family".
    enum class AccountResult { Done, Exists, Unknown, Invalid, Failed };
    AccountResult AddAccount(const std::string& email, const std::string& password);
    AccountResult SetPassword(const std::string& email, const std::string& password);
    LoginCheck CheckLogin(const std::string& email, const std::string& password,
                          std::string& accountId);
    std::string EmailOf(const std::string& accountId);
    bool HasAllowed(const std::string& accountId, const std::string& app);
    bool Allow(const std::string& accountId, const std::string& app);

    // Tokens. IssueToken returns the token itself, which is stored nowhere.
    std::string IssueToken(const std::string& accountId, const std::string& app);
    std::optional<std::string> AccountOfToken(const std::string& token);
    std::vector<TokenInfo> ListTokens();
    // Revokes the token with this id, or every token of the account with this
    // e-mail address; returns how many were revoked.
    int Revoke(const std::string& idOrEmail);

    // Albums and media of one account.
    std::vector<Album> AlbumsOf(const std::string& accountId);
    bool OwnsAlbum(const std::string& accountId, const std::string& albumId);
    // Records a file already moved into media/; false when the album is gone
    // or the index cannot be written (the caller then removes the file).
    bool AddPhoto(const std::string& accountId, const std::string& albumId, const MediaItem& item);
    bool AddVideo(const std::string& accountId, const MediaItem& item);
    std::vector<AlbumWithPhotos> PhotosOf(const std::string& accountId);
    std::vector<MediaItem> VideosOf(const std::string& accountId);
    // A photo or video of this account by id.
    std::optional<MediaItem> FindMedia(const std::string& accountId, const std::string& id);

    // Removes files in media/ that no record names: uploads whose record was
    // never written because the service stopped in between. Only the serving
    // process calls it, before it serves.
    void RemoveUnlistedMedia();

    static bool ValidEmail(const std::string& email);

private:
    Json::Value* FindAccountByEmail(const std::string& email);
    Json::Value* FindAccountById(const std::string& id);

    fs::path m_folder;
    std::mutex m_mutex;
    JsonDocument m_accounts;
    JsonDocument m_tokens;
    JsonDocument m_media;
};

}  // namespace socialhub
