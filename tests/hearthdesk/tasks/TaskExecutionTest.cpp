// Task buttons of a real launcher window run real processes; the window
// follows each disposition while they run and after they end.
#include <gtest/gtest.h>
#include <signal.h>

#include <QTimer>

#include "hearthdesk/tasks/Log.h"
#include "support/Warnings.h"
#include "tests/hearthdesk/tasks/TaskFixture.h"

namespace hearthdesk::test {
namespace {

struct DispositionCase {
    const char* name;
    const char* disposition;
    bool secondCommand;
    bool visibleWhileFirstRuns;
    bool closedAfterFirst;
    bool visibleAfterFirst;   // when not closed
    bool visibleAfterSecond;  // when a second command was waited for
};

class DispositionTest : public TaskFixture,
                        public ::testing::WithParamInterface<DispositionCase> {};

TEST_P(DispositionTest, WindowFollowsTheDisposition) {
    const DispositionCase& c = GetParam();
    QString task = QStringLiteral(
                       "<Command>%1</Command><Parameters>one</Parameters>"
                       "<Disposition>%2</Disposition>")
                       .arg(m_step, c.disposition);
    if (c.secondCommand) {
        task += QStringLiteral("<Command2>%1</Command2><Parameters2>two</Parameters2>").arg(m_step);
    }
    CTrellisDlg& window =
        Open("<Tab1><Label>T</Label><Task1><Label>Run</Label>" + task + "</Task1></Tab1>");

    Task(0)->click();
    ASSERT_TRUE(WaitStarted("one"));
    EXPECT_EQ(window.isVisible(), c.visibleWhileFirstRuns);
    EXPECT_EQ(window.ModalResult(), 0);

    Release("one");
    if (c.secondCommand) {
        ASSERT_TRUE(WaitStarted("two"));
    }
    if (c.closedAfterFirst) {
        EXPECT_TRUE(WaitFor([&] { return window.ModalResult() == ui::IDOK; }));
        EXPECT_FALSE(window.isVisible());
        Release("two");
        return;
    }
    EXPECT_TRUE(WaitFor([&] { return window.isVisible() == c.visibleAfterFirst; }));
    EXPECT_EQ(window.ModalResult(), 0);
    if (c.secondCommand) {
        Release("two");
        EXPECT_TRUE(WaitFor([&] { return window.isVisible() == c.visibleAfterSecond; }));
    }
    EXPECT_EQ(window.ModalResult(), 0);
    EXPECT_TRUE(m_dialogs.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DispositionTest,
    ::testing::Values(
        DispositionCase{"KeepRunsSecondWindowStays", "Keep", true, true, false, true, true},
        DispositionCase{"CloseRunsSecondThenCloses", "Close", true, false, true, false, false},
        DispositionCase{"RestartShowsAfterSecond", "Restart", true, false, false, false, true},
        DispositionCase{"KeepAlone", "Keep", false, true, false, true, true},
        DispositionCase{"CloseAloneClosesWhenDone", "Close", false, false, true, false, false},
        DispositionCase{"RestartAloneShowsWhenDone", "Restart", false, false, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskFixture, EmptyCommandShowsFileNotFound) {
    CTrellisDlg& window = Open(
        "<Tab1><Label>T</Label><Task1><Label>Nothing</Label><Disposition>Restart</Disposition>"
        "</Task1></Tab1>");
    Task(0)->click();
    // With no command to name, the task is named by its label.
    EXPECT_EQ(ErrorTexts(), QStringList{"Nothing: " + FileNotFoundText()});
    EXPECT_TRUE(window.isVisible());
}

// Programs that cannot start, each in the place of the first command, of the
// second command, or of a window-menu entry.
struct CannotStartCase {
    const char* name;
    const char* content;  // nullptr: no such file
    bool runBit;
    int error;
};

class CannotStartTest : public TaskFixture, public ::testing::WithParamInterface<CannotStartCase> {
protected:
    // The program of this case, and the text its error box must show.
    QString Program() {
        const CannotStartCase& c = GetParam();
        const QString path = Path(QStringLiteral("program %1").arg(c.name));
        if (c.content != nullptr) {
            WriteFile(QStringLiteral("program %1").arg(c.name), c.content, c.runBit);
        }
        return path;
    }
    QString ExpectedText(const QString& program) const {
        return program + ": " + QString::fromLocal8Bit(strerror(GetParam().error));
    }
};

TEST_P(CannotStartTest, FirstCommandSaysWhichAndWhyAndTheWindowStays) {
    const QString program = Program();
    CTrellisDlg& window = Open(QStringLiteral("<Tab1><Label>T</Label><Task1><Label>Run</Label>"
                                              "<Command>%1</Command><Disposition>Restart"
                                              "</Disposition></Task1></Tab1>")
                                   .arg(program.toHtmlEscaped()));
    Task(0)->click();
    EXPECT_EQ(ErrorTexts(), QStringList{ExpectedText(program)});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.ModalResult(), 0);
}

TEST_P(CannotStartTest, SecondCommandSaysWhichAndWhyAndTheWindowComesBack) {
    const QString program = Program();
    CTrellisDlg& window =
        Open(QStringLiteral("<Tab1><Label>T</Label><Task1><Label>Run</Label><Command>%1</Command>"
                            "<Parameters>one</Parameters><Command2>%2</Command2>"
                            "<Disposition>Close</Disposition></Task1></Tab1>")
                 .arg(m_step, program.toHtmlEscaped()));
    Task(0)->click();
    ASSERT_TRUE(WaitStarted("one"));
    EXPECT_FALSE(window.isVisible());
    Release("one");
    // Nothing runs on, so the launcher stays to show what went wrong.
    ASSERT_TRUE(WaitFor([&] { return !m_dialogs.empty(); }));
    EXPECT_EQ(ErrorTexts(), QStringList{ExpectedText(program)});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.ModalResult(), 0);
}

TEST_P(CannotStartTest, MenuEntrySaysWhichAndWhy) {
    const QString program = Program();
    CTrellisDlg& window =
        Open(QStringLiteral("<Tab1><Label>T</Label></Tab1><SystemMenu1><Label>Run</Label>"
                            "<Command>%1</Command><Disposition>Restart</Disposition>"
                            "</SystemMenu1>")
                 .arg(program.toHtmlEscaped()));
    window.OnCommand(kFirstMenuEntryCommand);
    EXPECT_EQ(ErrorTexts(), QStringList{ExpectedText(program)});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.ModalResult(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CannotStartTest,
    ::testing::Values(CannotStartCase{"missing", nullptr, false, ENOENT},
                      CannotStartCase{"without_run_bit", "#!/bin/sh\ntrue\n", false, EACCES},
                      CannotStartCase{"wrong_format", "\x01\x02 no program\n", true, ENOEXEC},
                      CannotStartCase{"missing_interpreter", "#!/no/such/shell\n", true, ENOENT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskFixture, MissingStartFolderShowsPathNotFoundAndStartsNothing) {
    const QString folder = QDir::currentPath();
    CTrellisDlg& window =
        Open(QStringLiteral("<Tab1><Label>T</Label><Task1><Label>Run</Label>"
                            "<Command>%1</Command><Parameters>one</Parameters>"
                            "<StartDir>%2</StartDir><Disposition>Restart</Disposition>"
                            "</Task1></Tab1>")
                 .arg(m_step, Path("missing")));
    Task(0)->click();
    EXPECT_EQ(ErrorTexts(), QStringList{Path("missing") + ": " + FileNotFoundText()});
    // A started command would have hidden the window.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(QDir::currentPath(), folder);
    EXPECT_FALSE(Started("one"));
}

TEST_F(TaskFixture, FailuresWarnNamingTheCommandAndTheReason) {
    // Warnings are on and debug output off unless QT_LOGGING_RULES says so.
    EXPECT_TRUE(lcHearthdeskTasks().isWarningEnabled());
    EXPECT_FALSE(lcHearthdeskTasks().isDebugEnabled());
    const QString program = Path("no program");
    const QString folder = Path("no folder");
    const struct {
        const char* name;
        QString task;  // the content of Task1
        QString named;
    } cases[] = {
        {"command", "<Command>" + program + "</Command>", program},
        {"start folder", "<Command>" + m_step + "</Command><StartDir>" + folder + "</StartDir>",
         folder},
        {"no command", "", "Run"},  // named by its label
    };
    for (const auto& c : cases) {
        testing_support::CategoryWarnings warnings("hearthdesk.tasks");
        Open("<Tab1><Label>T</Label><Task1><Label>Run</Label>" + c.task + "</Task1></Tab1>");
        Task(0)->click();
        const QString text = warnings.TakeText();
        EXPECT_TRUE(text.contains("\"" + c.named + "\"")) << c.name << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(FileNotFoundText())) << c.name << ": " << text.toStdString();
        m_dialogs.clear();
    }

    testing_support::CategoryWarnings warnings("hearthdesk.tasks");
    CTrellisDlg& window = Open(
        "<Tab1><Label>T</Label></Tab1><SystemMenu1><Label>Run</Label>"
        "<Command>" +
        program + "</Command></SystemMenu1>");
    window.OnCommand(kFirstMenuEntryCommand);
    const QString text = warnings.TakeText();
    EXPECT_TRUE(text.contains("\"" + program + "\"")) << text.toStdString();
}

TEST_F(TaskFixture, StartFolderBecomesCurrentForTheCommand) {
    QDir(m_dir.path()).mkdir("work");
    Open(QStringLiteral("<Tab1><Label>T</Label><Task1><Label>Run</Label>"
                        "<Command>./step.sh</Command><Parameters>here</Parameters>"
                        "<StartDir>%1</StartDir><Disposition>Keep</Disposition></Task1></Tab1>")
             .arg(m_dir.path()));
    Task(0)->click();
    EXPECT_TRUE(WaitStarted("here"));
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(m_dir.path()).canonicalPath());
    Release("here");
}

TEST_F(TaskFixture, ParametersArriveAsWordsWithoutAShell) {
    const QString injected = Path("injected");
    Open(QStringLiteral("<Tab1><Label>T</Label><Task1><Label>Args</Label><Command>%1</Command>"
                        "<Parameters>\"two words\" 'a \"quote\"' ; touch %2</Parameters>"
                        "<Disposition>Keep</Disposition></Task1></Tab1>")
             .arg(m_args, injected));
    Task(0)->click();
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(Path("args.out")); }));
    QFile out(Path("args.out"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({"two words", "a \"quote\"", ";", "touch", injected}));
    EXPECT_FALSE(QFile::exists(injected));
}

TEST_F(TaskFixture, EnterRunsTheTaskUnderTheMouse) {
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
    EXPECT_TRUE(WaitStarted("b"));
    EXPECT_FALSE(Started("a"));
    Release("b");
}

TEST_F(TaskFixture, WaitOutlivingTheWindowIsHarmless) {
    Open(QStringLiteral(
             "<Tab1><Label>T</Label><Task1><Label>Run</Label><Command>%1</Command>"
             "<Parameters>one</Parameters><Command2>%1</Command2><Parameters2>two</Parameters2>"
             "<Disposition>Keep</Disposition></Task1></Tab1>")
             .arg(m_step));
    Task(0)->click();
    ASSERT_TRUE(WaitStarted("one"));
    const pid_t process = ProcessOf("one");
    m_window.reset();
    // The process ends after its window is gone: its report must find nobody
    // and start nothing. Once the process has been reaped, the report is on
    // its way; a short turn of the event loop lets it arrive.
    Release("one");
    ASSERT_TRUE(WaitFor([&] { return ::kill(process, 0) != 0; }));
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_FALSE(Started("two"));
}

}  // namespace
}  // namespace hearthdesk::test
