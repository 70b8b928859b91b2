#pragma once
// A window that shows every skinned control in each of its states over the
// shipped background, for people who work on the skin. Pictures are read
// from "Images/..." in the working folder, as the program reads them.

#include <QImage>
#include <QVector>

#include "platform/ui/Window.h"

namespace skin {

class CSkinGallery : public ui::Window {
public:
    struct Shown {
        QString name;  // class and state, e.g. "CButtonEx pressed"
        QWidget* control;
    };

    explicit CSkinGallery(QWidget* parent = nullptr);
    ~CSkinGallery() override;

    const QImage& Background() const { return m_background; }
    const QVector<Shown>& Controls() const { return m_controls; }

protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Makes a control of the gallery: new Control(this, args...) at `where`.
    template <typename Control, typename... Args>
    Control* Add(const QString& name, const QRect& where, Args&&... args);
    void BuildButtons();
    void BuildInputs();
    void BuildStatics();

    QImage m_background;
    QVector<Shown> m_controls;
};

}  // namespace skin
