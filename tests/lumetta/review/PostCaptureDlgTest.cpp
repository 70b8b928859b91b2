// The window as the capture window runs it: modal, ended only with IDOK.

#include <QFileInfo>

#include "ReviewFixture.h"

namespace review_test {
namespace {

TEST_F(ReviewTest, AModalRunEndsWithOkWhenTheUserReturns) {
    m_files = {Capture(QStringLiteral("OrlaWebcamPicture_0000.jpg"), Qt::red)};
    CPostCaptureDlg window(CAPTURE_PHOTO, m_files, m_strings, m_settings, QImage(), nullptr);
    window.m_widthUnit = kWidthUnit;
    window.m_heightUnit = kHeightUnit;
    m_answers = {ui::IDYES};
    ui::SetModalHook([](ui::Window& shown) {
        // A close from the window manager does not end it; Return does.
        shown.close();
        static_cast<QAbstractButton*>(ui::GetDlgItem(&shown, CPostCaptureDlg::IDC_RETURN))->click();
    });
    const int result = window.RunModal();
    ui::SetModalHook({});
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(Messages(), QStringList({Text("WC_Return_msg")}));
    EXPECT_FALSE(QFileInfo::exists(m_files[0]));
}

}  // namespace
}  // namespace review_test
