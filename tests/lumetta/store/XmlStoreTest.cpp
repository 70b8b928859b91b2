/*
 * Tests how CXmlStore reads and writes one settings document. Reads look in the first child of the
 * root for a section named by the last key component and answer from a cache that BuildCache or
 * Reload fills, so a write is seen by GetValue only after Reload. Writes go to the file at once,
 * change the first matching element in every group, leave everything else as it was, and replace
 * the file with a fresh one that keeps its permissions. A document that cannot be loaded, or that
 * breaks between loads, leaves the store empty and stops every later write from touching any file.
 */
#include <sys/stat.h>

#include <QDir>
#include <functional>
#include <pugixml.hpp>

#include "StoreFixture.h"

namespace {

// Only "General", the last component, picks the section; the earlier parts are not checked.
const QString kGeneral = "VideoCapture\\Settings\\General";

// Holds a declaration, a comment, a duplicate Logo and an element with an attribute and mixed
// content, so the byte-exact comparisons show that a save keeps all of them.
const QByteArray kSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- settings of the webcam program -->
<VideoCapture>
  <Settings>
    <General>
      <Background>Images/background.png</Background>
      <Logo>Images/logo.png</Logo>
      <Logo>second-logo.png</Logo>
      <Unknown attribute="kept">x<b>y</b></Unknown>
    </General>
    <Burst>
      <BurstImage_Count>3</BurstImage_Count>
    </Burst>
  </Settings>
</VideoCapture>
)";

using StoreTest = StoreFixture;

TEST_F(StoreTest, ReadsValuesByLastKeyComponentAndValueName) {
    ASSERT_TRUE(Open(kSettings));
    struct Case {
        QString keyPath, valueName, expected;
    };
    const Case cases[] = {
        {kGeneral, "Background", "Images/background.png"},
        {kGeneral, "BACKGROUND", "Images/background.png"},  // value names ignore case
        {"anything\\General", "Logo", "Images/logo.png"},   // only the last component counts
        {"General", "Logo", ""},                            // no backslash: nothing
        {"VideoCapture\\Settings\\general", "Logo", ""},    // section names are exact
        {kGeneral, "Logo", "Images/logo.png"},              // the first of two in the section
        {kGeneral, "Unknown", "xy"},                        // all the text below the element
        {kGeneral, "Missing", ""},
        {"VideoCapture\\Settings\\Burst", "BurstImage_Count", "3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store.GetValue(c.keyPath, c.valueName), c.expected)
            << c.keyPath.toStdString() << " / " << c.valueName.toStdString();
    }
}

TEST_F(StoreTest, WriteIsSavedAtOnceButReadOnlyAfterReload) {
    ASSERT_TRUE(Open(kSettings));
    // The value name is given in lowercase and still matches Background; SetValue returns true,
    // yet the cached read below still gives the old value.
    EXPECT_TRUE(store.SetValue(kGeneral, "background", "Images/new.png"));
    EXPECT_EQ(store.GetValue(kGeneral, "Background"), "Images/background.png");
    EXPECT_TRUE(Read().contains("<Background>Images/new.png</Background>"));

    ASSERT_TRUE(store.Reload());
    EXPECT_EQ(store.GetValue(kGeneral, "Background"), "Images/new.png");
}

// The whole file is compared byte for byte with the original in which only the first Logo line
// differs; the second Logo stays "second-logo.png".
TEST_F(StoreTest, WriteChangesFirstDuplicateOnlyAndKeepsEverythingElse) {
    ASSERT_TRUE(Open(kSettings));
    store.SetValue(kGeneral, "Logo", "Images/other.png");
    // Comments, declaration, attributes, mixed content and layout survive as
    // they were; only the first Logo changed.
    EXPECT_EQ(Read(), QByteArray(kSettings).replace("<Logo>Images/logo.png</Logo>",
                                                    "<Logo>Images/other.png</Logo>"));
}

// A write to a value or section that is not there adds nothing, but the file is still saved again,
// which shows as a new inode.
TEST_F(StoreTest, WritingMissingElementCreatesNothingButRewritesFile) {
    ASSERT_TRUE(Open(kSettings));
    struct stat before {
    }, after{};
    ASSERT_EQ(stat(PathOf("store.xml").toUtf8().constData(), &before), 0);
    store.SetValue(kGeneral, "NotThere", "value");
    ASSERT_EQ(stat(PathOf("store.xml").toUtf8().constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);  // replaced by a fresh file
    // A missing section is not created either.
    store.SetValue("VideoCapture\\Settings\\NoSection", "Logo", "value");
    EXPECT_FALSE(Read().contains("NotThere"));
    EXPECT_FALSE(Read().contains("NoSection"));
    ASSERT_TRUE(store.Reload());
    EXPECT_EQ(store.GetValue(kGeneral, "Logo"), "Images/logo.png");
}

// Reads use only the first child of the root element, here a comment, so every read is empty.
// Writes reach every group and match the section and value names without regard to case, so both
// Logo elements change.
TEST_F(StoreTest, OnlyFirstGroupIsReadButEveryGroupIsWritten) {
    const QByteArray twoGroups = R"(<VideoCapture>
  <!-- a comment before the first group -->
  <Settings><General><Logo>a.png</Logo></General></Settings>
  <Other><GENERAL><Logo>b.png</Logo></GENERAL></Other>
</VideoCapture>)";
    ASSERT_TRUE(Open(twoGroups));
    EXPECT_EQ(store.GetValue(kGeneral, "Logo"), "");  // the first child is the comment

    store.SetValue(kGeneral, "LOGO", "c.png");
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_string(Read().constData()));
    EXPECT_STREQ(saved.child("VideoCapture").child("Settings").child("General").child_value("Logo"),
                 "c.png");
    EXPECT_STREQ(saved.child("VideoCapture").child("Other").child("GENERAL").child_value("Logo"),
                 "c.png");
}

TEST_F(StoreTest, NonAsciiValuesRoundTrip) {
    ASSERT_TRUE(Open(kSettings));
    // Holds characters outside ASCII, including one beyond the Basic Multilingual Plane, which
    // must survive the save and the reload unchanged.
    const QString folder = QString::fromUtf8("/home/zoë/Bilder/写真 🎞");
    store.SetValue(kGeneral, "Background", folder);
    ASSERT_TRUE(store.Reload());
    EXPECT_EQ(store.GetValue(kGeneral, "Background"), folder);
}

TEST_F(StoreTest, EmptyPasswordIsStoredEmpty) {
    ASSERT_TRUE(Open(R"(<VideoCapture><Settings><FBCreadentials><FBPassword>x</FBPassword>
      </FBCreadentials></Settings></VideoCapture>)"));
    const QString key = "VideoCapture\\Settings\\FBCreadentials";
    // The fourth argument asks for the scrambled form; an empty text scrambles to empty, so raw
    // and unscrambled reads both give "".
    store.SetValue(key, "FBPassword", "", true);
    ASSERT_TRUE(store.Reload());
    EXPECT_EQ(store.GetValue(key, "FBPassword", false), "");
    EXPECT_EQ(store.GetValue(key, "FBPassword", true), "");
}

// The save writes a new file, yet mode 0640 set on the old one must carry over to it.
TEST_F(StoreTest, SaveKeepsPermissions) {
    ASSERT_TRUE(Open(kSettings));
    const QByteArray path = PathOf("store.xml").toUtf8();
    ASSERT_EQ(chmod(path.constData(), 0640), 0);
    store.SetValue(kGeneral, "Logo", "x.png");
    struct stat info {};
    ASSERT_EQ(stat(path.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A document that cannot be read gives an empty store, and the store never
// writes over it.
TEST_F(StoreTest, BadDocumentsGiveEmptyStoreAndStayUntouched) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Fills 4096 varied bytes that are not XML.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i) {
        binary.append(static_cast<char>((i * 7919) % 256));
    }
    const Case cases[] = {
        {"empty", ""},
        {"malformed", "<VideoCapture><Settings><General><Logo>a</General>"},
        {"binary", binary},
        {"text only", "just some words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXmlStore bad;
        EXPECT_FALSE(bad.Load(Write(c.bytes, "bad.xml")));
        EXPECT_EQ(bad.GetValue(kGeneral, "Logo"), "");
        // SetValue still returns true, so its result does not tell whether the file was written;
        // the bytes below show it was not.
        EXPECT_TRUE(bad.SetValue(kGeneral, "Logo", "x.png"));
        EXPECT_EQ(Read("bad.xml"), c.bytes);
        EXPECT_FALSE(bad.Reload());
    }

    // A missing file is not created by a write.
    CXmlStore missing;
    EXPECT_FALSE(missing.Load(PathOf("missing.xml")));
    missing.SetValue(kGeneral, "Logo", "x.png");
    EXPECT_FALSE(QFile::exists(PathOf("missing.xml")));

    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.xml"));
    CXmlStore folder;
    EXPECT_FALSE(folder.Load(PathOf("folder.xml")));
    folder.SetValue(kGeneral, "Logo", "x.png");
    EXPECT_TRUE(QFileInfo(PathOf("folder.xml")).isDir());

    // A well-formed file far larger than any settings document is not read.
    const QByteArray huge = "<VideoCapture><Settings><General><Logo>a</Logo></General>" +
                            QByteArray(17 * 1024 * 1024, ' ') + "</Settings></VideoCapture>";
    // This document is well formed but refused for its size alone, and is left untouched by the
    // write.
    CXmlStore tooLarge;
    EXPECT_FALSE(tooLarge.Load(Write(huge, "huge.xml")));
    EXPECT_EQ(tooLarge.GetValue(kGeneral, "Logo"), "");
    tooLarge.SetValue(kGeneral, "Logo", "x.png");
    EXPECT_EQ(Read("huge.xml"), huge);

    // An empty name fails to load and reads give "".
    CXmlStore unnamed;
    EXPECT_FALSE(unnamed.Load(""));
    EXPECT_EQ(unnamed.GetValue(kGeneral, "Logo"), "");
}

// Reload of a document that broke after loading fails and empties the store; the write that
// follows leaves the broken bytes as they are.
TEST_F(StoreTest, DocumentThatBreaksBetweenLoadsStopsWrites) {
    ASSERT_TRUE(Open(kSettings));
    Write("<VideoCapture><broken");
    EXPECT_FALSE(store.Reload());
    EXPECT_EQ(store.GetValue(kGeneral, "Logo"), "");
    store.SetValue(kGeneral, "Logo", "x.png");
    EXPECT_EQ(Read(), "<VideoCapture><broken");
}

// A second Load that fails leaves the store as empty as a first one that
// fails: nothing of the earlier document is read, and nothing is written over
// either file.
TEST_F(StoreTest, FailedSecondLoadForgetsTheFirstDocumentAndStopsWrites) {
    const QString storePath = PathOf("store.xml");
    struct Case {
        const char* what;
        // Breaks the loaded document; gives the name for the second Load.
        std::function<QString()> breakIt;
        bool fileRemains;
    };
    const Case cases[] = {
        {"file removed", [&] { return QFile::remove(storePath) ? storePath : QString(); }, false},
        {"file malformed", [&] { return Write("<VideoCapture><broken"); }, true},
        {"file turned into a folder",
         [&] {
             QFile::remove(storePath);
             return QDir(dir.path()).mkdir("store.xml") ? storePath : QString();
         },
         true},
        {"another file, malformed", [&] { return Write("<x", "other.xml"); }, true},
        {"no name at all", [&] { return QString(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the folder or file the previous case left, so each case starts from a fresh
        // store.xml.
        QDir(storePath).removeRecursively();
        QFile::remove(storePath);
        CXmlStore twice;
        ASSERT_TRUE(twice.Load(Write(kSettings)));
        twice.BuildCache();
        // Each case damages the loaded document and gives the name for the second Load; "file
        // removed" gives the old path only if the removal worked.
        const QString second = c.breakIt();
        const QByteArray storeBefore = Read("store.xml");
        const QByteArray otherBefore = Read("other.xml");

        // Every case fails the second Load; the reads and writes that follow must act as if no
        // document had ever loaded.
        EXPECT_FALSE(twice.Load(second));
        EXPECT_EQ(twice.GetValue(kGeneral, "Background").toStdString(), "");
        EXPECT_TRUE(twice.SetValue(kGeneral, "Background", "x.png"));
        EXPECT_EQ(Read("store.xml"), storeBefore);
        EXPECT_EQ(Read("other.xml"), otherBefore);
        // Only the removed file stays absent: a write after the failed load never recreates it.
        EXPECT_EQ(QFileInfo::exists(storePath), c.fileRemains);
    }
}

// A successful second Load replaces the first document: values only the first one held, such as
// Background and the Burst count, read as "".
TEST_F(StoreTest, SecondLoadReadsOnlyTheNewDocument) {
    ASSERT_TRUE(Open(kSettings));
    ASSERT_TRUE(
        store.Load(Write("<VideoCapture><Settings><General><Logo>new.png</Logo></General>"
                         "</Settings></VideoCapture>",
                         "second.xml")));
    store.BuildCache();
    EXPECT_EQ(store.GetValue(kGeneral, "Logo"), "new.png");
    EXPECT_EQ(store.GetValue(kGeneral, "Background"), "");
    EXPECT_EQ(store.GetValue("VideoCapture\\Settings\\Burst", "BurstImage_Count"), "");
}

}  // namespace
