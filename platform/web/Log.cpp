/*
 * Defines the browser's logging category; by default it enables warnings and above only.
 */
#include "platform/web/Log.h"

Q_LOGGING_CATEGORY(lcWeb, "platform.web", QtWarningMsg)
