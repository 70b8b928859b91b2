#pragma once
// The configuration's logging category, "hearthdesk.config": a file that
// cannot be loaded, a registry reference that cannot be read and a value too
// long to use are warned of here, naming the file and the element.
// Warnings are on and debug output off unless QT_LOGGING_RULES says otherwise.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcHearthdeskConfig)
