#pragma once
// The tasks' logging category, "hearthdesk.tasks": a command that cannot
// start, a start folder that cannot become current and a process that cannot
// be waited for are warned of here, naming it with the system's reason.
// Warnings are on and debug output off unless QT_LOGGING_RULES says otherwise.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcHearthdeskTasks)
