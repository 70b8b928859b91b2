#include <gtest/gtest.h>

#include <QPushButton>

#include "lumetta/capture_window/CaptureModes.h"
#include "lumetta/review/PostCaptureDlg.h"
#include "lumetta/store/XmlStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

namespace {

TEST(PostCaptureDlg, ReturnEndsTheWindowWithOk) {
    QStringList files;
    CXmlStore strings, settings;
    CPostCaptureDlg dialog(CAPTURE_PHOTO, files, strings, settings, QImage(), nullptr);
    ui::SetModalHook([](ui::Window& window) {
        static_cast<QPushButton*>(ui::GetDlgItem(&window, 1000))->click();
    });
    EXPECT_EQ(dialog.RunModal(), ui::IDOK);
    ui::SetModalHook({});
}

}  // namespace
