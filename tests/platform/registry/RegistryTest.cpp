/*
 * Tests the registry layer against plain files in a temporary folder, where each value is a file
 * at HKCU/Key/Name or HKLM/Key/Name. RegKey::Open takes a hive and a backslash-separated key path,
 * and QueryValue then fills a char16_t buffer with a terminated string and reports its type and
 * byte count. Failures are expected to log warnings under the "platform.registry" category that
 * name the key or value but never the stored text. HiveFolder is checked against the environment
 * variables that choose each hive's folder.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "platform/registry/Log.h"
#include "platform/registry/Registry.h"
#include "platform/registry/TemporaryRegistry.h"
#include "support/Warnings.h"

namespace reg {
namespace {

// Each test gets a fresh TemporaryRegistry, which points the registry root variable at a new
// temporary folder and clears it on destruction, so values from one test never reach another.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The trailing CR LF is expected to be dropped on reading: the file holds six bytes but
        // the query gives "Home".
        m_registry.Put("HKCU/Software/Hearthdesk/Title", "Home\r\n");
        // Only one trailing line break is dropped: "one\ntwo\n\n" reads back as "one\ntwo\n".
        m_registry.Put("HKCU/Software/Hearthdesk/Two lines", "one\ntwo\n\n");
        // A file named "@" holds the key's default value, which the test reads by querying an
        // empty value name.
        m_registry.Put("HKCU/Software/Hearthdesk/@", "default");
        // Content that is not text is expected to come back typed REG_BINARY rather than REG_SZ.
        m_registry.Put("HKCU/Software/Hearthdesk/Binary", QByteArray("\x01\x00\x02", 3));
        // Content that does not decode as UTF-8 is also expected to be typed REG_BINARY.
        m_registry.Put("HKCU/Software/Hearthdesk/Bad UTF-8", "\xc3\x28");
        m_registry.Put("HKCU/Software/Hearthdesk/Wide", "h\xc3\xa9\xf0\x9f\x94\xa5");
        m_registry.Put("HKLM/Software/Hearthdesk/Title", "Machine");
        // A value directly under the hive folder, reached by opening the hive with an empty key
        // path.
        m_registry.Put("HKCU/Outside", "outside");
    }
    void Put(const QString& relative, const QByteArray& bytes) { m_registry.Put(relative, bytes); }

    ::test::TemporaryRegistry m_registry;
};

// Covers case-insensitive key and value names, the default value, and rejected paths. A key path
// that names a value file, a missing key, ".." segments or a doubled separator all fail to open,
// and querying through that unopened key then gives ERROR_INVALID_HANDLE. A key folder or a "../"
// value name queried as a value gives ERROR_FILE_NOT_FOUND.
TEST_F(RegistryTest, StringValuesWithTheirTerminator) {
    const struct {
        Hive hive;
        const char* key;
        const char* value;
        LONG openResult, queryResult;
        DWORD type;
        QString text;
    } cases[] = {
        {Hive::CurrentUser, "Software\\Hearthdesk", "Title", ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ,
         "Home"},
        {Hive::CurrentUser, "SOFTWARE\\HEARTHDESK", "TITLE", ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ,
         "Home"},
        {Hive::LocalMachine, "software\\hearthdesk", "title", ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ,
         "Machine"},
        {Hive::CurrentUser, "Software\\Hearthdesk", "Two lines", ERROR_SUCCESS, ERROR_SUCCESS,
         REG_SZ, "one\ntwo\n"},
        {Hive::CurrentUser, "Software\\Hearthdesk", "", ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ,
         "default"},
        {Hive::CurrentUser, "Software\\Hearthdesk", "Wide", ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ,
         QString::fromUtf8("h\xc3\xa9\xf0\x9f\x94\xa5")},
        {Hive::CurrentUser, "", "Outside", ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ, "outside"},
        {Hive::CurrentUser, "Software\\Hearthdesk", "Binary", ERROR_SUCCESS, ERROR_SUCCESS,
         REG_BINARY, ""},
        {Hive::CurrentUser, "Software\\Hearthdesk", "Bad UTF-8", ERROR_SUCCESS, ERROR_SUCCESS,
         REG_BINARY, ""},
        {Hive::CurrentUser, "Software\\Hearthdesk", "Missing", ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
         REG_NONE, ""},
        {Hive::CurrentUser, "Software", "Hearthdesk", ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, REG_NONE,
         ""},
        {Hive::CurrentUser, "Software\\Hearthdesk\\Title", "x", ERROR_FILE_NOT_FOUND,
         ERROR_INVALID_HANDLE, REG_NONE, ""},
        {Hive::CurrentUser, "Software\\Nowhere", "Title", ERROR_FILE_NOT_FOUND,
         ERROR_INVALID_HANDLE, REG_NONE, ""},
        {Hive::CurrentUser, "Software\\..\\..\\HKLM\\Software\\Hearthdesk", "Title",
         ERROR_FILE_NOT_FOUND, ERROR_INVALID_HANDLE, REG_NONE, ""},
        {Hive::CurrentUser, "Software\\\\Hearthdesk", "Title", ERROR_FILE_NOT_FOUND,
         ERROR_INVALID_HANDLE, REG_NONE, ""},
        {Hive::CurrentUser, "Software\\Hearthdesk", "../Hearthdesk/Title", ERROR_SUCCESS,
         ERROR_FILE_NOT_FOUND, REG_NONE, ""},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.key) + " / " + c.value;
        RegKey key;
        EXPECT_EQ(key.Open(c.hive, QString::fromUtf8(c.key)), c.openResult) << what;
        // 64 char16_t is 128 bytes, enough for every REG_SZ case here; sizeof gives the size in
        // bytes, which is what QueryValue takes.
        char16_t buffer[64] = {};
        DWORD type = REG_NONE;
        DWORD bytes = 0;
        EXPECT_EQ(key.QueryValue(QString::fromUtf8(c.value), &type, buffer, sizeof buffer, &bytes),
                  c.queryResult)
            << what;
        EXPECT_EQ(type, c.type) << what;
        if (c.type == REG_SZ) {
            // The byte count includes the terminator: "Home" gives (4 + 1) * 2 = 10 bytes.
            ASSERT_EQ(bytes, (c.text.size() + 1) * 2) << what;
            EXPECT_EQ(QString::fromUtf16(buffer, c.text.size()), c.text) << what;
            EXPECT_EQ(buffer[c.text.size()], u'\0') << what;
        }
    }
}

// The buffer holds 2048 bytes, while "Long" needs (2000 + 1) * 2 = 4002 and "Huge" over two
// million, so both must report ERROR_MORE_DATA with the needed size.
TEST_F(RegistryTest, ASmallBufferAsksForMore) {
    Put("HKCU/Long", QByteArray(2000, 'x'));
    Put("HKCU/Huge", QByteArray(1 << 20, 'x'));
    RegKey key;
    ASSERT_EQ(key.Open(Hive::CurrentUser, ""), ERROR_SUCCESS);
    char16_t buffer[1024];
    for (const char* name : {"Long", "Huge"}) {
        DWORD type = REG_NONE;
        DWORD bytes = 0;
        EXPECT_EQ(key.QueryValue(name, &type, buffer, sizeof buffer, &bytes), ERROR_MORE_DATA)
            << name;
        EXPECT_GT(bytes, sizeof buffer) << name;
        // Without a buffer only the size is asked for.
        EXPECT_EQ(key.QueryValue(name, &type, nullptr, 0, &bytes), ERROR_SUCCESS) << name;
        EXPECT_GT(bytes, sizeof buffer) << name;
    }
}

// The test relies on each TakeText returning only what was logged since the previous call, so
// every check sees just one failure's message.
TEST_F(RegistryTest, FailuresWarnNamingTheKeyOrValue) {
    // Warnings are on and debug output off unless QT_LOGGING_RULES says so.
    EXPECT_TRUE(lcRegistry().isWarningEnabled());
    EXPECT_FALSE(lcRegistry().isDebugEnabled());

    testing_support::CategoryWarnings warnings("platform.registry");
    RegKey key;
    EXPECT_EQ(key.Open(Hive::CurrentUser, "Software\\Nowhere"), ERROR_FILE_NOT_FOUND);
    QString text = warnings.TakeText();
    EXPECT_TRUE(text.contains("HKCU\\Software\\Nowhere")) << text.toStdString();

    ASSERT_EQ(key.Open(Hive::CurrentUser, "Software\\Hearthdesk"), ERROR_SUCCESS);
    char16_t buffer[64] = {};
    DWORD bytes = 0;
    EXPECT_EQ(key.QueryValue("Title", nullptr, buffer, sizeof buffer, &bytes), ERROR_SUCCESS);
    EXPECT_TRUE(warnings.TakeText().isEmpty());  // success says nothing

    EXPECT_EQ(key.QueryValue("Missing", nullptr, buffer, sizeof buffer, &bytes),
              ERROR_FILE_NOT_FOUND);
    text = warnings.TakeText();
    EXPECT_TRUE(text.contains("HKCU\\Software\\Hearthdesk\\Missing")) << text.toStdString();

    // A 4-byte buffer cannot hold "Home" (10 bytes), so this query fails and must warn.
    EXPECT_EQ(key.QueryValue("Title", nullptr, buffer, 4, &bytes), ERROR_MORE_DATA);
    text = warnings.TakeText();
    EXPECT_TRUE(text.contains("HKCU\\Software\\Hearthdesk\\Title")) << text.toStdString();
    // A value's text is never written: it may be a secret.
    EXPECT_FALSE(text.contains("Home")) << text.toStdString();
}

// Checks folder precedence: the root variable overrides both hives; otherwise HKCU lives under
// XDG_CONFIG_HOME, or ~/.config when that is unset, and HKLM lives in a fixed system folder.
TEST(RegistryHives, FoldersOfTheTwoHives) {
    // Cleared first so that a root left set by the environment cannot override the cases below.
    qunsetenv("HEARTHDESK_REGISTRY_ROOT");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/home/someone/.cfg");
    EXPECT_EQ(HiveFolder(Hive::CurrentUser), "/home/someone/.cfg/hearthdesk/registry/HKCU");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(HiveFolder(Hive::CurrentUser),
              QDir::homePath() + "/.config/hearthdesk/registry/HKCU");
    EXPECT_EQ(HiveFolder(Hive::LocalMachine), "/etc/hearthdesk/registry/HKLM");
    qputenv("HEARTHDESK_REGISTRY_ROOT", "/tmp/reg");
    EXPECT_EQ(HiveFolder(Hive::CurrentUser), "/tmp/reg/HKCU");
    EXPECT_EQ(HiveFolder(Hive::LocalMachine), "/tmp/reg/HKLM");
    qunsetenv("HEARTHDESK_REGISTRY_ROOT");
    // isNull separates an unset variable from one set to empty, so the variable is only put back
    // if it existed.
    if (!savedConfig.isNull()) {
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }
}

}  // namespace
}  // namespace reg
