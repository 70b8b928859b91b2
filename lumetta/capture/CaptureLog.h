#pragma once
// Log records of the capture engine: source "VideoCapture", function
// "VideoCapture::<operation>", the caller's line.

#include "lumetta/log/DiagLog.h"

#define CAPTURE_LOG(operation, message)                                              \
    CDiagLog::Instance().Write("VideoCapture", "VideoCapture::" operation, __LINE__, \
                               QStringLiteral(message))
