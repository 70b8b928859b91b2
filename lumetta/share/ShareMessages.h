#pragma once
// The messages the sharing workers and windows post to the review window
// (and the browser window to itself), numbered from WM_USER as the window's
// own messages.

#include "platform/ui/Messages.h"

// lParam: LOGIN_ACCEPTED, LOGIN_CONNECTION_FAILED or LOGIN_REFUSED.
constexpr ui::UINT UWM_LOGIN_RESULT = ui::WM_USER + 4;
constexpr ui::LPARAM LOGIN_ACCEPTED = 0;
constexpr ui::LPARAM LOGIN_CONNECTION_FAILED = 1;
constexpr ui::LPARAM LOGIN_REFUSED = 10;

// lParam ALBUMS_READY: g_albumNames holds the list (empty when the answer
// held none or could not be read; the worker has said so); 0: the request
// failed.
constexpr ui::UINT UWM_ALBUMS_LOADED = ui::WM_USER + 3;
constexpr ui::LPARAM ALBUMS_READY = 11;

// The browser window found its token (or the refusal) and closes.
constexpr ui::UINT UWM_BROWSER_DONE = ui::WM_USER + 5;

// An access token is in the login cache.
constexpr ui::UINT UWM_TOKEN_READY = ui::WM_USER + 11;

// Upload progress: read it with ReadUploadProgress (UploadWorker.h).
constexpr ui::UINT UWM_UPLOAD_PROGRESS = ui::WM_USER + 12;

// The end of an upload: lParam UPLOAD_DONE when every file was accepted,
// UPLOAD_FAILED when one was not (wParam then holds the HTTP status, 0 when
// the connection failed), UPLOAD_NOTHING (photos only) when there was no
// file to send. A stopped upload posts nothing.
constexpr ui::UINT UWM_VIDEO_UPLOADED = ui::WM_USER + 10;
constexpr ui::UINT UWM_PHOTOS_UPLOADED = ui::WM_USER + 13;
constexpr ui::LPARAM UPLOAD_DONE = 0;
constexpr ui::LPARAM UPLOAD_FAILED = 1;
constexpr ui::LPARAM UPLOAD_NOTHING = 1036;
