// The combo's drop-down: where it opens and how high, closing by a second
// click or by deactivation, picking an item, the wheel and the scroll bar.

#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>

#include "SkinTestSupport.h"
#include "lumetta/skin/ComboDropDown.h"
#include "lumetta/skin/ComboEx.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dpi.h"

namespace {

using testing_support::kWaitMs;
using testing_support::WaitFor;

// Each test gets a combo with control id 1001 at (20, 30), 200 x 20, inside a RecordingParent,
// over a dark gray image the parent's size; the combo is a Qt child of the parent member, so it is
// deleted with it.
class ComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        combo = new skin::CComboEx(&parent);
        ui::SetControlId(combo, 1001);
        combo->setGeometry(20, 30, 200, 20);
        QImage background(parent.size(), QImage::Format_ARGB32_Premultiplied);
        background.fill(Qt::darkGray);
        combo->SetBackground(background);
        parent.show();
        // Failing here aborts the test, since clicks on a window that never got exposed would not
        // reach the combo.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent, kWaitMs));
    }
    // Tests that change the DPI rely on this reset so the next test starts at 96.
    void TearDown() override { ui::SetScreenDpi(96); }

    // Item i is named "Camera i" and carries data 100 + i, so item 2 holds 102, as the picking
    // test checks.
    void Fill(int count) {
        for (int i = 0; i < count; ++i) {
            combo->AddString(QStringLiteral("Camera %1").arg(i), static_cast<quintptr>(100 + i));
        }
    }
    // A left click toggles the drop-down, so this returns nullptr when the click closed it instead
    // of opening it.
    skin::CListContainer* Open() {
        QTest::mouseClick(combo, Qt::LeftButton);
        return combo->DropDown();
    }

    RecordingParent parent;
    skin::CComboEx* combo = nullptr;
};

TEST_F(ComboTest, DropDownHeightAndScrollBarFollowTheItemCount) {
    struct Case {
        int dpi, items, height;
        bool scroll;
    };
    // At 96 dpi each item adds 20 px up to seven rows, and the scroll bar appears only past that
    // cap: 3 items give 3 x 20 + 2 = 62, while 10 items stop at 7 x 20 + 2 = 142. At 144 dpi the
    // extra is 3 px, and 8 items fit without a bar.
    const Case cases[] = {
        {96, 3, 60 + 2, false},  {96, 6, 120 + 2, false},  {96, 7, 140 + 2, true},
        {96, 10, 140 + 2, true}, {144, 8, 160 + 3, false}, {144, 10, 140 + 3, true},
    };
    for (const Case& c : cases) {
        ui::SetScreenDpi(c.dpi);
        // Clearing first makes each case hold exactly c.items, not what the previous case added.
        combo->ResetContent();
        Fill(c.items);
        skin::CListContainer* dropDown = Open();
        ASSERT_NE(dropDown, nullptr);
        EXPECT_TRUE(dropDown->isVisible());
        // The drop-down must open just under the combo's bottom-left corner in screen coordinates,
        // one pixel to the right, and as wide as the combo.
        const QPoint below = combo->mapToGlobal(QPoint(0, combo->height()));
        EXPECT_EQ(dropDown->geometry(), QRect(below.x() + 1, below.y(), combo->width(), c.height))
            << c.dpi << " dpi, " << c.items << " items";
        EXPECT_EQ(dropDown->HasScrollBar(), c.scroll) << c.items;
        EXPECT_EQ(dropDown->List()->GetCount(), c.items);
        // Closing before the next case makes every case measure a freshly opened drop-down.
        QTest::mouseClick(combo, Qt::LeftButton);
        EXPECT_EQ(combo->DropDown(), nullptr);
    }
}

TEST_F(ComboTest, SecondClickCloses) {
    Fill(3);
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(combo->IsDroppedDown());
    // While open the combo shows its pressed face; once closed it must be back to normal.
    EXPECT_EQ(combo->CurrentFace(), skin::CComboEx::Face::Pressed);
    QTest::mouseClick(combo, Qt::LeftButton);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->CurrentFace(), skin::CComboEx::Face::Normal);
    ASSERT_NE(Open(), nullptr);  // and a third opens it again
}

TEST_F(ComboTest, ActivatingAnotherWindowCloses) {
    Fill(3);
    skin::CListContainer* dropDown = Open();
    ASSERT_NE(dropDown, nullptr);
    // The drop-down must be active before another window takes the activation; the close that
    // follows may come later, so WaitFor polls for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dropDown, kWaitMs));
    QWidget other;
    other.show();
    other.activateWindow();
    EXPECT_TRUE(WaitFor([&] { return combo->DropDown() == nullptr; }));
}

TEST_F(ComboTest, PickingAnItemSelectsItAndTellsTheParent) {
    Fill(3);
    combo->SetCurSel(0);
    skin::CListContainer* dropDown = Open();
    ASSERT_NE(dropDown, nullptr);
    skin::CMyList* list = dropDown->List();

    // The list is as tall as its three rows, so a point 5 px below its height hits no item; the
    // drop-down must stay open and tell the parent nothing.
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(5, list->height() + 5));  // below every item
    EXPECT_TRUE(combo->IsDroppedDown());
    EXPECT_TRUE(parent.Only(skin::UWM_SELECT_DEVICE).empty());

    // Twice the item height plus 5 lands 5 px into row 2, the third item.
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(5, skin::CComboEx::kItemHeight * 2 + 5));
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(combo->text(), QStringLiteral("Camera 2"));
    const auto picked = parent.Only(skin::UWM_SELECT_DEVICE);
    ASSERT_EQ(picked.size(), 1u);
    // The pick arrives as WM_USER + 1 with the picked index in wParam and the combo's control id
    // from SetUp in lParam.
    EXPECT_EQ(picked[0].message, ui::WM_USER + 1);
    EXPECT_EQ(picked[0].wParam, 2u);
    EXPECT_EQ(picked[0].lParam, 1001);
    EXPECT_EQ(combo->GetItemData(2), 102u);
}

TEST_F(ComboTest, OpensWithTheSelectionOnTop) {
    struct Case {
        int selected, top;
    };
    // With 10 items and 7 rows shown the top index cannot pass 3, so selection 8 opens with row 3
    // on top, while 0 and 2 become the top row.
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{8, 3}}) {  // 10 items, 7 visible
        combo->ResetContent();
        Fill(10);
        combo->SetCurSel(c.selected);
        skin::CListContainer* dropDown = Open();
        ASSERT_NE(dropDown, nullptr);
        EXPECT_EQ(dropDown->List()->GetTopIndex(), c.top) << c.selected;
        EXPECT_EQ(dropDown->ScrollBar()->GetScrollPos(), c.top);
        QTest::mouseClick(combo, Qt::LeftButton);
    }
}

TEST_F(ComboTest, WheelScrollsOneItemPerNotchWithinTheRange) {
    Fill(10);
    skin::CListContainer* dropDown = Open();
    ASSERT_NE(dropDown, nullptr);
    struct Case {
        int delta, top;
    };
    // Each 120-unit notch moves one item and negative deltas scroll down: -120 gives 1, -240 gives
    // 3, a further -120 stays at the maximum 3, +120 gives 2, and +360 would reach -1 but stops at
    // 0.
    for (const Case& c :
         {Case{-120, 1}, Case{-240, 3}, Case{-120, 3}, Case{120, 2}, Case{360, 0}}) {
        const QPointF at(10, 10);
        QWheelEvent wheel(at, dropDown->mapToGlobal(at), QPoint(), QPoint(0, c.delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sending straight to the list keeps the result independent of where the real pointer is.
        QCoreApplication::sendEvent(dropDown->List(), &wheel);
        EXPECT_EQ(dropDown->List()->GetTopIndex(), c.top) << c.delta;
        EXPECT_EQ(dropDown->ScrollBar()->GetScrollPos(), c.top) << c.delta;
    }
}

TEST_F(ComboTest, ScrollBarArrowsTrackAndRepeat) {
    Fill(10);
    skin::CListContainer* dropDown = Open();
    ASSERT_NE(dropDown, nullptr);
    skin::CShinyNoirScrollBar* bar = dropDown->ScrollBar();
    skin::CMyList* list = dropDown->List();
    // Points 2 px inside each end; the HitTest assertions make sure they really are the arrows
    // before anything is clicked.
    const QPoint up(bar->width() / 2, 2);
    const QPoint down(bar->width() / 2, bar->height() - 2);
    using Part = skin::CShinyNoirScrollBar::Part;
    ASSERT_EQ(bar->HitTest(up), Part::UpArrow);
    ASSERT_EQ(bar->HitTest(down), Part::DownArrow);

    QTest::mouseClick(bar, Qt::LeftButton, {}, down);
    EXPECT_EQ(list->GetTopIndex(), 1);
    EXPECT_FALSE(bar->HasTimer(skin::CShinyNoirScrollBar::kRepeatTimer));
    QTest::mouseClick(bar, Qt::LeftButton, {}, up);
    EXPECT_EQ(list->GetTopIndex(), 0);
    QTest::mouseClick(bar, Qt::LeftButton, {}, up);  // clamped at the top
    EXPECT_EQ(list->GetTopIndex(), 0);

    // The track below the thumb jumps to the bottom, above it to the top.
    const QRect thumb = bar->ThumbRect();
    // The thumb moves after the first jump, so the second click reads ThumbRect again to land 3 px
    // above its new top.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, thumb.bottom() + 3));
    EXPECT_EQ(list->GetTopIndex(), list->MaxTopIndex());
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      QPoint(bar->width() / 2, bar->ThumbRect().top() - 3));
    EXPECT_EQ(list->GetTopIndex(), 0);

    // Held, the down arrow repeats until the end of the range.
    QTest::mousePress(bar, Qt::LeftButton, {}, down);
    // A press without release must start the repeat timer, which steps the list until the maximum;
    // releasing must stop it.
    EXPECT_TRUE(bar->HasTimer(skin::CShinyNoirScrollBar::kRepeatTimer));
    EXPECT_TRUE(WaitFor([&] { return list->GetTopIndex() == list->MaxTopIndex(); }));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, down);
    EXPECT_FALSE(bar->HasTimer(skin::CShinyNoirScrollBar::kRepeatTimer));
    EXPECT_EQ(bar->GetScrollPos(), list->MaxTopIndex());
}

TEST_F(ComboTest, HoverHighlightsTheItemUnderTheMouse) {
    Fill(3);
    skin::CListContainer* dropDown = Open();
    ASSERT_NE(dropDown, nullptr);
    skin::CMyList* list = dropDown->List();
    // kItemHeight + 3 is 3 px into row 1, the second item.
    const QPointF at(5, skin::CComboEx::kItemHeight + 3);
    QMouseEvent move(QEvent::MouseMove, at, list->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(list, &move);
    EXPECT_EQ(list->HoverIndex(), 1);
    Leave(list);
    EXPECT_EQ(list->HoverIndex(), -1);
}

TEST_F(ComboTest, ComboWithoutItemsOpensAnEmptyDropDown) {
    skin::CListContainer* dropDown = Open();
    ASSERT_NE(dropDown, nullptr);
    // With no items, a click near the top of the list must select nothing and send no pick.
    QTest::mouseClick(dropDown->List(), Qt::LeftButton, {}, QPoint(3, 1));
    EXPECT_TRUE(parent.Only(skin::UWM_SELECT_DEVICE).empty());
    EXPECT_EQ(combo->GetCurSel(), -1);
}

}  // namespace
