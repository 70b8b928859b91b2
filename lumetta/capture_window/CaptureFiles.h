#pragma once
// Numbered capture files: OrlaWebcamPicture_NNNN.jpg in the photo folder and
// OrlaWebcamVideo_NNNN.avi/.wmv in the video folder. Paths use "/".
//
// Numbers have at least four digits; past 9999 they simply grow (_10000), and
// the next free name always follows the highest number present, so a folder
// that outgrew four digits keeps counting up instead of starting again.

#include <QString>

// The photo folder: the configured folder without trailing separators, plus
// "/OrlaWebcamPhotos".
QString PictureFolder(const QString& stillImageTargetPath);
// The video folder likewise, with "/OrlaWebcamVideos".
QString VideoFolder(const QString& videoTargetPath);

// The capture file of this mode with the highest number in the folder (names
// compared without regard to case; folders and other files are passed over).
// False when there is none.
bool FindLastCaptureFile(int mode, const QString& folder, QString& lastFile);
// The path with the number after the first underscore of its file name
// increased by one. A name without an underscore or without digits after it
// continues at 0000 of its own base name.
QString NextCaptureFileName(const QString& path);
// The name for a new capture of this mode: after the last one in the folder,
// else OrlaWebcamPicture_0000.jpg / OrlaWebcamVideo_0000.<videoExtension>.
QString NextFreeCaptureName(int mode, const QString& folder,
                            const QString& videoExtension = QStringLiteral("avi"));
// The decimal value of the leading digits ("12abc" -> 12, "abc" -> 0,
// "-3" -> 0); saturates at INT_MAX.
int LeadingNumber(const QString& text);

// Makes the capture folder when it is missing (one level, as its parent is
// the user's chosen folder) and checks that it takes files, so that a
// capture fails before it starts, not after the shutter or a recording that
// runs into nothing.
bool MakeWritableFolder(const QString& folder);
