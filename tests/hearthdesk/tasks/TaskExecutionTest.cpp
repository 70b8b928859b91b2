// Task commands run real processes; the engine asks the launcher's window to
// hide, show, close or report an error exactly as each disposition says.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>

#include "hearthdesk/tasks/Log.h"
#include "support/Warnings.h"
#include "tests/hearthdesk/tasks/TaskFixture.h"

namespace hearthdesk::test {
namespace {

using Calls = std::vector<std::string>;

// One row per disposition, with and without a second command. whileFirstRuns is what the launcher
// has recorded while the first process is still held. afterAll is the whole record once the
// expected number of reports has arrived, so it repeats the earlier calls.
struct DispositionCase {
    const char* name;
    Disposition disposition;
    bool secondCommand;
    Calls whileFirstRuns;
    Calls afterAll;
    int reports;  // completion messages: one per process waited for
};

class DispositionTest : public TaskFixture,
                        public ::testing::WithParamInterface<DispositionCase> {};

// Step commands are held after starting until Release, which lets the first expectation see the
// launcher's state during the run.
TEST_P(DispositionTest, LauncherFollowsTheDisposition) {
    const DispositionCase& c = GetParam();
    TaskButtonData task;
    task.label = "Run";
    task.command = Step("one");
    if (c.secondCommand) {
        task.command2 = Step("two");
    }
    task.disposition = c.disposition;
    TaskRun run(task, m_launcher);

    run.Click();
    ASSERT_TRUE(WaitStarted("one"));
    EXPECT_EQ(m_launcher.m_calls, c.whileFirstRuns);

    Release("one");
    if (c.secondCommand) {
        ASSERT_TRUE(WaitStarted("two"));
        Release("two");
    }
    // Waits for the number of completion reports rather than a fixed delay; Restart with a second
    // command gets two, one per process.
    ASSERT_TRUE(WaitFor([&] { return run.Arrivals() == c.reports; }));
    EXPECT_EQ(m_launcher.m_calls, c.afterAll);
}

// Keep never hides the window and shows it once the first command ends. Close hides the window and
// sends a close request after the first report, even when a second command is set. Restart hides
// the window and shows it only after every command it waits for has ended.
INSTANTIATE_TEST_SUITE_P(Cases, DispositionTest,
                         ::testing::Values(
                             // The second command of Keep is not waited for: the window was never
                             // hidden, so nothing is left to do when it ends.
                             DispositionCase{
                                 "KeepRunsSecondWindowStays", Keep, true, {}, {"ShowLauncher"}, 1},
                             DispositionCase{"CloseRunsSecondThenCloses",
                                             Close,
                                             true,
                                             {"HideLauncher"},
                                             {"HideLauncher", "SendCloseRequest"},
                                             1},
                             DispositionCase{"RestartShowsAfterSecond",
                                             Restart,
                                             true,
                                             {"HideLauncher"},
                                             {"HideLauncher", "ShowLauncher"},
                                             2},
                             DispositionCase{"KeepAlone", Keep, false, {}, {"ShowLauncher"}, 1},
                             DispositionCase{"CloseAloneClosesWhenDone",
                                             Close,
                                             false,
                                             {"HideLauncher"},
                                             {"HideLauncher", "SendCloseRequest"},
                                             1},
                             DispositionCase{"RestartAloneShowsWhenDone",
                                             Restart,
                                             false,
                                             {"HideLauncher"},
                                             {"HideLauncher", "ShowLauncher"},
                                             1}),
                         [](const auto& info) { return std::string(info.param.name); });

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
    // Writes the file only when the row has content, with or without the run bit, so the missing
    // row gets a path that does not exist; the name holds a space and the row name.
    QString Program() {
        const CannotStartCase& c = GetParam();
        const QString name = QStringLiteral("program %1").arg(c.name);
        if (c.content != nullptr) {
            WriteFile(name, c.content, c.runBit);
        }
        return Path(name);
    }
};

// A failing first command reports only the error: no HideLauncher comes before it, so the window
// never leaves, even with Restart.
TEST_P(CannotStartTest, FirstCommandSaysWhichAndWhyAndTheWindowStays) {
    TaskButtonData task;
    task.command.file = Program();
    task.disposition = Restart;
    TaskRun run(task, m_launcher);
    run.Click();
    EXPECT_EQ(m_launcher.m_calls,
              Calls{RecordingLauncher::SystemError(GetParam().error, task.command.file)});
}

// With Close the window was hidden for the first command, yet SendCloseRequest never appears once
// the second command fails.
TEST_P(CannotStartTest, SecondCommandSaysWhichAndWhyAndTheWindowComesBack) {
    TaskButtonData task;
    task.command = Step("one");
    task.command2.file = Program();
    task.disposition = Close;
    TaskRun run(task, m_launcher);
    run.Click();
    ASSERT_TRUE(WaitStarted("one"));
    Release("one");
    ASSERT_TRUE(WaitFor([&] { return run.Arrivals() == 1; }));
    // Nothing runs on, so the launcher comes back, before the error box it
    // owns, and stays to show what went wrong.
    EXPECT_EQ(m_launcher.m_calls,
              (Calls{"HideLauncher", "ShowLauncher",
                     RecordingLauncher::SystemError(GetParam().error, task.command2.file)}));
}

TEST_P(CannotStartTest, MenuEntrySaysWhichAndWhy) {
    CSystemMenu entry;
    entry.label = "Run";
    entry.command.file = Program();
    entry.disposition = Restart;
    DoneReceiver window([](ui::WPARAM, ui::LPARAM) {});
    WaitRecord record;
    // Returns false when the entry's program cannot start, and the error names the program's path.
    EXPECT_FALSE(RunMenuEntryCommand(entry, &window, record, m_launcher));
    EXPECT_EQ(m_launcher.m_calls,
              Calls{RecordingLauncher::SystemError(GetParam().error, entry.command.file)});
}

// A file without the run bit gives EACCES, and content that cannot be executed gives ENOEXEC. A
// script whose interpreter is missing reports ENOENT under the script's own path, just like a
// missing file.
INSTANTIATE_TEST_SUITE_P(
    Cases, CannotStartTest,
    ::testing::Values(CannotStartCase{"missing", nullptr, false, ENOENT},
                      CannotStartCase{"without_run_bit", "#!/bin/sh\ntrue\n", false, EACCES},
                      CannotStartCase{"wrong_format", "\x01\x02 no program\n", true, ENOEXEC},
                      CannotStartCase{"missing_interpreter", "#!/no/such/shell\n", true, ENOENT}),
    [](const auto& info) { return std::string(info.param.name); });

// A task that cannot even be tried: the error names what is missing and
// nothing is started, hidden or closed.
TEST_F(TaskFixture, TasksThatCannotBeTriedSayWhatIsMissing) {
    const QString folder = QDir::currentPath();
    const QString missing = Path("missing");
    const struct {
        const char* name;
        CommandSpec command;
        QString subject;
    } cases[] = {
        // With no command to name, the task is named by its label.
        {"empty command", CommandSpec{}, "Nothing"},
        {"missing start folder",
         [&] {
             CommandSpec command = Step("one");
             command.startFolder = missing;
             return command;
         }(),
         missing},
    };
    for (const auto& c : cases) {
        // The recording launcher belongs to the fixture and keeps its calls, so it is emptied
        // before each row.
        m_launcher.m_calls.clear();
        TaskButtonData task;
        task.label = "Nothing";
        task.command = c.command;
        task.disposition = Restart;
        TaskRun run(task, m_launcher);
        run.Click();
        EXPECT_EQ(m_launcher.m_calls, Calls{RecordingLauncher::SystemError(ENOENT, c.subject)})
            << c.name;
        // A failed attempt to enter the start folder must not leave this process in another
        // directory.
        EXPECT_EQ(QDir::currentPath(), folder) << c.name;
        EXPECT_FALSE(Started("one")) << c.name;
    }
}

TEST_F(TaskFixture, MissingStartFolderOfTheSecondCommandBringsTheWindowBack) {
    TaskButtonData task;
    task.command = Step("one");
    task.command2 = Step("two");
    task.command2.startFolder = Path("missing");
    task.disposition = Close;
    TaskRun run(task, m_launcher);
    run.Click();
    ASSERT_TRUE(WaitStarted("one"));
    Release("one");
    ASSERT_TRUE(WaitFor([&] { return run.Arrivals() == 1; }));
    // As with an unstartable second program, the window comes back before the error, and Close
    // never sends its close request.
    EXPECT_EQ(m_launcher.m_calls, (Calls{"HideLauncher", "ShowLauncher",
                                         RecordingLauncher::SystemError(ENOENT, Path("missing"))}));
    EXPECT_FALSE(Started("two"));
}

// Each row gets its own warning collector, so its text holds only that click's warnings. Each must
// quote the command, start folder or label and contain the file-not-found text. The menu entry is
// checked only for the quoted program.
TEST_F(TaskFixture, FailuresWarnNamingTheCommandAndTheReason) {
    // Warnings are on and debug output off unless QT_LOGGING_RULES says so.
    EXPECT_TRUE(lcHearthdeskTasks().isWarningEnabled());
    EXPECT_FALSE(lcHearthdeskTasks().isDebugEnabled());
    const QString program = Path("no program");
    const QString folder = Path("no folder");
    CommandSpec inMissingFolder = Step("one");
    inMissingFolder.startFolder = folder;
    const struct {
        const char* name;
        CommandSpec command;
        QString named;
    } cases[] = {
        {"command", CommandSpec{program, {}, kDefaultShowMode, {}}, program},
        {"start folder", inMissingFolder, folder},
        {"no command", CommandSpec{}, "Run"},  // named by its label
    };
    for (const auto& c : cases) {
        testing_support::CategoryWarnings warnings("hearthdesk.tasks");
        TaskButtonData task;
        task.label = "Run";
        task.command = c.command;
        TaskRun run(task, m_launcher);
        run.Click();
        const QString text = warnings.TakeText();
        EXPECT_TRUE(text.contains("\"" + c.named + "\"")) << c.name << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(FileNotFoundText())) << c.name << ": " << text.toStdString();
    }

    testing_support::CategoryWarnings warnings("hearthdesk.tasks");
    CSystemMenu entry;
    entry.label = "Run";
    entry.command.file = program;
    DoneReceiver window([](ui::WPARAM, ui::LPARAM) {});
    WaitRecord record;
    RunMenuEntryCommand(entry, &window, record, m_launcher);
    const QString text = warnings.TakeText();
    EXPECT_TRUE(text.contains("\"" + program + "\"")) << text.toStdString();
}

// The start folder becomes this process's current directory while the command runs, and the
// relative ./step.sh is found there. Canonical paths are compared so that a temporary folder
// reached through a symbolic link still matches.
TEST_F(TaskFixture, StartFolderBecomesCurrentForTheCommand) {
    QDir(m_dir.path()).mkdir("work");
    TaskButtonData task;
    task.command.file = "./step.sh";
    task.command.parameters = "here";
    task.command.startFolder = m_dir.path();
    task.disposition = Keep;
    TaskRun run(task, m_launcher);
    run.Click();
    EXPECT_TRUE(WaitStarted("here"));
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(m_dir.path()).canonicalPath());
    Release("here");
    EXPECT_TRUE(WaitFor([&] { return run.Arrivals() == 1; }));
}

// The parameters are split into words by shell-style quoting: double and single quotes group
// words, and the other kind of quote is kept inside. No shell runs them, so the semicolon and
// touch arrive as plain arguments and the injected file is never made. args.out holds one argument
// per line, as the split expects.
TEST_F(TaskFixture, ParametersArriveAsWordsWithoutAShell) {
    const QString injected = Path("injected");
    TaskButtonData task;
    task.command.file = m_args;
    task.command.parameters =
        QStringLiteral("\"two words\" 'a \"quote\"' ; touch %1").arg(injected);
    task.disposition = Keep;
    TaskRun run(task, m_launcher);
    run.Click();
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(Path("args.out")); }));
    QFile out(Path("args.out"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({"two words", "a \"quote\"", ";", "touch", injected}));
    EXPECT_FALSE(QFile::exists(injected));
    EXPECT_TRUE(WaitFor([&] { return run.Arrivals() == 1; }));
}

// Destroys the run while its first command is held; when that process ends, its report must
// neither start command2 nor call the launcher.
TEST_F(TaskFixture, WaitOutlivingItsReceiverIsHarmless) {
    TaskButtonData task;
    task.command = Step("one");
    task.command2 = Step("two");
    task.disposition = Keep;
    auto run = std::make_unique<TaskRun>(task, m_launcher);
    run->Click();
    ASSERT_TRUE(WaitStarted("one"));
    const pid_t process = ProcessOf("one");
    run.reset();
    // The process ends after its receiver is gone: its report must find
    // nobody and start nothing. Reports reach the application's queue in the
    // order the processes end, so a later task's report arriving means the
    // earlier one has been handled.
    Release("one");
    // kill with signal 0 sends nothing and only checks that the process id exists; it fails once
    // the process has ended and been reaped.
    ASSERT_TRUE(WaitFor([&] { return ::kill(process, 0) != 0; }));
    TaskButtonData later;
    later.command = Step("later");
    later.disposition = Keep;
    TaskRun laterRun(later, m_launcher);
    laterRun.Click();
    ASSERT_TRUE(WaitStarted("later"));
    Release("later");
    ASSERT_TRUE(WaitFor([&] { return laterRun.Arrivals() == 1; }));
    EXPECT_FALSE(Started("two"));
    // Only the later Keep task's ShowLauncher is recorded; the destroyed run added nothing.
    EXPECT_EQ(m_launcher.m_calls, Calls{"ShowLauncher"});
}

}  // namespace
}  // namespace hearthdesk::test
