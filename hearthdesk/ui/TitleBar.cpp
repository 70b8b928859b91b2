/*
 * Draws the window's own title band into one picture and records where its buttons lie, so that
 * mouse points can be mapped to parts. Build must run before HitTest or Picture give anything,
 * since it fills the hit rectangles and the picture, reading each theme picture through
 * LoadPicture. The window menu is built here as well: fixed system commands, then the configured
 * entries numbered from kFirstMenuEntryCommand, then About; a filtered copy of that list is what
 * pops up.
 */
#include "hearthdesk/ui/TitleBar.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "hearthdesk/ui/ThemeResources.h"
#include "platform/ui/Dpi.h"

namespace hearthdesk {

FrameMetrics SystemFrameMetrics() {
    FrameMetrics frame;
    // The frame sizes are fixed values passed through the dpi scaling, while both border sizes
    // keep their default of 1.
    frame.caption = ui::ScaleX(22);
    frame.frameY = ui::ScaleX(4);
    frame.captionButtonX = ui::ScaleX(36);
    frame.iconX = frame.iconY = ui::ScaleX(32);
    frame.smallIconX = ui::ScaleX(16);
    return frame;
}

int NonClientHeight(const FrameMetrics& frame) {
    // With borderY 1 and caption 22, the band above the client area is 41 pixels high.
    return frame.borderY + frame.caption + 18;
}

QImage CTitleBar::MenuButtonBitmap(bool pressed) {
    QImage bitmap(32, 37, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The pressed look uses a darker grey and moves the triangle one pixel right and down.
    painter.setBrush(QColor(pressed ? 0x10 : 0x30, pressed ? 0x10 : 0x30, pressed ? 0x10 : 0x30));
    const int shift = pressed ? 1 : 0;
    painter.drawPolygon(QPolygon({QPoint(9 + shift, 15 + shift), QPoint(23 + shift, 15 + shift),
                                  QPoint(16 + shift, 23 + shift)}));
    return bitmap;
}

namespace {

// Relative luminance and contrast ratio as readability guidelines define
// them; below 3:1 a title is hard to read.
double Luminance(const QColor& color) {
    // Each channel, in the range 0 to 1, is linearised before weighting: values up to 0.03928 are
    // divided by 12.92, and larger ones are raised to the power 2.4.
    auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The ratio runs from 1 for equal colours to 21 for black against white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double kReadableContrast = 3.0;

}  // namespace

void CTitleBar::Build(const FrameMetrics& frame, const ThemePictures& pictures,
                      const QString& title, const QFont& titleFont, const QColor& titleColor,
                      const QColor& bandColor, QSize windowSize, bool withMenuButton) {
    // The band runs from the border to two pixels past the window's width and is caption plus 20
    // high. With borders of 1, a caption of 22 and a width of 400, it spans (1,1) to (401,42).
    const QRect band(QPoint(frame.borderX, frame.borderY),
                     QPoint(windowSize.width() + 2 - 1, frame.borderY + frame.caption + 20 - 1));
    const int bandRight = band.right() + 1;  // exclusive, as the hit areas below count

    m_hasMenuButton = withMenuButton;
    menuButtonRect = QRect();
    if (withMenuButton) {
        const QSize size = MenuButtonBitmap(false).size();
        m_menuButtonPos = QPoint(band.left() + frame.borderX, band.top() + frame.borderY);
        // The menu button's hit area is 6 pixels narrower than its 32-pixel picture.
        menuButtonRect = QRect(m_menuButtonPos, QSize(size.width() - 6, size.height()));
    }

    m_picture = QImage(band.width(), band.height(), QImage::Format_ARGB32_Premultiplied);
    m_picture.fill(Qt::transparent);
    QPainter painter(&m_picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);

    const QImage caption = LoadPicture(pictures.caption);
    QColor textColor = titleColor.isValid() ? titleColor : QColor(Qt::white);
    if (!caption.isNull()) {
        painter.drawImage(QRect(0, 0, band.width(), windowSize.height() + 1), caption);
    } else {
        // Without its picture the band is the window's plain colour, where
        // the usual white title cannot be read.
        m_picture.fill(bandColor);
        // Only a hard-to-read title is changed: white on a white band has a contrast of 1, so the
        // title turns black, whose contrast there is 21.
        if (Contrast(textColor, bandColor) < kReadableContrast) {
            textColor = Contrast(Qt::black, bandColor) >= Contrast(Qt::white, bandColor)
                            ? QColor(Qt::black)
                            : QColor(Qt::white);
        }
    }

    const QImage close = LoadPicture(pictures.closeButton);
    // A close picture that cannot be read has width 0, and its hit rectangle is then left empty.
    const int closeX = bandRight - frame.borderX - close.width() - 5;
    const int buttonY = band.top() + frame.borderY;
    painter.drawImage(closeX, buttonY, close);
    closeRect = close.isNull()
                    ? QRect()
                    : QRect(QPoint(closeX, buttonY), QPoint(bandRight - frame.borderX - 5 - 1,
                                                            band.top() + close.height() + 20 - 1));

    const QImage minimize = LoadPicture(pictures.minimizeButton);
    const int minimizeX = closeX - minimize.width() - 1;
    painter.drawImage(minimizeX, buttonY, minimize);
    const int closeRight = bandRight - frame.borderX - 5;
    minimizeRect = minimize.isNull() ? QRect()
                                     : QRect(QPoint(minimizeX, buttonY),
                                             QPoint(closeRight - close.width() - 1 - 1,
                                                    band.top() + close.height() + 20 - 1));

    // The quiet area runs from one caption-button width left of minimise to past the band's right
    // end, so it also covers both buttons.
    quietRect = QRect(QPoint(minimizeX - frame.captionButtonX, band.top()),
                      QPoint(bandRight + 3 - 1, band.bottom()));

    const QImage icon = LoadPicture(pictures.orlaIcon);
    const QPoint iconPos(band.left() + 16, band.top() + 8);
    painter.drawImage(iconPos, icon);

    // The title stays centred and keeps clear of the picture and the menu
    // button at the left and of the minimise and close buttons at the right;
    // a longer one is cut with an ellipsis.
    constexpr int kGap = 4;
    int left = icon.isNull() ? band.left() : iconPos.x() + icon.width();
    if (withMenuButton) {
        left = std::max(left, m_menuButtonPos.x() + MenuButtonBitmap(false).width());
    }
    const int right = minimize.isNull() ? (close.isNull() ? bandRight : closeX) : minimizeX;
    const int centre = band.width() / 2;
    // Twice the smaller half keeps the title centred: a band width of 400, left 48 and right 330
    // give min(148, 126), so the room is 252 pixels; with no room, no title is shown.
    const int room = 2 * std::min(centre - left - kGap, right - kGap - centre);
    painter.setFont(titleFont);
    painter.setPen(textColor);
    const QFontMetrics metrics(titleFont);
    const QString shown = room > 0 ? metrics.elidedText(title, Qt::ElideRight, room) : QString();
    const int textWidth = metrics.horizontalAdvance(shown);
    painter.drawText(QPoint(centre - textWidth / 2, band.top() + 10 + metrics.ascent()), shown);
    if (withMenuButton) {
        painter.drawImage(m_menuButtonPos, MenuButtonBitmap(false));
    }
}

int CTitleBar::HitTest(QPoint point) const {
    // Order decides overlaps: the buttons lie inside the quiet area, so they are tested before it,
    // and any other point counts as caption.
    if (closeRect.contains(point)) {
        return PartClose;
    }
    if (minimizeRect.contains(point)) {
        return PartMinimize;
    }
    if (quietRect.contains(point)) {
        return PartQuiet;
    }
    if (m_hasMenuButton && menuButtonRect.contains(point)) {
        return PartMenuButton;
    }
    return PartCaption;
}

std::vector<WindowMenuItem> BuildWindowMenu(std::vector<CSystemMenu>& entries) {
    std::vector<WindowMenuItem> menu = {
        {SC_RESTORE, QStringLiteral("&Restore")},     {SC_MOVE, QStringLiteral("&Move")},
        {SC_MINIMIZE, QStringLiteral("Mi&nimize")},   {0, {}},
        {SC_CLOSE, QStringLiteral("&Close\tAlt+F4")},
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        // Identifiers are written back into the entries, so three entries get 4096, 4097 and 4098,
        // and OnCommand can find each by that identifier.
        entries[i].menuCommandId = kFirstMenuEntryCommand + static_cast<unsigned>(i);
        menu.push_back({entries[i].menuCommandId, entries[i].label, entries[i].checked});
    }
    menu.push_back({0, {}});
    // With three entries the menu has ten items: five fixed ones, the entries, a separator and
    // About.
    menu.push_back({kAboutCommand, QStringLiteral("About Orla Hearthdesk")});
    return menu;
}

std::vector<WindowMenuItem> WindowMenuAsShown(const std::vector<WindowMenuItem>& menu) {
    std::vector<WindowMenuItem> shown;
    // Only Minimize and Move are dropped, so ten items show as eight.
    std::copy_if(
        menu.begin(), menu.end(), std::back_inserter(shown),
        [](const WindowMenuItem& item) { return item.id != SC_MINIMIZE && item.id != SC_MOVE; });
    return shown;
}

}  // namespace hearthdesk
