#pragma once
// The windows' logging category, "platform.ui" (the scheme is
// <program-or-platform>.<folder>), shared by the messages and the windows:
// every failure a call returns is also warned of here, naming the window,
// dialog or message that failed. Warnings are on and debug output off unless
// QT_LOGGING_RULES says otherwise.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUi)
