#pragma once
// The launcher window's logging category, "hearthdesk.ui": every picture
// the window cannot read is warned of here, naming the file.
// Warnings are on and debug output off unless QT_LOGGING_RULES says otherwise.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcHearthdeskUi)
