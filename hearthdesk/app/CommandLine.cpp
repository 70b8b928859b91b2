/*
 * Turns the launcher's arguments into a configuration file name and an instance lock name:
 * ParseCommandLine strips one leading "/" or "-" and passes each argument on, ParseParam keeps
 * what follows "c=", and ConfigFileName fills in the default.
 */
#include "hearthdesk/app/CommandLine.h"

namespace hearthdesk {

void CMyCommandLineInfo::ParseParam(const QString& param, bool flag, bool /*last*/) {
    // Only the prefix ignores case, so "/C=a.xml" and "-c=a.xml" both give "a.xml"; a later c=
    // flag replaces an earlier one.
    if (flag && param.left(2).compare(QLatin1String("c="), Qt::CaseInsensitive) == 0) {
        m_configFile = param.mid(2);
    }
}

void ParseCommandLine(const QStringList& arguments, CMyCommandLineInfo& info) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString param = arguments.at(i);
        const bool flag = param.startsWith(QLatin1Char('/')) || param.startsWith(QLatin1Char('-'));
        if (flag) {
            param.remove(0, 1);
        }
        info.ParseParam(param, flag, i + 1 == arguments.size());
    }
}

QString ConfigFileName(const CMyCommandLineInfo& info) {
    return info.m_configFile.isEmpty() ? QStringLiteral("Hearthdesk.xml") : info.m_configFile;
}

QString InstanceMutexName(const QString& configFile, const QString& userName) {
    return configFile + QStringLiteral("{3A0AC6BD-D24F-471b-A392-95CB959A6B71}") + userName;
}

}  // namespace hearthdesk
