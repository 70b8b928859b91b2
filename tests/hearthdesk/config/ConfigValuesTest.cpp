/*
 * Tests the small readers applied to configuration text: HexToUInt, the yes and true comparisons,
 * ParseDisposition, the two path resolvers and ReadRegistryReference. Each is run against a table
 * of inputs and expected results. The registry cases run against a TemporaryRegistry filled
 * through Put with slash-separated hive and key paths.
 */
#include <gtest/gtest.h>

#include "hearthdesk/config/ConfigValues.h"
#include "platform/registry/TemporaryRegistry.h"
#include "platform/sys/System.h"

namespace hearthdesk {
namespace {

TEST(HexToUInt, ReadsAsTheCLibraryDoesInBase16) {
    // Parsing skips ASCII white space and a sign, accepts an optional 0x, and stops at the first
    // non-digit. A value out of range saturates. For example, -10 is 16 negated, 0xFFFFFFF0 in 32
    // bits, while 100000000 is 2^32, which does not fit and becomes 0xFFFFFFFF.
    const struct {
        const char* text;
        quint32 expected;
    } cases[] = {
        {"3", 3},
        {"0x3", 3},
        {"0X1f", 0x1F},
        {"ten", 0},
        {"A", 10},
        {"10", 16},
        {"", 0},
        {"  \t5", 5},
        {"+a", 10},
        {"-1", 0xFFFFFFFF},
        {"-10", 0xFFFFFFF0},
        {"12g4", 0x12},
        {"0x", 0},
        {"0xg", 0},
        {"FFFFFFFF", 0xFFFFFFFF},
        {"100000000", 0xFFFFFFFF},
        {"-100000000", 0xFFFFFFFF},
        {"#FF0000", 0},
        {"\u00a05", 0},  // only ASCII white space is skipped
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexToUInt(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
}

TEST(ConfigWords, EachValueComparesItsOwnWay) {
    const struct {
        const char* text;
        // yes is matched with case; trueAnyCase ignores case but not surrounding spaces;
        // exactlyTrue accepts only the lower-case word.
        bool yes, trueAnyCase, exactlyTrue;
    } cases[] = {
        {"yes", true, false, false},    {"Yes", false, false, false},
        {"true", false, true, true},    {"TRUE", false, true, false},
        {"True", false, true, false},   {"FALSE", false, false, false},
        {" true", false, false, false}, {"", false, false, false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(IsExactlyYes(text), c.yes) << c.text;
        EXPECT_EQ(IsTrueIgnoringCase(text), c.trueAnyCase) << c.text;
        EXPECT_EQ(IsExactlyTrue(text), c.exactlyTrue) << c.text;
    }
}

TEST(ConfigWords, DispositionMatchesExactlyOrKeepsTheFallback) {
    const struct {
        const char* text;
        // Only the exact capitalised word changes the result; lower case, empty text or a trailing
        // space keep the fallback.
        Disposition fallback, expected;
    } cases[] = {
        {"Keep", Close, Keep},   {"Close", Keep, Close},     {"Restart", Close, Restart},
        {"close", Close, Close}, {"keep", Close, Close},     {"close", Keep, Keep},
        {"", Keep, Keep},        {"Restart ", Close, Close},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseDisposition(QString::fromUtf8(c.text), c.fallback), c.expected) << c.text;
    }
}

TEST(ResolveConfigPath, RelativePathsGoAfterTheProgramsFolder) {
    const QString folder = sys::GetModuleFolder();
    // Expected results are built by plain concatenation, so the folder must carry its trailing
    // slash.
    ASSERT_TRUE(folder.endsWith(QLatin1Char('/')));
    const QString longName = QString(300, QLatin1Char('x'));
    // Only ResolveImagePath strips quotes before deciding whether a path is absolute;
    // ResolveConfigPath keeps them and treats the text as relative. Backslashes are not
    // separators, so a leading backslash is still relative. Names longer than kMaxResolvedPath
    // give empty results from both.
    const struct {
        QString configured, image, plain;
    } cases[] = {
        {"", "", ""},
        {"pics/bg.png", folder + "pics/bg.png", folder + "pics/bg.png"},
        {"/srv/pics/bg.png", "/srv/pics/bg.png", "/srv/pics/bg.png"},
        // Quotes are removed before the absolute test, so a quoted absolute
        // path stays absolute.
        {"\"/srv/pics/bg.png\"", "/srv/pics/bg.png", folder + "\"/srv/pics/bg.png\""},
        {"\"pics/b g.png\"", folder + "pics/b g.png", folder + "\"pics/b g.png\""},
        {"\\pics\\bg.png", folder + "\\pics\\bg.png", folder + "\\pics\\bg.png"},
        {"/" + longName, "", ""},
        {longName, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveImagePath(c.configured), c.image) << c.configured.toStdString();
        EXPECT_EQ(ResolveConfigPath(c.configured), c.plain) << c.configured.toStdString();
    }
    // A path of exactly kMaxResolvedPath characters is still returned whole.
    EXPECT_EQ(ResolveConfigPath("/" + QString(kMaxResolvedPath - 1, QLatin1Char('a'))).size(),
              kMaxResolvedPath);
}

// Each test gets a fresh TemporaryRegistry, and Put stores raw bytes under a hive-and-key path.
class RegistryReference : public ::testing::Test {
protected:
    void Put(const QString& relative, const QByteArray& bytes) { m_registry.Put(relative, bytes); }

    ::test::TemporaryRegistry m_registry;
};

TEST_F(RegistryReference, ReadsStringValuesOfEitherHive) {
    Put("HKLM/Software/Hearthdesk/Title", "Machine title\n");
    Put("HKCU/Software/Hearthdesk/Title", "User title");
    Put("HKCU/Top", "At the root");
    Put("HKCU/Software/Hearthdesk/Binary", QByteArray("a\0b", 3));
    Put("HKCU/Software/Hearthdesk/Latin1", "caf\xe9");
    Put("HKCU/Software/Hearthdesk/Long", QByteArray(1024, 'x'));
    Put("HKCU/Software/Hearthdesk/Longest", QByteArray(1023, 'x'));
    Put("HKCU/Software/Hearthdesk/Empty", "");

    // Hive names match in any case, but only in the short form. One leading space or quote is
    // tolerated; two spaces are not. Values with a zero byte or bytes that are not valid UTF-8 are
    // refused, and so are values of 1024 bytes, while 1023 bytes is the longest accepted. A
    // trailing newline is dropped, and .. segments or a key without a value fail.
    const struct {
        const char* reference;
        bool ok;
        QString value;
    } cases[] = {
        {"HKLM\\Software\\Hearthdesk\\Title", true, "Machine title"},
        {"hklm\\software\\hearthdesk\\title", true, "Machine title"},
        {"HkLm\\SOFTWARE\\Hearthdesk\\Title", true, "Machine title"},
        {"HKCU\\Software\\Hearthdesk\\Title", true, "User title"},
        {" HKCU\\Software\\Hearthdesk\\Title", true, "User title"},
        {"\"HKCU\\Software\\Hearthdesk\\Title", true, "User title"},
        {"  HKCU\\Software\\Hearthdesk\\Title", false, ""},
        {"HKEY_CURRENT_USER\\Software\\Hearthdesk\\Title", false, ""},
        {"HKCU\\Top", true, "At the root"},
        {"HKCU\\Software\\Hearthdesk\\Missing", false, ""},
        {"HKCU\\Software\\Nowhere\\Title", false, ""},
        {"HKCU\\Software\\Hearthdesk\\Binary", false, ""},
        {"HKCU\\Software\\Hearthdesk\\Latin1", false, ""},
        {"HKCU\\Software\\Hearthdesk\\Long", false, ""},
        {"HKCU\\Software\\Hearthdesk\\Longest", true, QString(1023, QLatin1Char('X')).toLower()},
        {"HKCU\\Software\\Hearthdesk\\Empty", true, ""},
        {"HKCU\\Software\\..\\..\\HKLM\\Software\\Hearthdesk\\Title", false, ""},
        {"HKCU\\Software\\Hearthdesk", false, ""},
    };
    for (const auto& c : cases) {
        // The pre-filled text shows that a failed read clears the value to empty.
        QString value = QStringLiteral("stale");
        EXPECT_EQ(ReadRegistryReference(QString::fromUtf8(c.reference), value), c.ok)
            << c.reference;
        EXPECT_EQ(value, c.value) << c.reference;
    }
}

}  // namespace
}  // namespace hearthdesk
