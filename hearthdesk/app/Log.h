#pragma once
// Start-up's logging category, "hearthdesk.app": an instance lock that
// cannot be taken, a running launcher that does not answer and a
// configuration that does not load are warned of here, naming the lock or file.
// Warnings are on and debug output off unless QT_LOGGING_RULES says otherwise.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcHearthdeskApp)
