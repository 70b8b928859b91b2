/*
 * Defines lcSys, whose default threshold is QtWarningMsg.
 */
#include "platform/sys/Log.h"

Q_LOGGING_CATEGORY(lcSys, "platform.sys", QtWarningMsg)
