#pragma once
// The shell's logging category, "platform.shell" (the scheme is
// <program-or-platform>.<folder>): every command that cannot start and every
// folder that cannot become current is warned of here, naming it with the
// system's reason. A command's parameters are never written: they may carry a
// password. Warnings are on and debug output off unless QT_LOGGING_RULES says
// otherwise.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShell)
