/*
 * Defines the category that the header declares, so configuration code can log to it.
 */
#include "hearthdesk/config/Log.h"

Q_LOGGING_CATEGORY(lcHearthdeskConfig, "hearthdesk.config", QtWarningMsg)
