#pragma once
// The footer strip: a background picture (stretched when smaller than the
// strip, cut when larger), a grey line along its top and a right-aligned text.

#include <QFont>
#include <QImage>
#include <QWidget>

namespace hearthdesk {

class CMyStatic : public QWidget {
public:
    CMyStatic(QWidget* parent, int borderY, int iconX, int smallIconX);

    void SetFont(const QFont& font) { m_font = font; }
    void SetText(const QString& text) { m_text = text; }
    QString Text() const { return m_text; }
    void SetBackground(const QString& path);
    void SetTextColor(const QColor& color) { m_textColor = color; }

    // The footer as it paints, for a given size.
    QImage Render(QSize size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    QString m_text;
    QString m_backgroundPath;
    QImage m_background;  // loaded once
    QColor m_textColor{0xFF, 0xFF, 0xFF};
    int m_borderY, m_iconX, m_smallIconX;
};

}  // namespace hearthdesk
