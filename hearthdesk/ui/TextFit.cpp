/*
 * Fits text into pixel widths and heights using Qt's font metrics. It produces either a single cut
 * line or wrapped lines whose count comes from the height, with the last line carrying the rest of
 * the text cut with an ellipsis. DrawDescription stacks those lines one line spacing apart.
 */
#include "hearthdesk/ui/TextFit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QTextLayout>

namespace hearthdesk {

QString ElidedLine(const QFont& font, const QString& text, int width) {
    // A negative width is treated as zero.
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, width));
}

QStringList DescriptionLines(const QFont& font, const QString& text, int width, int height) {
    QStringList lines;
    const QFontMetrics metrics(font);
    // This is how many whole lines fit: with a line spacing of 15, a height of 40 gives 2, and a
    // height of 14 gives 0, which returns no lines.
    const int room = metrics.lineSpacing() > 0 ? height / metrics.lineSpacing() : 0;
    if (room <= 0 || width <= 0 || text.isEmpty()) {
        return lines;
    }
    // Line breaks written in the configuration stay line breaks.
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With room for 2 lines, the first line is taken as laid out and the second takes all the
        // remaining text.
        if (lines.size() + 1 == room) {
            // The last line that shows takes the rest of the text, cut.
            const QString rest = laidOut.mid(line.textStart()).simplified();
            lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(laidOut.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

void DrawDescription(QPainter& painter, const QRect& rect, const QString& text) {
    const QFontMetrics metrics(painter.font());
    int y = rect.top();
    for (const QString& line :
         DescriptionLines(painter.font(), text, rect.width(), rect.height())) {
        painter.drawText(QRect(rect.left(), y, rect.width(), metrics.lineSpacing()),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
    }
}

}  // namespace hearthdesk
