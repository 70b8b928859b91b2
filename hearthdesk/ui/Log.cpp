/*
 * Defines the category that Log.h declares, with warnings enabled by default.
 */
#include "hearthdesk/ui/Log.h"

Q_LOGGING_CATEGORY(lcHearthdeskUi, "hearthdesk.ui", QtWarningMsg)
