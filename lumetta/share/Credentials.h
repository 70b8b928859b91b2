#pragma once
// The credentials kept in the settings store for the next start: the user
// name as it is, the password scrambled.

#include <QString>

class CXmlStore;

struct StoredCredentials {
    QString userName;
    QString password;
};

// FBUserName and FBPassword of "VideoCapture\Settings\FBCreadentials".
StoredCredentials ReadStoredCredentials(const CXmlStore& settings);

// "Remember me": writes both, the password scrambled, into a settings file
// that only its owner can read (made so before the password is written),
// and reloads the store so that readers see them. False when a write failed.
bool RememberCredentials(CXmlStore& settings, const QString& userName, const QString& password);
