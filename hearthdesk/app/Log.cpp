/*
 * Defines the category; at QtWarningMsg, info messages are off by default too.
 */
#include "hearthdesk/app/Log.h"

Q_LOGGING_CATEGORY(lcHearthdeskApp, "hearthdesk.app", QtWarningMsg)
