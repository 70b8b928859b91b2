#pragma once
// The embedded browser's logging category, "platform.web": pages that fail
// to load (by address without its query), certificates refused and cookies
// that cannot cross between the browser and the internet calls. Cookie
// values and page texts are never written.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWeb)
