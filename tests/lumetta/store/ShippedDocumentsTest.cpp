// The shipped documents hold every value the program reads or writes: writing
// never creates an element, so a value missing here could never be saved.

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "lumetta/store/XmlStore.h"

namespace {

// One section of a shipped document: a key path whose last backslash component names the section,
// with the value names the program uses under it.
struct Section {
    QString keyPath;
    QStringList values;
};

// Loads a shipped document straight from the data folder, builds the cache that GetValue answers
// from, and expects non-empty text for every section and value name, so an element present but
// empty also fails. SCOPED_TRACE names the pair in each failure.
void ExpectEveryText(const QString& file, const std::vector<Section>& sections) {
    CXmlStore store;
    ASSERT_TRUE(store.Load(QStringLiteral(LUMETTA_DATA_DIR "/") + file));
    store.BuildCache();
    for (const Section& section : sections) {
        for (const QString& value : section.values) {
            SCOPED_TRACE((section.keyPath + " " + value).toStdString());
            EXPECT_FALSE(store.GetValue(section.keyPath, value).isEmpty());
        }
    }
}

// Checks by writing: a marker written to each value and read back after Reload can appear only if
// the element exists, since SetValue changes existing elements only, and this holds even where the
// shipped value is empty.
TEST(ShippedDocumentsTest, SettingsDocumentHasEveryValueAndWritesReachThem) {
    const std::vector<Section> sections = {
        {"VideoCapture\\Settings\\General",
         {"Background", "Logo", "Caption", "Icon_Settings", "Icon_RecordVideo",
          "Icon_StopRecording", "Icon_SnapShot", "Icon_BurstImage"}},
        {"VideoCapture\\Settings\\CurrentDevice", {"Webcam_Name", "Audiodevice_Name"}},
        {"VideoCapture\\Settings\\Burst", {"BurstImage_Count", "Burst_Delay"}},
        {"VideoCapture\\Settings\\SnapShot", {"StillImage_TargetPath"}},
        {"VideoCapture\\Settings\\Record_Video",
         {"Video_TargetPath", "VideoFormat", "Video_PreSet", "Video_Duration", "Resolution"}},
        {"VideoCapture\\Settings\\FBCreadentials", {"FBUserName", "FBPassword"}},
    };
    // Work on a copy: every value gets a marker written and read back.
    QTemporaryDir dir;
    // A copy in a temporary folder is used because SetValue saves at once, and the shipped
    // document must stay as it is.
    const QString copy = dir.filePath("LumettaSettings.xml");
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMETTA_DATA_DIR "/LumettaSettings.xml"), copy));
    // Owner read and write are set so the store's saves can replace the copy whatever permissions
    // it came with.
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    CXmlStore store;
    // No BuildCache here: the writes go to the file, and the reads come only after Reload.
    ASSERT_TRUE(store.Load(copy));
    for (const Section& section : sections) {
        for (const QString& value : section.values) {
            store.SetValue(section.keyPath, value, "marker " + value);
        }
    }
    // Reload reads the saved file again; before it, GetValue would not yet see the markers.
    ASSERT_TRUE(store.Reload());
    for (const Section& section : sections) {
        for (const QString& value : section.values) {
            EXPECT_EQ(store.GetValue(section.keyPath, value), "marker " + value);
        }
    }
}

// Each picture value of the General section is a path relative to the data folder, which is joined
// onto it before the file is looked for.
TEST(ShippedDocumentsTest, EveryPictureOfTheSettingsIsShipped) {
    CXmlStore store;
    ASSERT_TRUE(store.Load(QStringLiteral(LUMETTA_DATA_DIR "/LumettaSettings.xml")));
    store.BuildCache();
    for (const char* picture :
         {"Background", "Logo", "Caption", "Icon_Settings", "Icon_RecordVideo",
          "Icon_StopRecording", "Icon_SnapShot", "Icon_BurstImage"}) {
        const QString file = store.GetValue("VideoCapture\\Settings\\General", picture);
        EXPECT_TRUE(QFile::exists(QStringLiteral(LUMETTA_DATA_DIR "/") + file))
            << picture << ": " << file.toStdString();
    }
}

// The strings document is only read: each name in its three sections must have non-empty text.
TEST(ShippedDocumentsTest, StringsDocumentHasEveryText) {
    const std::vector<Section> sections = {
        {"VideoCapture\\Strings\\WebCam_Strings",
         {"WC_Title",
          "WC_Close",
          "WC_Combo",
          "WC_Settings",
          "WC_Record",
          "WC_StopRecord",
          "WC_Snap",
          "WC_Burst",
          "WC_NotFound",
          "WC_Tooltip",
          "WC_RecordTitile",
          "WC_Save",
          "WC_Save_Image",
          "WC_Save_BurstImage",
          "WC_Replace",
          "WC_Return",
          "WC_Return_msg",
          "wc_Return_msg2",
          "WC_Return_msg_video",
          "WC_Discard_Image",
          "WC_Discard_BurstImage",
          "WC_Discard_Video",
          "WC_Discard_NoFile",
          "WC_DiscardMsg_Image",
          "WC_DiscardMsg_Burst",
          "WC_DiscardMsg_Video",
          "WC_ImageUpload_FB",
          "WC_BurstImageUpload_FB",
          "WC_VideoUpload_FB",
          "fbMsgLogin",
          "fbMsgProgress1",
          "fbMsgInternetConnFailure"}},
        {"VideoCapture\\Strings\\FacebookSettings",
         {"FB_VideoRecordingStatus",
          "FB_Login",
          "FB_log_in",
          "FB_rememberme",
          "FB_MsgLoginName",
          "FB_MsgPassword",
          "FB_MsgWrongCredentials",
          "FB_Connectionfail",
          "FB_Title",
          "FB_Description",
          "FB_selectalbum",
          "FB_SelectAll",
          "FB_StartUpload",
          "FB_StopUpload",
          "FB_StopUploadprocess",
          "FB_Uploadprogress",
          "FB_photoUploadprogress",
          "FB_photoUpload",
          "FB_videoUpload",
          "FB_capturedimage",
          "FB_capturedvideo",
          "FB_photoUploadFailed",
          "FB_videoUploadFailed",
          "FB_status",
          "FB_User_Denied",
          "FB_User_Denied_video"}},
        {"VideoCapture\\Strings\\SettingsPage",
         {"ST_Ok", "ST_Cancel", "ST_PreSelect", "ST_VideoPath", "ST_VideoDuration", "ST_Minutes",
          "ST_ImagePath", "ST_Resolution", "ST_SelectFormat", "ST_BurstImageCount",
          "ST_BurstImageInterval", "ST_Seconds", "ST_UserName", "ST_Password",
          "ST_AdvancedSettings", "ST_ImageGroup", "ST_VideoGroup", "ST_FacebookGroup", "ST_Audio"}},
    };
    ExpectEveryText("LumettaStrings.xml", sections);
}

}  // namespace
