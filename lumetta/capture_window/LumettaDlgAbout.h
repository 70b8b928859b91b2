#pragma once
// The capture window's About box: the program's icon, its name and version,
// and OK.

#include "platform/ui/Window.h"

class CAboutDlg : public ui::Window {
public:
    static constexpr int IDC_ABOUT_TEXT = 1026;

    explicit CAboutDlg(QWidget* owner);

    static QString AboutText() { return QStringLiteral("Orla Webcam A100 Software, Version 1.0"); }
};
