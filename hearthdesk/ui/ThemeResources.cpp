/*
 * Turns the theme's font and picture settings into Qt objects. Fonts fall back to a generic
 * sans-serif family when their face is not installed, and pictures are read from files into one
 * pixel format.
 */
#include "hearthdesk/ui/ThemeResources.h"

#include <QFontDatabase>

#include "hearthdesk/ui/Log.h"

namespace hearthdesk {

namespace {

QFont MakeFont(const QString& face, qreal points, QFont::Weight weight, bool underline) {
    QFont font;
    // The face must be installed; its name is compared without regard to case.
    if (QFontDatabase::families().contains(face, Qt::CaseInsensitive)) {
        font.setFamily(face);
    } else {
        font.setFamily(QStringLiteral("sans-serif"));
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPointSizeF(points);
    font.setWeight(weight);
    font.setUnderline(underline);
    return font;
}

}  // namespace

LauncherFonts CreateLauncherFonts() {
    const QString futura = QStringLiteral("Futura Lt BT");
    LauncherFonts fonts;
    fonts.tab = MakeFont(futura, 10.0, QFont::Normal, false);
    fonts.footer = MakeFont(futura, 10.0, QFont::Normal, false);
    fonts.taskLabel = MakeFont(futura, 8.5, QFont::Normal, true);
    fonts.taskLabel2 = MakeFont(futura, 8.5, QFont::Normal, true);
    fonts.taskDescription = MakeFont(futura, 8.5, QFont::Normal, false);
    fonts.title = MakeFont(QStringLiteral("FuturaOrtoLt_Bold"), 12.0, QFont::Bold, false);
    return fonts;
}

QImage LoadPicture(const QString& path) {
    if (path.isEmpty()) {
        return {};
    }
    QImage picture(path);
    if (picture.isNull()) {
        // A read failure is logged and gives a null image, which callers treat like a missing
        // picture.
        qCWarning(lcHearthdeskUi).noquote()
            << QStringLiteral("cannot read picture \"%1\"").arg(path);
        return {};
    }
    // Every picture ends up as premultiplied ARGB, the format of the buffers it is later drawn
    // into.
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace hearthdesk
