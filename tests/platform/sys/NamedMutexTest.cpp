/*
 * Tests NamedMutex, whose lock files live in the folder named by XDG_RUNTIME_DIR. The fixture
 * points that variable at a fresh temporary folder for each test and puts the old value back
 * afterwards. The tests cover how holders of one name see each other, how derived names and
 * channel paths are formed, and what warnings appear when the lock or socket folder is missing.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "platform/sys/InstanceChannel.h"
#include "platform/sys/Log.h"
#include "platform/sys/NamedMutex.h"
#include "support/Warnings.h"

namespace sys {
namespace {

class NamedMutexTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.isValid());
        // The value is saved before it is overwritten. Tests that change the variable again also
        // rely on TearDown to restore it.
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_saved); }

    QTemporaryDir m_runtime;
    QByteArray m_saved;
};

// AlreadyExisted is true only while another live object holds exactly the same name. Names that
// differ only in case or in suffix are separate, and a name with slashes still works.
TEST_F(NamedMutexTest, TheNameIsTakenWhileAnyHolderHasIt) {
    auto first = std::make_unique<NamedMutex>("Hearthdesk.xml{guid}user");
    ASSERT_TRUE(first->IsValid());
    EXPECT_FALSE(first->AlreadyExisted());

    auto second = std::make_unique<NamedMutex>("Hearthdesk.xml{guid}user");
    ASSERT_TRUE(second->IsValid());
    EXPECT_TRUE(second->AlreadyExisted());

    for (const char* other : {"hearthdesk.xml{guid}user", "Hearthdesk.xml{guid}other", "a\\b/c"}) {
        NamedMutex different(other);
        EXPECT_TRUE(different.IsValid()) << other;
        EXPECT_FALSE(different.AlreadyExisted()) << other;
    }

    // The first holder leaves; the second still holds the name.
    first.reset();
    // The temporary is destroyed at the end of the expression, so it does not itself hold the name
    // when the next check runs.
    EXPECT_TRUE(NamedMutex("Hearthdesk.xml{guid}user").AlreadyExisted());
    second.reset();
    EXPECT_FALSE(NamedMutex("Hearthdesk.xml{guid}user").AlreadyExisted());
}

// DerivedName is expected to be the same on every call, to be case-sensitive, and to contain no
// '/', so it can serve as one file name inside the runtime folder.
TEST_F(NamedMutexTest, DerivedNamesAreSafeAndDistinct) {
    const QString a = NamedMutex::DerivedName("Hearthdesk.xml");
    EXPECT_EQ(a, NamedMutex::DerivedName("Hearthdesk.xml"));
    EXPECT_NE(a, NamedMutex::DerivedName("hearthdesk.xml"));
    EXPECT_FALSE(NamedMutex::DerivedName("../../x/y\\z").contains('/'));
    EXPECT_TRUE(NamedMutex::ChannelPath("Hearthdesk.xml").startsWith(m_runtime.path() + "/"));
}

// With the runtime folder missing, the mutex is invalid, and AlreadyExisted reports false rather
// than claiming someone else holds the name.
TEST_F(NamedMutexTest, NoLockFolderMeansNoHandle) {
    qputenv("XDG_RUNTIME_DIR", (m_runtime.path() + "/missing").toUtf8());
    NamedMutex mutex("x");
    EXPECT_FALSE(mutex.IsValid());
    EXPECT_FALSE(mutex.AlreadyExisted());
}

TEST_F(NamedMutexTest, FailuresWarnNamingTheLockFileOrSocket) {
    // Warnings are on and debug output off unless QT_LOGGING_RULES says so.
    EXPECT_TRUE(lcSys().isWarningEnabled());
    EXPECT_FALSE(lcSys().isDebugEnabled());

    // Collects warnings logged under the platform.sys category while this object lives. Its text
    // is read after each step.
    testing_support::CategoryWarnings warnings("platform.sys");
    {
        NamedMutex mutex("x");
        ASSERT_TRUE(mutex.IsValid());
        EXPECT_TRUE(warnings.TakeText().isEmpty());  // success says nothing
    }

    const QString missing = m_runtime.path() + "/missing";
    qputenv("XDG_RUNTIME_DIR", missing.toUtf8());
    EXPECT_FALSE(NamedMutex("x").IsValid());
    QString text = warnings.TakeText();
    EXPECT_TRUE(text.contains(missing + "/" + NamedMutex::DerivedName("x") + ".lock"))
        << text.toStdString();
    // The warning must carry the system's text for ENOENT, as strerror gives it in the current
    // locale.
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(strerror(ENOENT)))) << text.toStdString();

    const QString socket = missing + "/channel.sock";
    InstanceListener listener([](ui::UINT message) { return ui::LRESULT(message); }, [] {});
    // Listen and Probe on a socket in the missing folder both fail and warn with the socket path.
    // The 50 ms wait keeps the failed probe short.
    EXPECT_FALSE(listener.Listen(socket));
    text = warnings.TakeText();
    EXPECT_TRUE(text.contains(socket)) << text.toStdString();
    EXPECT_FALSE(RunningInstance().Probe(socket, "UWM_PROBE", 50));
    text = warnings.TakeText();
    EXPECT_TRUE(text.contains(socket)) << text.toStdString();
}

}  // namespace
}  // namespace sys
