/*
 * Puts each sharing test in a known starting state and reads back the diagnostic log. SetUp points
 * the program at the hub and empties the cached login and the album and permission globals. It
 * also answers every message box with IDOK while recording the request in `asked`; TearDown
 * removes that responder.
 */
#include "ShareFixture.h"

#include <fstream>
#include <sstream>

#include "lumetta/log/DiagLog.h"
#include "lumetta/share/AlbumList.h"
#include "lumetta/share/FacebookLoginHandler.h"
#include "lumetta/share/LoginCache.h"
#include "platform/web/WebBrowser.h"

namespace share_test {

namespace {

// Before the test main makes the application.
const bool kPrepared = [] {
    web::CWebBrowser::PrepareApplication();
    return true;
}();

}  // namespace

void ShareTest::SetUp() {
    hub.UseIt();
    CacheLogin({}, {}, {});
    g_bPermissionSeen = false;
    g_bDialogPermissionSeen = false;
    g_albumNames.clear();
    g_albumIds.clear();
    g_albumResponse.clear();
    ui::SetDialogResponder([this](const ui::DialogRequest& request) {
        asked.push_back(request);
        return QVariant(ui::IDOK);
    });
}

void ShareTest::TearDown() {
    ui::SetDialogResponder({});
}

size_t LogSize() {
    std::error_code error;
    const auto size = fs::file_size(CDiagLog::Instance().FilePath(), error);
    return error ? 0 : static_cast<size_t>(size);
}

std::string LogSince(size_t from) {
    std::ifstream in(CDiagLog::Instance().FilePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A mark beyond the file's end yields an empty string, since substr would throw for a start
    // past the size.
    return text.str().substr(std::min(from, text.str().size()));
}

}  // namespace share_test
