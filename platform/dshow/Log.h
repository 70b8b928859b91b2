#pragma once
// The graphs' logging category, "platform.dshow" (the scheme is
// <program-or-platform>.<folder>): every failure a call returns is also
// warned of here, naming the filter, pin, element or file that failed.
// Warnings are on and debug output off unless QT_LOGGING_RULES says otherwise.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDshow)
