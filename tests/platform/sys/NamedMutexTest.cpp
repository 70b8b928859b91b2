#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "platform/sys/NamedMutex.h"

namespace sys {
namespace {

class NamedMutexTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.isValid());
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_saved); }

    QTemporaryDir m_runtime;
    QByteArray m_saved;
};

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
    EXPECT_TRUE(NamedMutex("Hearthdesk.xml{guid}user").AlreadyExisted());
    second.reset();
    EXPECT_FALSE(NamedMutex("Hearthdesk.xml{guid}user").AlreadyExisted());
}

TEST_F(NamedMutexTest, DerivedNamesAreSafeAndDistinct) {
    const QString a = NamedMutex::DerivedName("Hearthdesk.xml");
    EXPECT_EQ(a, NamedMutex::DerivedName("Hearthdesk.xml"));
    EXPECT_NE(a, NamedMutex::DerivedName("hearthdesk.xml"));
    EXPECT_FALSE(NamedMutex::DerivedName("../../x/y\\z").contains('/'));
    EXPECT_TRUE(NamedMutex::ChannelPath("Hearthdesk.xml").startsWith(m_runtime.path() + "/"));
}

TEST_F(NamedMutexTest, NoLockFolderMeansNoHandle) {
    qputenv("XDG_RUNTIME_DIR", (m_runtime.path() + "/missing").toUtf8());
    NamedMutex mutex("x");
    EXPECT_FALSE(mutex.IsValid());
    EXPECT_FALSE(mutex.AlreadyExisted());
}

}  // namespace
}  // namespace sys
