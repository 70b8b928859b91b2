/*
 * Defines the category that the header declares, so task execution code can log to it.
 */
#include "hearthdesk/tasks/Log.h"

Q_LOGGING_CATEGORY(lcHearthdeskTasks, "hearthdesk.tasks", QtWarningMsg)
