/*
 * Checks the capture-file naming helpers against real temporary folders. It covers which number
 * the next photo or video name gets from the files already present, which file counts as the last
 * capture, how one name's number is advanced, and how leading digits are read. The fixture owns
 * one temporary folder and offers helpers that build paths in it, create small files and ask for
 * the next free name. The table-driven test swaps in a fresh folder for each case, so no case sees
 * another's files.
 */
#include "lumetta/capture_window/CaptureFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>

#include "lumetta/capture_window/CaptureModes.h"
#include "support/qt/Files.h"

namespace {

using testing_support::WriteFile;

class CaptureFilesTest : public testing::Test {
protected:
    QString Path(const QString& name) const { return dir.path() + u'/' + name; }
    // The file holds one byte so WriteFile has content to write. The ASSERT only returns from this
    // void helper, not from the calling test.
    void Touch(const QString& name) const { ASSERT_FALSE(WriteFile(Path(name), "x").isEmpty()); }
    // Only the file name is returned, so expected names in the tables do not depend on the
    // temporary path. The photo and burst rows pass "avi" yet expect .jpg, so the extension only
    // shapes video names.
    QString Next(int mode, const QString& extension = QStringLiteral("avi")) const {
        return QFileInfo(NextFreeCaptureName(mode, dir.path(), extension)).fileName();
    }

    // Path, Touch and Next all read this member, so swapping it redirects every helper to the
    // current case's folder.
    QTemporaryDir dir;
};

// One table row; rule is shown through SCOPED_TRACE when the row fails, and videoExtension matters
// only for CAPTURE_VIDEO.
struct FolderCase {
    const char* rule;
    int mode;
    std::vector<QString> files;  // created in this order (later ones are newer)
    QString videoExtension;
    QString expected;  // next free name
};

TEST_F(CaptureFilesTest, NextFreeNameFollowsTheHighestNumberOfTheModesFiles) {
    // The rows pin down that the next number is the highest parsed number plus one, not the newest
    // file or the last by name: 9999 and 10000 give 10001 although "10000" sorts first. Matching
    // ignores case, videos count .avi and .wmv together, and other extensions and names without a
    // number after the underscore are ignored. Text after the digits is dropped, numbers pad to
    // four digits, and 99999999999 still grows to 100000000000.
    const FolderCase cases[] = {
        {"an empty folder starts at 0000", CAPTURE_PHOTO, {}, "avi", "OrlaWebcamPicture_0000.jpg"},
        {"a burst names its pictures as photos",
         CAPTURE_BURST,
         {},
         "avi",
         "OrlaWebcamPicture_0000.jpg"},
        {"the highest number, whatever was written last",
         CAPTURE_PHOTO,
         {"OrlaWebcamPicture_0010.jpg", "OrlaWebcamPicture_0003.jpg"},
         "avi",
         "OrlaWebcamPicture_0011.jpg"},
        {"a folder that ends at 0041 goes on at 0042",
         CAPTURE_BURST,
         {"OrlaWebcamPicture_0040.jpg", "OrlaWebcamPicture_0041.jpg"},
         "avi",
         "OrlaWebcamPicture_0042.jpg"},
        {"past 9999 the name grows a digit",
         CAPTURE_PHOTO,
         {"OrlaWebcamPicture_9999.jpg"},
         "avi",
         "OrlaWebcamPicture_10000.jpg"},
        {"a five-digit number sorts before 9999 by name but is higher",
         CAPTURE_PHOTO,
         {"OrlaWebcamPicture_9999.jpg", "OrlaWebcamPicture_10000.jpg"},
         "avi",
         "OrlaWebcamPicture_10001.jpg"},
        {"names differing only in case are the same series",
         CAPTURE_PHOTO,
         {"orlawebcampicture_0007.JPG"},
         "avi",
         "OrlaWebcamPicture_0008.jpg"},
        {"videos count .avi and .wmv together",
         CAPTURE_VIDEO,
         {"OrlaWebcamVideo_0002.wmv", "OrlaWebcamVideo_0004.avi"},
         "wmv",
         "OrlaWebcamVideo_0005.wmv"},
        {"videos of a folder with only photos start at 0000",
         CAPTURE_VIDEO,
         {"OrlaWebcamPicture_0004.jpg"},
         "avi",
         "OrlaWebcamVideo_0000.avi"},
        {"photos pass over videos",
         CAPTURE_PHOTO,
         {"OrlaWebcamVideo_0009.avi"},
         "avi",
         "OrlaWebcamPicture_0000.jpg"},
        {"other files of the prefix do not count",
         CAPTURE_PHOTO,
         {"OrlaWebcamPicture_0050.png", "OrlaWebcamPicture_0002.jpg", "notes.txt"},
         "avi",
         "OrlaWebcamPicture_0003.jpg"},
        {"a name without underscore starts the series at 0000",
         CAPTURE_PHOTO,
         {"OrlaWebcamPicture.jpg"},
         "avi",
         "OrlaWebcamPicture_0000.jpg"},
        {"a name without digits after the underscore starts at 0000",
         CAPTURE_PHOTO,
         {"OrlaWebcamPicture_copy.jpg"},
         "avi",
         "OrlaWebcamPicture_0000.jpg"},
        {"a numbered name beats an unnumbered one",
         CAPTURE_PHOTO,
         {"OrlaWebcamPicture_0005.jpg", "OrlaWebcamPicture_zzz.jpg"},
         "avi",
         "OrlaWebcamPicture_0006.jpg"},
        {"text after the digits is passed over",
         CAPTURE_PHOTO,
         {"OrlaWebcamPicture_0012 (copy).jpg"},
         "avi",
         "OrlaWebcamPicture_0013.jpg"},
        {"a number too large for an int still grows",
         CAPTURE_PHOTO,
         {"OrlaWebcamPicture_99999999999.jpg"},
         "avi",
         "OrlaWebcamPicture_100000000000.jpg"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.rule);
        QTemporaryDir fresh;
        // The previous case's folder moves into fresh and is deleted when fresh leaves scope at
        // the end of the iteration.
        dir.swap(fresh);
        for (const QString& file : c.files) {
            Touch(file);
        }
        EXPECT_EQ(Next(c.mode, c.videoExtension), c.expected);
    }
}

TEST_F(CaptureFilesTest, EveryPhotoTakesTheNextNumber) {
    // The photo flow: next free name, a file written there, and again.
    for (const char* expected : {"OrlaWebcamPicture_0000.jpg", "OrlaWebcamPicture_0001.jpg",
                                 "OrlaWebcamPicture_0002.jpg"}) {
        const QString name = NextFreeCaptureName(CAPTURE_PHOTO, dir.path());
        EXPECT_EQ(QFileInfo(name).fileName(), QString::fromLatin1(expected));
        // Writing the file is what advances the next call. With the folder still empty, the next
        // call would return 0000 again, as in the empty-folder row above.
        ASSERT_FALSE(WriteFile(name, "jpeg").isEmpty());
    }
}

TEST_F(CaptureFilesTest, FoldersAmongTheFilesArePassedOver) {
    // A directory named like a higher capture (0099) must be passed over, so only regular files
    // can be the last capture.
    ASSERT_TRUE(QDir(dir.path()).mkdir("OrlaWebcamPicture_0099.jpg"));
    Touch("OrlaWebcamPicture_0001.jpg");
    QString last;
    ASSERT_TRUE(FindLastCaptureFile(CAPTURE_PHOTO, dir.path(), last));
    EXPECT_EQ(last, Path("OrlaWebcamPicture_0001.jpg"));
}

TEST_F(CaptureFilesTest, NothingIsFoundInAnEmptyOrMissingFolder) {
    // The sentinel shows that the out-parameter is left unchanged when nothing is found, both for
    // an empty folder and for a missing one.
    QString last = QStringLiteral("untouched");
    EXPECT_FALSE(FindLastCaptureFile(CAPTURE_PHOTO, dir.path(), last));
    EXPECT_FALSE(FindLastCaptureFile(CAPTURE_VIDEO, dir.path() + "/missing", last));
    EXPECT_EQ(last, QStringLiteral("untouched"));
}

TEST_F(CaptureFilesTest, TrailingSeparatorsOnTheFolderChangeNothing) {
    Touch("OrlaWebcamVideo_0003.avi");
    QString last;
    ASSERT_TRUE(FindLastCaptureFile(CAPTURE_VIDEO, dir.path() + "//", last));
    EXPECT_EQ(last, Path("OrlaWebcamVideo_0003.avi"));
    // The returned full path has a single separator, even though the folder was given with a
    // trailing one.
    EXPECT_EQ(NextFreeCaptureName(CAPTURE_VIDEO, dir.path() + "/", "avi"),
              Path("OrlaWebcamVideo_0004.avi"));

    // The third row's source literal holds two backslashes; like the trailing slash, they are
    // dropped before the subfolder name is appended.
    struct {
        QString configured, pictures, videos;
    } const folders[] = {
        {"/home/u/Pictures", "/home/u/Pictures/OrlaWebcamPhotos",
         "/home/u/Pictures/OrlaWebcamVideos"},
        {"/home/u/Pictures/", "/home/u/Pictures/OrlaWebcamPhotos",
         "/home/u/Pictures/OrlaWebcamVideos"},
        {"/home/u/Pictures\\\\", "/home/u/Pictures/OrlaWebcamPhotos",
         "/home/u/Pictures/OrlaWebcamVideos"},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.configured.toStdString());
        EXPECT_EQ(PictureFolder(f.configured), f.pictures);
        EXPECT_EQ(VideoFolder(f.configured), f.videos);
    }
}

// The number read is the one after the first underscore of the file name, not of the folder
// ("/p_q"). A name with no digits or no underscore restarts at 0000. Text after the digits is
// dropped while the extension and folder stay, so "_0003_x.jpeg" becomes "_0004.jpeg". A bare name
// with no folder also works.
TEST(CaptureFileNames, NextNameIncreasesTheNumberAfterTheFirstUnderscore) {
    struct {
        QString path, next;
    } const cases[] = {
        {"/p/OrlaWebcamPicture_0007.jpg", "/p/OrlaWebcamPicture_0008.jpg"},
        {"/p/OrlaWebcamPicture_9999.jpg", "/p/OrlaWebcamPicture_10000.jpg"},
        {"/p/OrlaWebcamPicture_10000.jpg", "/p/OrlaWebcamPicture_10001.jpg"},
        {"/p/OrlaWebcamVideo_0041.wmv", "/p/OrlaWebcamVideo_0042.wmv"},
        {"/p_q/OrlaWebcamPicture_0001.jpg", "/p_q/OrlaWebcamPicture_0002.jpg"},  // folder's _
        {"/p/OrlaWebcamPicture_abcd.jpg", "/p/OrlaWebcamPicture_0000.jpg"},
        {"/p/OrlaWebcamPicture.jpg", "/p/OrlaWebcamPicture_0000.jpg"},
        {"/p/OrlaWebcamPicture_0003_x.jpeg", "/p/OrlaWebcamPicture_0004.jpeg"},
        {"OrlaWebcamPicture_0001.jpg", "OrlaWebcamPicture_0002.jpg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextCaptureFileName(c.path), c.next) << c.path.toStdString();
    }
}

// Only digits at the very start are read: a sign, a leading space or an empty string give 0, and
// "0041" reads as decimal 41. Larger values saturate, so 2147483647 and 99999999999 both give
// INT_MAX while 2147483646 stays exact.
TEST(CaptureFileNames, LeadingNumberReadsOnlyLeadingDigits) {
    struct {
        QString text;
        int value;
    } const cases[] = {
        {"12abc", 12},
        {"abc", 0},
        {"-3", 0},
        {"", 0},
        {"0041", 41},
        {" 7", 0},
        {"99999999999", INT_MAX},
        {"2147483647", INT_MAX},
        {"2147483646", 2147483646},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text.toStdString();
    }
}

}  // namespace
