#pragma once
// A launcher window whose tasks run step.sh: "step.sh NAME" leaves
// NAME.started, waits until the test creates NAME.release, and ends.

#include <string.h>

#include "hearthdesk/ui/GenericDialog.h"
#include "hearthdesk/ui/TabControlDialog.h"
#include "hearthdesk/ui/TaskButton.h"
#include "tests/hearthdesk/ui/LauncherWindowFixture.h"

namespace hearthdesk::test {

class TaskFixture : public LauncherWindowFixture {
protected:
    void SetUp() override {
        LauncherWindowFixture::SetUp();
        m_step = WriteFile(
            "step.sh",
            "#!/bin/sh\n"
            "cd \"$(dirname \"$0\")\"\n"
            "echo $$ > \"$1.pid\"\n"
            "touch \"$1.started\"\n"
            "while [ ! -e \"$1.release\" ] && [ -e \"$1.started\" ]; do sleep 0.02; done\n",
            true);
        // Writes its arguments one per line into args.out, which appears
        // complete.
        m_args = WriteFile("args.sh",
                           "#!/bin/sh\n"
                           "cd \"$(dirname \"$0\")\"\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.tmp\n"
                           "mv args.tmp args.out\n",
                           true);
    }

    void TearDown() override {
        // Every step still waiting ends with the test.
        for (const QString& started : QDir(m_dir.path()).entryList({"*.started"})) {
            Release(started.chopped(8));
        }
        LauncherWindowFixture::TearDown();
    }

    // Lets step NAME end.
    void Release(const QString& name) { WriteFile(name + ".release", {}); }
    bool Started(const QString& name) const { return QFile::exists(Path(name + ".started")); }
    bool WaitStarted(const QString& name) {
        return WaitFor([&] { return Started(name); });
    }

    // The pid step NAME wrote.
    pid_t ProcessOf(const QString& name) {
        QFile file(Path(name + ".pid"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    }

    TaskButton* Task(int k) { return m_window->TabControl().Page(0)->Tasks()[k]; }

    QStringList ErrorTexts() const {
        QStringList texts;
        for (const ui::DialogRequest& request : m_dialogs) {
            texts.append(request.text);
        }
        return texts;
    }

    static QString FileNotFoundText() { return QString::fromLocal8Bit(strerror(ENOENT)); }

    QString m_step, m_args;
};

}  // namespace hearthdesk::test
