#pragma once
// The launcher's command line: /c=<file> or -c=<file> names the configuration
// file; everything else is ignored.

#include <QString>
#include <QStringList>

namespace hearthdesk {

class CMyCommandLineInfo {
public:
    // One parameter; flag tells whether it was written with a leading "/" or
    // "-", which is no longer part of param.
    void ParseParam(const QString& param, bool flag, bool last);

    QString m_configFile;  // empty until a c= flag names one
};

// Hands each argument (the program's name left out) to info.ParseParam.
void ParseCommandLine(const QStringList& arguments, CMyCommandLineInfo& info);

// The configuration file named by the command line, or "Hearthdesk.xml".
QString ConfigFileName(const CMyCommandLineInfo& info);

// The name that one user's launcher for one configuration file holds while it
// runs: the file name exactly as given, a fixed GUID and the user name.
QString InstanceMutexName(const QString& configFile, const QString& userName);

}  // namespace hearthdesk
