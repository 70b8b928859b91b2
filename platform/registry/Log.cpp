/*
 * Defines the registry category, warnings and above on by default.
 */
#include "platform/registry/Log.h"

Q_LOGGING_CATEGORY(lcRegistry, "platform.registry", QtWarningMsg)
