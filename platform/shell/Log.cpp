/*
 * Defines lcShell, whose default threshold is QtWarningMsg.
 */
#include "platform/shell/Log.h"

Q_LOGGING_CATEGORY(lcShell, "platform.shell", QtWarningMsg)
