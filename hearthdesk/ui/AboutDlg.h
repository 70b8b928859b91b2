#pragma once
// The About box: the product's name and the program's version.

#include "platform/ui/Window.h"

class QLabel;

namespace hearthdesk {

// The program's version as the build sets it, "major.minor.patch.build".
QString ProgramVersionText();

class CAboutDlg : public ui::Window {
public:
    static constexpr int kVersionId = 1026;

    explicit CAboutDlg(QWidget* owner);
};

}  // namespace hearthdesk
