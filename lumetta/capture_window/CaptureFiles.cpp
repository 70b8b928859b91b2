#include "lumetta/capture_window/CaptureFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <climits>

#include "lumetta/capture_window/CaptureModes.h"

namespace {

const QString kPictureBase = QStringLiteral("OrlaWebcamPicture");
const QString kVideoBase = QStringLiteral("OrlaWebcamVideo");
constexpr qint64 kMaxNumber = Q_INT64_C(100000000000000000);

QString WithoutTrailingSeparators(QString path) {
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\'))) {
        path.chop(1);
    }
    return path;
}

// The number after the first underscore of a file name, or -1 when the name
// has no underscore or no digit follows it.
qint64 NumberOf(const QString& fileName) {
    const qsizetype underscore = fileName.indexOf(u'_');
    if (underscore < 0 || underscore + 1 >= fileName.size()) {
        return -1;
    }
    const QChar first = fileName.at(underscore + 1);
    if (first < u'0' || first > u'9') {
        return -1;
    }
    // Read wider than an int, so a series at the int's end still moves on
    // instead of naming the same file again.
    qint64 number = 0;
    for (qsizetype i = underscore + 1; i < fileName.size() && number < kMaxNumber; ++i) {
        const QChar c = fileName.at(i);
        if (c < u'0' || c > u'9') {
            break;
        }
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

QString NumberedName(const QString& folder, const QString& base, qint64 number,
                     const QString& extension) {
    return QStringLiteral("%1/%2_%3.%4")
        .arg(folder, base)
        .arg(number, 4, 10, QChar(u'0'))
        .arg(extension);
}

bool IsCaptureExtension(int mode, const QString& suffix) {
    if (mode == CAPTURE_VIDEO) {
        return suffix.compare(u"avi", Qt::CaseInsensitive) == 0 ||
               suffix.compare(u"wmv", Qt::CaseInsensitive) == 0;
    }
    return suffix.compare(u"jpg", Qt::CaseInsensitive) == 0;
}

}  // namespace

QString PictureFolder(const QString& stillImageTargetPath) {
    return WithoutTrailingSeparators(stillImageTargetPath) + QStringLiteral("/OrlaWebcamPhotos");
}

QString VideoFolder(const QString& videoTargetPath) {
    return WithoutTrailingSeparators(videoTargetPath) + QStringLiteral("/OrlaWebcamVideos");
}

int LeadingNumber(const QString& text) {
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            break;
        }
        value = value * 10 + (c.unicode() - u'0');
        if (value >= INT_MAX) {
            return INT_MAX;
        }
    }
    return static_cast<int>(value);
}

bool FindLastCaptureFile(int mode, const QString& folder, QString& lastFile) {
    const QString base = mode == CAPTURE_VIDEO ? kVideoBase : kPictureBase;
    const QString dir = WithoutTrailingSeparators(folder);
    // The highest number wins, not the last name in listing order: past 9999
    // the names grow a digit and "_10000" sorts before "_9999". Among names
    // without a number, or with the same number, the last in name order wins.
    const QFileInfoList entries = QDir(dir).entryInfoList(
        {base + u'*'}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    bool found = false;
    qint64 best = -2;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!name.startsWith(base, Qt::CaseInsensitive) ||
            !IsCaptureExtension(mode, entry.suffix())) {
            continue;
        }
        const qint64 number = NumberOf(name);
        if (number >= best) {
            best = number;
            lastFile = dir + u'/' + name;
            found = true;
        }
    }
    return found;
}

QString NextCaptureFileName(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : path.left(slash);
    const QString fileName = slash < 0 ? path : path.mid(slash + 1);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    const QString stem = dot < 0 ? fileName : fileName.left(dot);
    const qsizetype underscore = stem.indexOf(u'_');
    const QString base = underscore < 0 ? stem : stem.left(underscore);
    const qint64 number = NumberOf(fileName);
    QString next = NumberedName(folder, base, number + 1, extension);
    if (slash < 0) {
        next.remove(0, 1);
    }
    if (dot < 0) {
        next.chop(1);
    }
    return next;
}

QString NextFreeCaptureName(int mode, const QString& folder, const QString& videoExtension) {
    const QString dir = WithoutTrailingSeparators(folder);
    const QString base = mode == CAPTURE_VIDEO ? kVideoBase : kPictureBase;
    const QString extension = mode == CAPTURE_VIDEO ? videoExtension : QStringLiteral("jpg");
    QString last;
    if (!FindLastCaptureFile(mode, dir, last)) {
        return NumberedName(dir, base, 0, extension);
    }
    // The mode's own base and extension, whatever case or video format the
    // last file had: only its number carries over.
    return NumberedName(dir, base, NumberOf(QFileInfo(last).fileName()) + 1, extension);
}

bool MakeWritableFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir() && (info.exists() || !QDir().mkdir(folder))) {
        return false;
    }
    QTemporaryFile probe(folder + QStringLiteral("/.lumetta-XXXXXX"));
    return probe.open();
}
