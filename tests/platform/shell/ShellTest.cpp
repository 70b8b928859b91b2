// Commands started for real: a script records the arguments it receives, so
// the tests see exactly what a started program gets.
#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/shell/Log.h"
#include "platform/shell/Shell.h"
#include "support/Warnings.h"

namespace {

// One input line for SplitShellWords and the words it must yield.
struct SplitCase {
    const char* text;
    QStringList words;
};

class SplitShellWordsTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitShellWordsTest, SplitsAsAShellWithoutExpanding) {
    EXPECT_EQ(shell::SplitShellWords(QString::fromUtf8(GetParam().text)), GetParam().words);
}

// The cases are meant to cover this behaviour. Adjacent quoted and unquoted pieces join into one
// word, and empty quotes give empty words. Inside double quotes a backslash escapes only a quote
// or a backslash, so \n stays as two characters, while single quotes escape nothing. Outside
// quotes a backslash escapes the next character. $, backticks, globs, ~ and ; stay literal, and an
// unterminated quote runs to the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitShellWordsTest,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"   ", {}},
                      SplitCase{"a  b\tc", {"a", "b", "c"}},
                      SplitCase{"\"two words\" 'single quoted'", {"two words", "single quoted"}},
                      SplitCase{"say\" it\"'s'", {"say its"}}, SplitCase{"\"\" ''", {"", ""}},
                      SplitCase{"\"a \\\"q\\\" \\\\ \\n\"", {"a \"q\" \\ \\n"}},
                      SplitCase{"'no \\\" escapes'", {"no \\\" escapes"}},
                      SplitCase{"back\\ slash", {"back slash"}},
                      SplitCase{"$HOME `id` *.txt ~", {"$HOME", "`id`", "*.txt", "~"}},
                      SplitCase{"; touch /tmp/x", {";", "touch", "/tmp/x"}},
                      SplitCase{"\"unterminated quote", {"unterminated quote"}}));

class ShellExecuteTest : public ::testing::Test {
protected:
    // Saves the current folder because some tests change it and TearDown must put it back for
    // later tests.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_savedFolder = QDir::currentPath();
        // Writes one argument per line, then the folder it was started in.
        m_script = WriteScript("args.sh",
                               "#!/bin/sh\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.out\"\n"
                               "pwd > \"$0.pwd\"\n");
    }
    void TearDown() override { QDir::setCurrent(m_savedFolder); }

    QString WriteScript(const QString& name, const QByteArray& text) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // The owner's run bit lets the script be started directly through its #! line.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // A missing output file gives a "<missing>" line so the comparison fails visibly;
    // SkipEmptyParts drops the empty piece after the final newline, and with it any empty
    // argument.
    static QStringList ReadLines(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return {QStringLiteral("<missing>")};
        }
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Runs the request and waits for its process.
    bool Run(const QString& file, const QString& parameters, int* error = nullptr) {
        shell::SHELLEXECUTEINFO info;
        info.lpFile = file;
        info.lpParameters = parameters;
        const bool started = shell::ShellExecuteEx(info);
        if (error != nullptr) {
            *error = info.error;
        }
        // Waiting lets the script finish writing its .out and .pwd files before the test reads
        // them.
        if (started) {
            EXPECT_NE(info.hProcess, shell::kNoProcess);
            shell::WaitForProcess(info.hProcess);
        }
        return started;
    }

    QTemporaryDir m_dir;
    QString m_savedFolder;
    QString m_script;
};

TEST_F(ShellExecuteTest, ParametersArriveAsWordsAndNeverReachAShell) {
    const QString marker = m_dir.filePath("injected");
    // Parameters are split as shell words but never passed to a shell. 'it''s' joins to "its", the
    // quoted '; touch ...' stays one word, the bare ; and touch are separate words, and $(touch
    // ...) splits at the space. The marker file must not exist afterwards, which shows no command
    // ran.
    const QString parameters =
        QStringLiteral(
            "\"two words\" 'it''s' plain \"say \\\"hi\\\"\" '; touch %1' ; touch %1 $(touch %1)")
            .arg(marker);
    ASSERT_TRUE(Run(m_script, parameters));
    EXPECT_EQ(ReadLines(m_script + ".out"),
              QStringList({"two words", "its", "plain", "say \"hi\"", "; touch " + marker, ";",
                           "touch", marker, "$(touch", marker + ")"}));
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(ShellExecuteTest, FindsProgramsOnPathAndRelativeToTheCurrentFolder) {
    const QString marker = m_dir.filePath("made by touch");
    ASSERT_TRUE(Run(QStringLiteral("touch"), QStringLiteral("\"%1\"").arg(marker)));
    EXPECT_TRUE(QFile::exists(marker));

    int error = 0;
    // Changes the process's current folder so "./args.sh" resolves against the temporary folder;
    // TearDown restores the folder.
    ASSERT_TRUE(shell::SetCurrentDirectory(m_dir.path(), error));
    ASSERT_TRUE(Run(QStringLiteral("./args.sh"), QStringLiteral("here")));
    EXPECT_EQ(ReadLines(m_script + ".out"), QStringList({"here"}));
    // The script records the folder it started in, compared here in canonical form.
    EXPECT_EQ(ReadLines(m_script + ".pwd"), QStringList({QDir(m_dir.path()).canonicalPath()}));
}

// An empty name, a missing absolute path and a name not found on PATH must all fail with ENOENT.
TEST_F(ShellExecuteTest, NothingToOpenFailsWithFileNotFound) {
    for (const QString& file :
         {QString(), m_dir.filePath("missing.sh"), QStringLiteral("no-such-program-x9")}) {
        int error = 0;
        EXPECT_FALSE(Run(file, {}, &error)) << file.toStdString();
        EXPECT_EQ(error, ENOENT) << file.toStdString();
    }
}

// A copy of /bin/true gives a real program to store without its run bit, so EACCES comes from
// permissions rather than content.
TEST_F(ShellExecuteTest, AProgramThatCannotRunFailsAtOnceWithTheReason) {
    QFile elf(QStringLiteral("/bin/true"));
    ASSERT_TRUE(elf.open(QIODevice::ReadOnly));
    const QByteArray program = elf.readAll();
    const struct {
        const char* name;
        QByteArray content;
        bool runBit;
        int error;
    } cases[] = {
        // A script or a program without its run bit is not handed to the
        // desktop as a document: it is a program that may not run.
        {"script without run bit", "#!/bin/sh\ntouch \"$0.ran\"\n", false, EACCES},
        {"program without run bit", program, false, EACCES},
        {"run bit on something else", "\x01\x02 neither a program nor a script\n", true, ENOEXEC},
        {"missing interpreter", "#!/no/such/interpreter\ntouch \"$0.ran\"\n", true, ENOENT},
    };
    for (const auto& c : cases) {
        // Spaces become underscores in each case's file name.
        const QString path = m_dir.filePath(QString::fromUtf8(c.name).replace(' ', '_'));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner |
                            (c.runBit ? QFile::ExeOwner : QFile::Permissions()));
        // FindExecutable is expected to return empty exactly for the files that lack the run bit.
        EXPECT_EQ(shell::FindExecutable(path).isEmpty(), !c.runBit) << c.name;
        int error = 0;
        EXPECT_FALSE(Run(path, {}, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name << ": " << strerror(error);
        // The .ran file would only exist if a script body had run.
        EXPECT_FALSE(QFile::exists(path + ".ran")) << c.name;
    }
    EXPECT_EQ(shell::FindExecutable(m_script), m_script);
}

TEST_F(ShellExecuteTest, AMissingFolderCannotBecomeCurrent) {
    int error = 0;
    EXPECT_FALSE(shell::SetCurrentDirectory(m_dir.filePath("missing"), error));
    EXPECT_EQ(error, ENOENT);
    // A failed change must leave the current folder as it was.
    EXPECT_EQ(QDir::currentPath(), m_savedFolder);
}

TEST_F(ShellExecuteTest, FailuresWarnNamingTheCommandAndTheReason) {
    // Warnings are on and debug output off unless QT_LOGGING_RULES says so.
    EXPECT_TRUE(lcShell().isWarningEnabled());
    EXPECT_FALSE(lcShell().isDebugEnabled());

    // Captures messages of the "platform.shell" category so the test can check what each failure
    // logged.
    testing_support::CategoryWarnings warnings("platform.shell");
    const QString notAProgram = WriteScript("not_a_program", "\x01\x02 not a program\n");
    // The parameter looks like a secret; the warning must name the command and the reason but not
    // the parameters.
    EXPECT_FALSE(Run(notAProgram, QStringLiteral("--password=hunter2")));
    QString text = warnings.TakeText();
    EXPECT_TRUE(text.contains(notAProgram)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(strerror(ENOEXEC)))) << text.toStdString();
    // A command line may carry a secret; only the command is named.
    EXPECT_FALSE(text.contains(QStringLiteral("hunter2"))) << text.toStdString();

    const QString nothing = m_dir.filePath("nothing.txt");
    // The file was never created, so the warning carries the ENOENT reason.
    EXPECT_FALSE(Run(nothing, {}));
    text = warnings.TakeText();
    EXPECT_TRUE(text.contains(nothing)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLocal8Bit(strerror(ENOENT)))) << text.toStdString();

    int error = 0;
    const QString missing = m_dir.filePath("missing");
    EXPECT_FALSE(shell::SetCurrentDirectory(missing, error));
    text = warnings.TakeText();
    EXPECT_TRUE(text.contains(missing)) << text.toStdString();

    // A successful run must log nothing.
    EXPECT_TRUE(Run(m_script, QStringLiteral("fine")));
    EXPECT_TRUE(warnings.TakeText().isEmpty());  // success says nothing
}

// kNoProcess must make waiting return at once and closing do nothing, rather than block or fail.
TEST(WaitForProcessTest, ReturnsAtOnceWithoutAProcess) {
    shell::WaitForProcess(shell::kNoProcess);
    shell::CloseProcessHandle(shell::kNoProcess);
}

}  // namespace
