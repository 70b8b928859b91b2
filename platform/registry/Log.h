#pragma once
// The registry's logging category, "platform.registry" (the scheme is
// <program-or-platform>.<folder>): every failure a call returns is also
// warned of here, naming the key or value by its registry path (such as
// HKCU\Software\Name\Value). Warnings are on and debug output off unless
// QT_LOGGING_RULES says otherwise.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRegistry)
