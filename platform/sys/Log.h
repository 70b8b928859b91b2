#pragma once
// The system calls' logging category, "platform.sys" (the scheme is
// <program-or-platform>.<folder>): every failure a call returns is also
// warned of here, naming the lock file or socket and the reason. Warnings
// are on and debug output off unless QT_LOGGING_RULES says otherwise.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSys)
