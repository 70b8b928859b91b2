// The window's side of running tasks, end to end in this process: the key
// that runs a task, and the error box the engine's reports become. What the
// engine asks of the window per disposition is checked at its seam in the
// task tests.
#include <gtest/gtest.h>
#include <string.h>

#include "hearthdesk/ui/GenericDialog.h"
#include "hearthdesk/ui/TabControlDialog.h"
#include "hearthdesk/ui/TaskButton.h"
#include "tests/hearthdesk/ui/LauncherWindowFixture.h"

namespace hearthdesk::test {
namespace {

class TaskWindowTest : public LauncherWindowFixture {
protected:
    void SetUp() override {
        LauncherWindowFixture::SetUp();
        // "step.sh NAME" leaves NAME.started and ends once NAME.release exists.
        m_step = WriteFile(
            "step.sh",
            "#!/bin/sh\n"
            "cd \"$(dirname \"$0\")\"\n"
            "touch \"$1.started\"\n"
            "while [ ! -e \"$1.release\" ] && [ -e \"$1.started\" ]; do sleep 0.02; done\n",
            true);
    }
    void TearDown() override {
        for (const QString& started : QDir(m_dir.path()).entryList({"*.started"})) {
            WriteFile(started.chopped(8) + ".release", {});
        }
        LauncherWindowFixture::TearDown();
    }

    TaskButton* Task(int k) { return m_window->TabControl().Page(0)->Tasks()[k]; }

    QStringList ErrorTexts() const {
        QStringList texts;
        for (const ui::DialogRequest& request : m_dialogs) {
            texts.append(request.text);
        }
        return texts;
    }

    QString m_step;
};

TEST_F(TaskWindowTest, EnterRunsTheTaskUnderTheMouse) {
    CTrellisDlg& window =
        Open(QStringLiteral("<Tab1><Label>T</Label>"
                            "<Task1><Label>A</Label><Command>%1</Command><Parameters>a</Parameters>"
                            "<Disposition>Keep</Disposition></Task1>"
                            "<Task2><Label>B</Label><Command>%1</Command><Parameters>b</Parameters>"
                            "<Disposition>Keep</Disposition></Task2></Tab1>")
                 .arg(m_step));
    QWidget* second = Task(1);
    const QPoint inside(second->width() / 2, second->height() / 2);
    QMouseEvent move(QEvent::MouseMove, inside, second->mapToGlobal(inside), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(second, &move);
    ASSERT_TRUE(second->hasFocus());
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(Path("b.started")); }));
    EXPECT_FALSE(QFile::exists(Path("a.started")));
}

// A task and a menu entry that cannot start: the box names the command, or
// the label when there is none, with the system's reason; the window stays.
TEST_F(TaskWindowTest, CommandsThatCannotStartShowTheSystemsReason) {
    const QString missing = Path("no program");
    const QString notFound = QString::fromLocal8Bit(strerror(ENOENT));
    CTrellisDlg& window =
        Open(QStringLiteral("<Tab1><Label>T</Label><Task1><Label>Run</Label><Command>%1</Command>"
                            "<Disposition>Restart</Disposition></Task1></Tab1>"
                            "<SystemMenu1><Label>Empty</Label><Disposition>Restart</Disposition>"
                            "</SystemMenu1>")
                 .arg(missing));
    Task(0)->click();
    window.OnCommand(kFirstMenuEntryCommand);
    EXPECT_EQ(ErrorTexts(), QStringList({missing + ": " + notFound, "Empty: " + notFound}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.ModalResult(), 0);
}

}  // namespace
}  // namespace hearthdesk::test
