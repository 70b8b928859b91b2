/*
 * Checks how ParseCommandLine and ConfigFileName pick the configuration file out of the arguments,
 * and how InstanceMutexName builds the per-user lock name. Each case parses into a fresh
 * CMyCommandLineInfo and reads the name back. The table shows that only /c= or -c=, in either
 * letter case, counts; the last such flag wins; an empty value brings back the default; and
 * everything after the first equals sign is kept.
 */
#include <gtest/gtest.h>

#include "hearthdesk/app/CommandLine.h"

namespace hearthdesk {
namespace {

TEST(CommandLine, OnlyCFlagsNameTheConfiguration) {
    const struct {
        QStringList arguments;
        QString configFile;
    } cases[] = {
        {{}, "Hearthdesk.xml"},
        {{"/c=A.xml"}, "A.xml"},
        {{"-c=A.xml"}, "A.xml"},
        {{"/C=Other.xml"}, "Other.xml"},
        {{"-C=b.XML"}, "b.XML"},
        {{"/c=A.xml", "-c=B.xml"}, "B.xml"},
        {{"/c=A.xml", "/c="}, "Hearthdesk.xml"},
        {{"/config=x.xml"}, "Hearthdesk.xml"},
        {{"c=x.xml"}, "Hearthdesk.xml"},
        {{"--c=x.xml"}, "Hearthdesk.xml"},
        {{"/c"}, "Hearthdesk.xml"},
        {{"/c==x.xml"}, "=x.xml"},
        {{"/c=dir/with space.xml", "extra", "-x"}, "dir/with space.xml"},
        {{"/c=/abs/path.xml"}, "/abs/path.xml"},
    };
    for (const auto& c : cases) {
        CMyCommandLineInfo info;
        ParseCommandLine(c.arguments, info);
        // The streamed arguments name the failing case, since the loop would otherwise report only
        // the expected value.
        EXPECT_EQ(ConfigFileName(info), c.configFile) << c.arguments.join(' ').toStdString();
    }
}

TEST(CommandLine, InstanceNameIsFileGuidAndUser) {
    EXPECT_EQ(InstanceMutexName("Hearthdesk.xml", "alice"),
              "Hearthdesk.xml{3A0AC6BD-D24F-471b-A392-95CB959A6B71}alice");
    // The name as given, never resolved: letter case and folders count.
    EXPECT_NE(InstanceMutexName("hearthdesk.xml", "alice"),
              InstanceMutexName("Hearthdesk.xml", "alice"));
    EXPECT_NE(InstanceMutexName("Hearthdesk.xml", "bob"),
              InstanceMutexName("Hearthdesk.xml", "alice"));
}

}  // namespace
}  // namespace hearthdesk
