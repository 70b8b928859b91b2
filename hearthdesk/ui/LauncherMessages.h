#pragma once
// Registered messages of the launcher, by name; ui::RegisterWindowMessage
// gives their numbers.

#include <QString>

namespace hearthdesk {

// Sent to a running launcher to find it; its main window answers with this
// message's own number.
inline const QString kAreYouMeMessage =
    QStringLiteral("UWM_ARE_YOU_ME-{337503EB-42BD-4a2e-85CE-DE2E96AD0F53}");

}  // namespace hearthdesk
