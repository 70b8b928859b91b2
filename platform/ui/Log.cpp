/*
 * Defines lcUi, whose default minimum level is warning.
 */
#include "platform/ui/Log.h"

Q_LOGGING_CATEGORY(lcUi, "platform.ui", QtWarningMsg)
