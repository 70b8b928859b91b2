/*
 * Loads real files through the ConfigFixture helpers and checks ConfigDocument. It covers how
 * ReadConfigValue finds a slash-separated path from the root, cuts the text to the caller's limit
 * and reports the full length. It also covers why LoadConfiguration refuses a file, how declared
 * encodings are decoded, and that huge, deeply nested or entity-laden files load without
 * expanding. ReadConfigValue answers false on a document that failed to load, and LastErrorText
 * always begins with the file's path.
 */
#include <QDir>

#include "ConfigFixture.h"

namespace hearthdesk::test {
namespace {

using ConfigDocumentTest = ConfigFixture;

TEST_F(ConfigDocumentTest, CutsToTheLimitAndReportsTheFullLength) {
    // One document holds every case: an empty element, nested text with a CDATA section, a
    // two-unit character, and values padded with white space.
    const ConfigDocument& config = LoadMain(
        "<Label>abcdef</Label><Empty/><Nested>a<b>b<c>c</c></b><![CDATA[<d>]]></Nested>"
        "<Pair>x\xF0\x9F\x94\xA5y</Pair><Spaced>\n\t two  words \r\n</Spaced><Blank> \n </Blank>");
    // length goes in as the limit and comes out as the full length of the trimmed value, or
    // unchanged when the path is not found. For example, Spaced trims to "two  words", which is 10
    // units, so a limit of 9 gives "two  word". Nested joins the text of all its descendants and
    // the CDATA into "abc<d>". In Pair, x plus the pair plus y makes 4 units; a limit of 2 would
    // split the pair, so only x is kept.
    const struct {
        const char* path;
        int limit;
        bool found;
        QString value;
        int length;
    } cases[] = {
        {"HearthdeskConfiguration/Main/Label", 10, true, "abcdef", 6},
        {"HearthdeskConfiguration/Main/Label", 6, true, "abcdef", 6},
        {"HearthdeskConfiguration/Main/Label", 5, true, "abcde", 6},
        {"HearthdeskConfiguration/Main/Label", 0, true, "", 6},
        {"HearthdeskConfiguration/Main/Empty", 10, true, "", 0},
        {"HearthdeskConfiguration/Main/Nested", 20, true, "abc<d>", 6},
        // A cut never leaves half of a two-unit character.
        {"HearthdeskConfiguration/Main/Pair", 2, true, "x", 4},
        {"HearthdeskConfiguration/Main/Pair", 3, true, "x\U0001F525", 4},
        // White space around a value is no part of it, nor of its length.
        {"HearthdeskConfiguration/Main/Spaced", 9, true, "two  word", 10},
        {"HearthdeskConfiguration/Main/Blank", 10, true, "", 0},
        {"HearthdeskConfiguration/Main/Missing", 10, false, "", 10},
        {"Main/Label", 10, false, "", 10},
        {"", 10, false, "", 10},
    };
    for (const auto& c : cases) {
        // Pre-filled so the cases show that a path that is not found clears the value rather than
        // leaving it.
        QString value = QStringLiteral("stale");
        // The limit travels in length, which ReadConfigValue overwrites.
        int length = c.limit;
        EXPECT_EQ(config.ReadConfigValue(QString::fromUtf8(c.path), value, length), c.found)
            << c.path << " " << c.limit;
        EXPECT_EQ(value, c.value) << c.path << " " << c.limit;
        EXPECT_EQ(length, c.length) << c.path << " " << c.limit;
    }
}

TEST_F(ConfigDocumentTest, TheFirstMatchInDocumentOrderWins) {
    // The first Tab1 has no Label, so the path continues into the second one.
    const ConfigDocument& config =
        LoadMain("<Tab1><Other/></Tab1><Tab1><Label>second</Label><Label>third</Label></Tab1>");
    QString value;
    // Far above the value's length, so no cut takes place.
    int length = 25;
    // The path starts at the root element, as the Main/Label case above shows by failing.
    ASSERT_TRUE(config.ReadConfigValue("HearthdeskConfiguration/Main/Tab1/Label", value, length));
    EXPECT_EQ(value, "second");
}

TEST_F(ConfigDocumentTest, AFileThatCannotBeLoadedSaysWhy) {
    QDir(m_dir.path()).mkdir("folder.xml");
    // huge.xml is just over one mebibyte of comment. crowded.xml holds 10001 empty elements under
    // its root, more than the limit its message names even without counting the root.
    const struct {
        const char* name;
        QByteArray bytes;  // not written when empty and the name is a folder
        const char* text;
    } cases[] = {
        {"missing.xml", {}, "No such file or directory"},
        {"folder.xml", {}, "Is a directory"},
        {"empty.xml", "", "No document element found (line 1)"},
        {"broken.xml", "<?xml version=\"1.0\"?>\n<HearthdeskConfiguration>\n<Main></Tab1>\n",
         "Start-end tags mismatch (line 3)"},
        {"binary.xml", QByteArray("\x00\xff\xfe\x01\x89PNG\r\n\x1a\n\x00", 12), "(line"},
        // Well-formed, but far beyond any launcher: every lookup would walk it.
        {"huge.xml",
         "<HearthdeskConfiguration><!--" + QByteArray(1024 * 1024, ' ') +
             "--></HearthdeskConfiguration>",
         "File too large"},
        {"crowded.xml",
         "<HearthdeskConfiguration>" + QByteArray("<a/>").repeated(10001) +
             "</HearthdeskConfiguration>",
         "more than 10000 elements"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        // An empty but non-null array still creates the file, which is how empty.xml is made.
        // missing.xml and folder.xml use null arrays and are never written.
        if (!c.bytes.isNull()) {
            Write(name, c.bytes);
        }
        ConfigDocument config;
        EXPECT_FALSE(config.LoadConfiguration(m_dir.filePath(name))) << c.name;
        EXPECT_FALSE(config.IsLoaded()) << c.name;
        EXPECT_TRUE(config.LastErrorText().contains(QString::fromUtf8(c.text)))
            << c.name << ": " << config.LastErrorText().toStdString();
        // The message says which file it is about.
        EXPECT_TRUE(config.LastErrorText().startsWith(m_dir.filePath(name) + ": "))
            << c.name << ": " << config.LastErrorText().toStdString();
        QString value;
        int length = 10;
        // A failed load leaves nothing to read, not even the top of the usual path.
        EXPECT_FALSE(config.ReadConfigValue("HearthdeskConfiguration/Main", value, length));
    }
}

TEST_F(ConfigDocumentTest, TheDeclaredEncodingIsDecoded) {
    auto document = [](const char* declaration, const QByteArray& title) {
        return QByteArray("<?xml version=\"1.0\"") + declaration +
               "?>\n<HearthdeskConfiguration><Main><Label>" + title +
               "</Label></Main></HearthdeskConfiguration>\n";
    };
    // The UTF-16 file is built by hand: the FF FE byte order mark, then the QString's own 16-bit
    // units in the machine's byte order.
    QByteArray utf16 = QByteArray("\xFF\xFE", 2);
    const QString utf16Text = QString::fromUtf8(document(" encoding=\"UTF-16\"",
                                                         "Gr\xC3\xB6\xC3\x9F"
                                                         "e"));
    // size() counts 16-bit units, so twice that many bytes are appended.
    utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    const struct {
        const char* name;
        QByteArray bytes;
        QString title;
    } cases[] = {
        {"windows-1252",
         document(" encoding=\"windows-1252\"",
                  "Gr\xF6\xDF"
                  "e Caf\xE9 \x80"),
         QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                           "e Caf\xC3\xA9 \xE2\x82\xAC")},
        {"cp1252 in single quotes", document(" encoding='CP1252'", "\x93quoted\x94"),
         QString::fromUtf8("\xE2\x80\x9Cquoted\xE2\x80\x9D")},
        {"ISO-8859-15", document(" encoding=\"ISO-8859-15\"", "\xA4"),
         QString::fromUtf8("\xE2\x82\xAC")},
        {"Latin-1", document(" encoding=\"ISO-8859-1\"", "Caf\xE9"),
         QString::fromUtf8("Caf\xC3\xA9")},
        {"UTF-8 declared", document(" encoding=\"utf-8\"", "Caf\xC3\xA9"),
         QString::fromUtf8("Caf\xC3\xA9")},
        {"UTF-8 by default", document("", "Caf\xC3\xA9"), QString::fromUtf8("Caf\xC3\xA9")},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF" + document(" encoding=\"ISO-8859-1\"", "Caf\xC3\xA9"),
         QString::fromUtf8("Caf\xC3\xA9")},
        {"UTF-16 with its mark", utf16,
         QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                           "e")},
    };
    // Each case overwrites the same file and reads the title through ReadLauncherConfiguration.
    // The UTF-8 mark case declares ISO-8859-1 yet expects UTF-8 text, so the mark outranks the
    // declaration.
    for (const auto& c : cases) {
        ConfigDocument config;
        ASSERT_TRUE(config.LoadConfiguration(Write("encoded.xml", c.bytes)))
            << c.name << ": " << config.LastErrorText().toStdString();
        EXPECT_EQ(ReadLauncherConfiguration(config).windowTitle, c.title) << c.name;
    }
}

TEST_F(ConfigDocumentTest, TextThatIsNotInItsEncodingIsRefusedByName) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* text;
    } cases[] = {
        // 0x81 has no character in windows-1252.
        {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a>\n\x81</a>",
         "(line 3, encoding windows-1252)"},
        {"undeclared", "<?xml version=\"1.0\"?>\n<a>Caf\xE9</a>", "(line 2, encoding UTF-8)"},
        {"declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3</a>",
         "(line 1, encoding UTF-8)"},
        {"unknown", "<?xml version=\"1.0\" encoding=\"x-klingon\"?><a/>",
         "unknown encoding \"x-klingon\""},
    };
    // The error must name the line and the encoding used, and an undeclared file is reported as
    // UTF-8. It must hold no replacement character, which shows that the bad bytes were refused
    // rather than substituted.
    for (const auto& c : cases) {
        ConfigDocument config;
        const QString path = Write("encoded.xml", c.bytes);
        EXPECT_FALSE(config.LoadConfiguration(path)) << c.name;
        EXPECT_FALSE(config.IsLoaded()) << c.name;
        const QString error = config.LastErrorText();
        EXPECT_TRUE(error.startsWith(path + ": ")) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.text)))
            << c.name << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(QChar::ReplacementCharacter)) << c.name;
    }
}

TEST_F(ConfigDocumentTest, HostileFilesLoadOrFailWithoutHarm) {
    // Nearly the largest file taken, all of it one value.
    const QByteArray huge =
        "<?xml version=\"1.0\"?><HearthdeskConfiguration><Main><Label>" +
        QByteArray(1000 * 1000, 'h') +
        "</Label><FooterTitle>after</FooterTitle></Main></HearthdeskConfiguration>";
    // Nesting as deep as the element limit allows, inside and beside the
    // values that are read.
    QByteArray deep = "<?xml version=\"1.0\"?><HearthdeskConfiguration><Main><Label>";
    // 9000 nested n elements plus the three around them stay below the 10000-element limit that
    // crowded.xml exceeds.
    const int depth = 9000;
    for (int i = 0; i < depth; ++i) {
        deep += "<n>";
    }
    deep += "core";
    for (int i = 0; i < depth; ++i) {
        deep += "</n>";
    }
    deep += "</Label></Main></HearthdeskConfiguration>";
    // Entities that would expand to gigabytes if they were expanded.
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    laughs += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
    // lol1 holds ten lol references, and each later level holds ten of the one before. So lol9
    // would expand to 10^9 copies of lol, three billion characters.
    for (int i = 2; i <= 9; ++i) {
        laughs += QStringLiteral("<!ENTITY lol%1 \"").arg(i).toUtf8();
        for (int k = 0; k < 10; ++k) {
            laughs += QStringLiteral("&lol%1;").arg(i - 1).toUtf8();
        }
        laughs += "\">\n";
    }
    laughs +=
        "]>\n<HearthdeskConfiguration><Main><Label>&lol9;</Label></Main></HearthdeskConfiguration>";
    // An external entity that names a system file. The expected label shows that the reference is
    // kept as literal text, not resolved or read.
    const QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>"
        "<HearthdeskConfiguration><Main><Label>&ext;</Label></Main></HearthdeskConfiguration>";

    const struct {
        const char* name;
        QByteArray bytes;
        QString label;  // the title read, cut to 60
    } cases[] = {
        {"huge.xml", huge, QString(60, QLatin1Char('h'))},
        {"deep.xml", deep, "core"},
        {"laughs.xml", laughs, "&lol9;"},
        {"external.xml", external, "&ext;"},
    };
    for (const auto& c : cases) {
        ConfigDocument config;
        ASSERT_TRUE(config.LoadConfiguration(Write(QString::fromUtf8(c.name), c.bytes)))
            << c.name << ": " << config.LastErrorText().toStdString();
        // None of these files has a usable tab, so each yields a single tab labelled
        // kMisconfiguredLayout beside the title that was read.
        const LauncherConfiguration launcher = ReadLauncherConfiguration(config);
        EXPECT_EQ(launcher.windowTitle, c.label) << c.name;
        ASSERT_EQ(launcher.tabs.size(), 1u) << c.name;
        EXPECT_EQ(launcher.tabs[0].label, kMisconfiguredLayout) << c.name;
    }
}

}  // namespace
}  // namespace hearthdesk::test
