/*
 * Keeps accounts, access tokens and albums with their media in three JSON documents in a private
 * data folder. Each JsonDocument holds a parsed copy and rereads its file only when the file's
 * inode, modification time or size has changed. Every change to a document follows one order: take
 * m_mutex, take the folder's lock file, Refresh, edit the root, then Save atomically. Reads take
 * only m_mutex and refresh, ignoring a failed refresh and using the last copy read.
 */
#include "tools/socialhub/Store.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

#include <json/reader.h>
#include <json/writer.h>

#include "tools/socialhub/Files.h"
#include "tools/socialhub/Secrets.h"

namespace socialhub {

namespace {

constexpr const char* kFirstAlbums[] = {"Webcam Photos", "Family"};
// Ids are 15 digits with no leading zero.
constexpr size_t kIdDigits = 15;
// Every dialog that ends in a token makes a new one; the oldest of one
// account and application go once there are this many.
constexpr size_t kTokensPerApp = 20;
// These hashes are kept besides the current one, newest first, so a login with a recent password
// can be told apart from a wrong one.
constexpr size_t kPreviousPasswords = 3;

// Handles ASCII only; other bytes stay as they are, so addresses match case-insensitively only in
// their ASCII letters.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Missing members read as "" or 0 through jsoncpp's conversions of null.
MediaItem ItemFromJson(const Json::Value& v) {
    MediaItem item;
    item.id = v["id"].asString();
    item.file = v["file"].asString();
    item.type = v["type"].asString();
    item.size = v["size"].asUInt64();
    item.title = v["title"].asString();
    item.description = v["description"].asString();
    return item;
}

Json::Value ItemToJson(const MediaItem& item, const std::string& accountId, bool video) {
    Json::Value v(Json::objectValue);
    v["id"] = item.id;
    v["account"] = accountId;
    v["file"] = item.file;
    v["type"] = item.type;
    v["size"] = Json::UInt64(item.size);
    // Records the time of this call, in seconds since system_clock's epoch.
    v["created"] = Json::Int64(Now());
    // Only videos carry a title and description; photo entries leave them out.
    if (video) {
        v["title"] = item.title;
        v["description"] = item.description;
    }
    return v;
}

// The lock file serialises changes with the command-line tools.
std::unique_ptr<FileLock> LockDocuments(const fs::path& folder) {
    // The returned lock lives until the caller's scope ends, so it spans the caller's Refresh,
    // edit and Save.
    return std::make_unique<FileLock>(folder / ".lock");
}

}  // namespace

JsonDocument::JsonDocument(fs::path path, mode_t mode, const char* rootMember)
    : m_path(std::move(path)), m_mode(mode), m_member(rootMember), m_root(Json::objectValue) {
    // Until a file exists, the root is this empty shape, such as {"accounts": []}.
    m_root[m_member] = Json::Value(Json::arrayValue);
}

bool JsonDocument::Refresh() {
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0) {
        // Any other stat error fails and leaves the cached copy in place.
        return errno == ENOENT;  // not written yet: the empty document stands
    }
    // Combines seconds and nanoseconds into one number, so 12 s and 5 ns give 12000000005.
    const std::int64_t mtime = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    // The cached root is reused only when all three values match; a difference in any one rereads
    // the file.
    if (st.st_ino == m_inode && mtime == m_mtimeNs && st.st_size == m_fileSize) {
        return true;
    }
    auto text = ReadWholeFile(m_path);
    if (!text) {
        return false;
    }
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text->data(), text->data() + text->size(), &root, &errors) ||
        !root.isObject() || !root[m_member].isArray()) {
        // A file that fails to parse or lacks the array leaves both the root and the stamps as
        // they were, so the next call tries again.
        return false;
    }
    m_root = std::move(root);
    m_inode = st.st_ino;
    m_mtimeNs = mtime;
    m_fileSize = st.st_size;
    return true;
}

bool JsonDocument::Save() {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = " ";
    builder["emitUTF8"] = true;
    if (!WriteFileAtomically(m_path, Json::writeString(builder, m_root) + "\n", m_mode)) {
        return false;
    }
    // Resetting the inode forces the following Refresh to read back what was written, which makes
    // m_root exactly the file's content.
    m_inode = 0;  // picked up again by the next Refresh
    return Refresh();
}

Store::Store(const fs::path& dataFolder)
    : m_folder(dataFolder),
      m_accounts(dataFolder / "accounts.json", 0600, "accounts"),
      m_tokens(dataFolder / "tokens.json", 0600, "tokens"),
      m_media(dataFolder / "media.json", 0600, "albums") {
    // A folder that can't be made, or a document that exists but can't be read or parsed, stops
    // construction with an exception. Missing documents start empty.
    if (!MakePrivateFolder(m_folder) || !MakePrivateFolder(MediaFolder()) ||
        !MakePrivateFolder(IncomingFolder())) {
        throw std::runtime_error("cannot make the data folder " + m_folder.string());
    }
    for (auto* doc : {&m_accounts, &m_tokens, &m_media}) {
        if (!doc->Refresh()) {
            throw std::runtime_error("a document in " + m_folder.string() +
                                     " cannot be read; it is left as it is");
        }
    }
    // This is set in memory only; it reaches the file with the next Save of the media document.
    if (!m_media.Root()["videos"].isArray()) {
        m_media.Root()["videos"] = Json::Value(Json::arrayValue);
    }
}

bool Store::ValidEmail(const std::string& email) {
    // At most 254 characters are accepted, and an "@" must appear somewhere, with no other check
    // of the address's form.
    if (email.empty() || email.size() > 254 || email.find('@') == std::string::npos) {
        return false;
    }
    return std::none_of(email.begin(), email.end(), [](char c) {
        // Refuses control characters, space, DEL and '"'; bytes from 0x80 up pass.
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '"';
    });
}

// The pointer is into m_accounts' root, so the caller must hold m_mutex and use it before the next
// Refresh or Save replaces the root.
Json::Value* Store::FindAccountByEmail(const std::string& email) {
    const std::string wanted = Lower(email);
    for (auto& account : m_accounts.Root()["accounts"]) {
        if (Lower(account["email"].asString()) == wanted) {
            return &account;
        }
    }
    return nullptr;
}

Json::Value* Store::FindAccountById(const std::string& id) {
    for (auto& account : m_accounts.Root()["accounts"]) {
        if (account["id"].asString() == id) {
            return &account;
        }
    }
    return nullptr;
}

Store::AccountResult Store::AddAccount(const std::string& email, const std::string& password) {
    if (!ValidEmail(email) || password.empty()) {
        return AccountResult::Invalid;
    }
    // The slow hash runs before either lock is taken.
    const std::string hash = HashPassword(password);
    if (hash.empty()) {
        return AccountResult::Failed;
    }
    std::lock_guard lock(m_mutex);
    auto fileLock = LockDocuments(m_folder);
    // Both documents are reread under the file lock, so the duplicate check and the append see the
    // latest writes of the command-line tools.
    if (!m_accounts.Refresh() || !m_media.Refresh()) {
        return AccountResult::Failed;
    }
    // Duplicates are found regardless of ASCII case.
    if (FindAccountByEmail(email)) {
        return AccountResult::Exists;
    }
    Json::Value account(Json::objectValue);
    account["id"] = RandomDigits(kIdDigits);
    account["email"] = email;
    account["password"] = hash;
    account["previous"] = Json::Value(Json::arrayValue);
    account["allowed"] = Json::Value(Json::arrayValue);
    // The albums come first: an account without its albums must never appear.
    for (const char* name : kFirstAlbums) {
        Json::Value album(Json::objectValue);
        album["id"] = RandomDigits(kIdDigits);
        album["account"] = account["id"];
        album["name"] = name;
        album["photos"] = Json::Value(Json::arrayValue);
        m_media.Root()["albums"].append(album);
    }
    // If this save succeeds but the accounts save then fails, the new albums stay, owned by an id
    // that no account has.
    if (!m_media.Save()) {
        return AccountResult::Failed;
    }
    m_accounts.Root()["accounts"].append(account);
    return m_accounts.Save() ? AccountResult::Done : AccountResult::Failed;
}

Store::AccountResult Store::SetPassword(const std::string& email, const std::string& password) {
    if (password.empty()) {
        return AccountResult::Invalid;
    }
    const std::string hash = HashPassword(password);
    if (hash.empty()) {
        return AccountResult::Failed;
    }
    std::lock_guard lock(m_mutex);
    auto fileLock = LockDocuments(m_folder);
    if (!m_accounts.Refresh()) {
        return AccountResult::Failed;
    }
    Json::Value* account = FindAccountByEmail(email);
    // Returns Unknown when no account has the address in any ASCII case; the address's form is not
    // checked here.
    if (!account) {
        return AccountResult::Unknown;
    }
    // The old current hash goes first, then older ones until three are kept. Previous [h2,h1,h0]
    // with current h3 and new h4 becomes [h3,h2,h1], with h4 current.
    Json::Value previous(Json::arrayValue);
    previous.append((*account)["password"]);
    for (const auto& old : (*account)["previous"]) {
        if (previous.size() < kPreviousPasswords) {
            previous.append(old);
        }
    }
    (*account)["previous"] = previous;
    (*account)["password"] = hash;
    return m_accounts.Save() ? AccountResult::Done : AccountResult::Failed;
}

LoginCheck Store::CheckLogin(const std::string& email, const std::string& password,
                             std::string& accountId) {
    std::string current;
    std::vector<std::string> previous;
    {
        std::lock_guard lock(m_mutex);
        // A failed refresh is ignored, and the last copy read is checked.
        m_accounts.Refresh();
        Json::Value* account = FindAccountByEmail(email);
        if (!account) {
            return LoginCheck::UnknownEmail;
        }
        // This is set before the password check, so it holds the account even when the result is
        // WrongPassword or OldPassword.
        accountId = (*account)["id"].asString();
        current = (*account)["password"].asString();
        for (const auto& old : (*account)["previous"]) {
            previous.push_back(old.asString());
        }
    }
    // The slow hashes run outside the lock, so that logins do not queue.
    if (VerifyPassword(password, current)) {
        return LoginCheck::Accepted;
    }
    // Old hashes are tried only after the current one fails; a match here means the password has
    // since been replaced.
    for (const auto& old : previous) {
        if (VerifyPassword(password, old)) {
            return LoginCheck::OldPassword;
        }
    }
    return LoginCheck::WrongPassword;
}

std::string Store::EmailOf(const std::string& accountId) {
    std::lock_guard lock(m_mutex);
    m_accounts.Refresh();
    Json::Value* account = FindAccountById(accountId);
    // Returns "" when no account has the id.
    return account ? (*account)["email"].asString() : std::string();
}

bool Store::HasAllowed(const std::string& accountId, const std::string& app) {
    std::lock_guard lock(m_mutex);
    m_accounts.Refresh();
    Json::Value* account = FindAccountById(accountId);
    if (!account) {
        return false;
    }
    for (const auto& allowed : (*account)["allowed"]) {
        if (allowed.asString() == app) {
            return true;
        }
    }
    return false;
}

bool Store::Allow(const std::string& accountId, const std::string& app) {
    std::lock_guard lock(m_mutex);
    auto fileLock = LockDocuments(m_folder);
    if (!m_accounts.Refresh()) {
        return false;
    }
    Json::Value* account = FindAccountById(accountId);
    if (!account) {
        return false;
    }
    // Allowing twice keeps one entry and writes nothing the second time.
    for (const auto& allowed : (*account)["allowed"]) {
        if (allowed.asString() == app) {
            return true;
        }
    }
    (*account)["allowed"].append(app);
    return m_accounts.Save();
}

std::string Store::IssueToken(const std::string& accountId, const std::string& app) {
    // The token is generated before locking, and only its SHA-256 is written.
    const std::string token = RandomHex(kTokenBytes);
    std::lock_guard lock(m_mutex);
    auto fileLock = LockDocuments(m_folder);
    if (!m_tokens.Refresh()) {
        return {};
    }
    Json::Value& tokens = m_tokens.Root()["tokens"];
    Json::Value kept(Json::arrayValue);
    size_t same = 0;
    for (const auto& t : tokens) {
        same += t["account"].asString() == accountId && t["app"].asString() == app;
    }
    for (const auto& t : tokens) {
        // Records are appended in order, so the first matches are the oldest. With 20 already
        // stored, one is dropped so the list holds 20 after the new one; with 25, six are dropped.
        if (same >= kTokensPerApp && t["account"].asString() == accountId &&
            t["app"].asString() == app) {
            --same;  // the oldest come first
            continue;
        }
        kept.append(t);
    }
    Json::Value record(Json::objectValue);
    // An 8-character hex id that ListTokens and Revoke use to name a token without its secret.
    record["id"] = RandomHex(4);
    record["hash"] = Sha256Hex(token);
    record["account"] = accountId;
    record["app"] = app;
    record["created"] = Json::Int64(Now());
    kept.append(record);
    tokens = kept;
    // Returns empty on a failed refresh or save.
    return m_tokens.Save() ? token : std::string();
}

std::optional<std::string> Store::AccountOfToken(const std::string& token) {
    // Only 64-character tokens are hashed and looked up.
    if (token.size() != 2 * kTokenBytes) {
        return std::nullopt;
    }
    const std::string hash = Sha256Hex(token);
    std::lock_guard lock(m_mutex);
    m_tokens.Refresh();
    std::optional<std::string> account;
    // The scan runs over every record without stopping at a match; with duplicate hashes, the last
    // one wins.
    for (const auto& t : m_tokens.Root()["tokens"]) {
        if (ConstantTimeEqual(hash, t["hash"].asString())) {
            account = t["account"].asString();
        }
    }
    return account;
}

std::vector<TokenInfo> Store::ListTokens() {
    std::lock_guard lock(m_mutex);
    m_tokens.Refresh();
    m_accounts.Refresh();
    std::vector<TokenInfo> list;
    for (const auto& t : m_tokens.Root()["tokens"]) {
        Json::Value* account = FindAccountById(t["account"].asString());
        // A token whose account is gone is listed with an empty address.
        list.push_back({t["id"].asString(), account ? (*account)["email"].asString() : "",
                        t["app"].asString(), t["created"].asInt64()});
    }
    return list;
}

int Store::Revoke(const std::string& idOrEmail) {
    std::lock_guard lock(m_mutex);
    auto fileLock = LockDocuments(m_folder);
    if (!m_tokens.Refresh() || !m_accounts.Refresh()) {
        return -1;
    }
    // The argument is tried as an address (in any ASCII case) and as a token id at once. An
    // address revokes every token of its account.
    Json::Value* account = FindAccountByEmail(idOrEmail);
    const std::string accountId = account ? (*account)["id"].asString() : "";
    Json::Value kept(Json::arrayValue);
    int revoked = 0;
    for (const auto& t : m_tokens.Root()["tokens"]) {
        if (t["id"].asString() == idOrEmail ||
            (!accountId.empty() && t["account"].asString() == accountId)) {
            ++revoked;
        } else {
            kept.append(t);
        }
    }
    // When nothing matched, the file is not rewritten.
    if (revoked == 0) {
        return 0;
    }
    m_tokens.Root()["tokens"] = kept;
    // Returns the number revoked, or -1 when the refresh or save fails.
    return m_tokens.Save() ? revoked : -1;
}

std::vector<Album> Store::AlbumsOf(const std::string& accountId) {
    std::vector<Album> albums;
    // Takes no lock itself; PhotosOf locks and copies.
    for (auto& a : PhotosOf(accountId)) {
        albums.push_back(a.album);
    }
    return albums;
}

bool Store::OwnsAlbum(const std::string& accountId, const std::string& albumId) {
    std::lock_guard lock(m_mutex);
    m_media.Refresh();
    for (const auto& a : m_media.Root()["albums"]) {
        // Both the id and the owner must match, so another account's album id is refused.
        if (a["id"].asString() == albumId && a["account"].asString() == accountId) {
            return true;
        }
    }
    return false;
}

bool Store::AddPhoto(const std::string& accountId, const std::string& albumId,
                     const MediaItem& item) {
    std::lock_guard lock(m_mutex);
    auto fileLock = LockDocuments(m_folder);
    if (!m_media.Refresh()) {
        return false;
    }
    for (auto& a : m_media.Root()["albums"]) {
        if (a["id"].asString() == albumId && a["account"].asString() == accountId) {
            a["photos"].append(ItemToJson(item, accountId, false));
            if (m_media.Save()) {
                return true;
            }
            // A failed save takes the appended entry back out of the cached root, leaving it as it
            // was before the append.
            a["photos"].resize(a["photos"].size() - 1);
            return false;
        }
    }
    return false;
}

bool Store::AddVideo(const std::string& accountId, const MediaItem& item) {
    std::lock_guard lock(m_mutex);
    auto fileLock = LockDocuments(m_folder);
    if (!m_media.Refresh()) {
        return false;
    }
    Json::Value& videos = m_media.Root()["videos"];
    videos.append(ItemToJson(item, accountId, true));
    if (m_media.Save()) {
        return true;
    }
    // As with photos, a failed save removes the appended video from the cached root again.
    videos.resize(videos.size() - 1);
    return false;
}

std::vector<AlbumWithPhotos> Store::PhotosOf(const std::string& accountId) {
    std::lock_guard lock(m_mutex);
    m_media.Refresh();
    std::vector<AlbumWithPhotos> albums;
    for (const auto& a : m_media.Root()["albums"]) {
        if (a["account"].asString() != accountId) {
            continue;
        }
        // Each album is copied out, so callers keep nothing that points into the root.
        AlbumWithPhotos entry{{a["id"].asString(), a["name"].asString()}, {}};
        for (const auto& p : a["photos"]) {
            entry.photos.push_back(ItemFromJson(p));
        }
        albums.push_back(std::move(entry));
    }
    return albums;
}

std::vector<MediaItem> Store::VideosOf(const std::string& accountId) {
    std::lock_guard lock(m_mutex);
    m_media.Refresh();
    std::vector<MediaItem> videos;
    for (const auto& v : m_media.Root()["videos"]) {
        if (v["account"].asString() == accountId) {
            videos.push_back(ItemFromJson(v));
        }
    }
    return videos;
}

std::optional<MediaItem> Store::FindMedia(const std::string& accountId, const std::string& id) {
    // These are two separately locked reads: photos are searched first, then videos, both only of
    // this account.
    for (const auto& a : PhotosOf(accountId)) {
        for (const auto& p : a.photos) {
            if (p.id == id) {
                return p;
            }
        }
    }
    for (const auto& v : VideosOf(accountId)) {
        if (v.id == id) {
            return v;
        }
    }
    return std::nullopt;
}

void Store::RemoveUnlistedMedia() {
    std::lock_guard lock(m_mutex);
    // An unreadable media document deletes nothing. A missing one reads as empty lists, so every
    // file in the media folder counts as unlisted.
    if (!m_media.Refresh()) {
        return;
    }
    std::set<std::string> listed;
    for (const auto& a : m_media.Root()["albums"]) {
        for (const auto& p : a["photos"]) {
            listed.insert(p["file"].asString());
        }
    }
    for (const auto& v : m_media.Root()["videos"]) {
        listed.insert(v["file"].asString());
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(MediaFolder(), error)) {
        // Files are matched by name alone, and errors from listing or removing are passed into
        // error and not acted on.
        if (!listed.count(entry.path().filename().string())) {
            fs::remove(entry.path(), error);
        }
    }
}

}  // namespace socialhub
