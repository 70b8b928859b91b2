#pragma once
// Texts cut to the room their buttons have: one line ending in an ellipsis,
// or wrapped lines of which the last visible one ends in an ellipsis when
// more text is left.

#include <QFont>
#include <QString>
#include <QStringList>

class QPainter;
class QRect;

namespace hearthdesk {

// The text on one line, cut with "…" when wider than width pixels.
QString ElidedLine(const QFont& font, const QString& text, int width);

// The text wrapped at word boundaries (anywhere, for a word wider than the
// line) into lines of at most width pixels, as many as fit into height
// pixels; when text is left over, the last line ends with "…".
QStringList DescriptionLines(const QFont& font, const QString& text, int width, int height);

// Draws DescriptionLines for the rectangle, each line centred in it.
void DrawDescription(QPainter& painter, const QRect& rect, const QString& text);

}  // namespace hearthdesk
