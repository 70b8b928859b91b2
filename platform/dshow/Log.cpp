/*
 * Defines the shared category; QtWarningMsg sets its default threshold.
 */
#include "platform/dshow/Log.h"

Q_LOGGING_CATEGORY(lcDshow, "platform.dshow", QtWarningMsg)
