#pragma once
// The skinned progress bar: a rounded track with a glossy blue done part.

#include <QProgressBar>

#include "lumetta/skin/SkinCommon.h"

namespace skin {

class CProgressbarEX : public QProgressBar, public CSkinnedControl {
public:
    explicit CProgressbarEX(QWidget* parent = nullptr);

    void SetBackground(const QImage& background);
    void SetRange(int minimum, int maximum) { setRange(minimum, maximum); }
    void SetPos(int position) { setValue(position); }
    int GetPos() const { return value(); }
    void SetStep(int step) { m_nStep = step; }

    // One step forward; past the maximum it starts again from the minimum.
    // Returns the position before the step, which the bar also remembers.
    int Step();
    // Back to position 0.
    void Reset();
    int PreviousPos() const { return m_nPrevPos; }

protected:
    void RenderPictures() override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_nStep = 10;
    int m_nPrevPos = 0;
    QImage m_empty;
    QImage m_full;
};

}  // namespace skin
