/*
 * Keeps one dpi per process under a mutex. It is filled on first use from an environment override,
 * or else from the primary screen's logical dpi. Sizes are converted against a 96-dpi base with
 * MulDiv's integer rounding. Every scaling and dialog-unit function reads that cached value, so
 * SetScreenDpi changes all later results.
 */
#include "platform/ui/Dpi.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QScreen>
#include <cmath>
#include <cstdlib>

namespace ui {

namespace {

QMutex dpiLock;
int cachedDpi = 0;

int DpiFromEnvironment() {
    // The first variable that holds a positive integer wins; anything else falls through to the
    // next one and then to the screen.
    for (const char* name : {"LUMETTA_DPI", "HEARTHDESK_DPI"}) {
        const QByteArray value = qgetenv(name);
        bool ok = false;
        const int dpi = value.trimmed().toInt(&ok);
        if (ok && dpi > 0) {
            return dpi;
        }
    }
    return 0;
}

int DpiFromScreen() {
    // Screens exist only under a QGuiApplication; a plain QCoreApplication, or none at all, gives
    // the 96 base.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return 96;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return 96;
    }
    const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
    return dpi > 0 ? dpi : 96;
}

}  // namespace

int ScreenDpi() {
    QMutexLocker lock(&dpiLock);
    if (cachedDpi == 0) {
        cachedDpi = DpiFromEnvironment();
        if (cachedDpi == 0) {
            cachedDpi = DpiFromScreen();
        }
    }
    return cachedDpi;
}

void SetScreenDpi(int dpi) {
    QMutexLocker lock(&dpiLock);
    cachedDpi = dpi > 0 ? dpi : 0;
}

int MulDiv(int n, int numerator, int denominator) {
    if (denominator == 0) {
        return -1;
    }
    const long long product = static_cast<long long>(n) * numerator;
    const long long half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    // The magnitude is rounded half up and the sign restored afterwards, so MulDiv(5, 1, 2) is 3
    // and MulDiv(-5, 1, 2) is -3.
    const long long magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int ScaleX(int n) {
    return MulDiv(n, ScreenDpi(), 96);
}

int SkinFontSize(int n) {
    const int dpi = ScreenDpi();
    if (dpi == 96) {
        return n;
    }
    return dpi == 120 ? n + 1 : n + 2;
}

// 1.5 = 3/2 and 1.625 = 13/8 pixels per unit at 96 dpi.
int DluToPixelsX(int dlu) {
    return MulDiv(dlu, 3 * ScreenDpi(), 2 * 96);
}
int DluToPixelsY(int dlu) {
    return MulDiv(dlu, 13 * ScreenDpi(), 8 * 96);
}

QRect DluRect(int left, int top, int width, int height) {
    const int x0 = DluToPixelsX(left);
    const int y0 = DluToPixelsY(top);
    // The far edges come from left + width: at 120 dpi, left 5 and width 5 give x0 = 9 and x1 =
    // 19, a width of 10.
    const int x1 = DluToPixelsX(left + width);
    const int y1 = DluToPixelsY(top + height);
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

QSize DluSize(int width, int height) {
    return QSize(DluToPixelsX(width), DluToPixelsY(height));
}

QString FontFamilyOr(const QString& preferred) {
    if (QFontDatabase::hasFamily(preferred)) {
        return preferred;
    }
    QFont generic;
    generic.setStyleHint(QFont::SansSerif);
    generic.setFamilies({QStringLiteral("sans-serif")});
    return QFontInfo(generic).family();
}

}  // namespace ui
