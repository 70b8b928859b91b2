#pragma once
// Everything the launcher's window shows and runs, read from the configuration
// document in one pass, in the order the window needs it: the window values,
// the colours, the tabs each followed by its tasks, then the window-menu
// entries.

#include <QString>
#include <vector>

#include "hearthdesk/config/ConfigValues.h"
#include "hearthdesk/config/LauncherTheme.h"

namespace hearthdesk {

class ConfigDocument;

// Texts shown instead of values that are missing or too long.
extern const QString kMisconfiguredLayout;
extern const QString kMisconfiguredTab;
extern const QString kMisconfiguredTask;
extern const QString kLabelTooLong;
extern const QString kDescriptionTooLong;

constexpr int kMaxTabs = 6;
constexpr int kMaxTasks = 6;
constexpr int kMaxSystemMenuEntries = 6;
constexpr quint32 kDefaultShowMode = 5;  // show the window normally

// One command of a task or window-menu entry.
struct CommandSpec {
    QString file;        // what is opened; empty means no command
    QString parameters;  // passed as written
    quint32 showMode = kDefaultShowMode;
    QString startFolder;  // becomes the current folder first; empty: unchanged
};

// The configured part of a task button.
struct TaskButtonData {
    QString label = kMisconfiguredTask;
    QString description;
    CommandSpec command;
    CommandSpec command2;  // run when the first command's process has ended
    QString iconPath;      // resolved and unquoted; empty: no picture
    bool visible = true;
    bool disabled = false;
    Disposition disposition = Close;
};

// The configured part of a tab; the window pairs it with its page and button.
struct TAB_INFO {
    QString label;
    QString iconUpPath;
    QString iconDownPath;
    bool useToolTip = false;
    QString description;
    std::vector<TaskButtonData> tasks;
};

// One extra entry of the window menu.
struct CSystemMenu {
    QString label;
    bool checked = false;
    CommandSpec command;
    Disposition disposition = Keep;
    unsigned menuCommandId = 0;  // given by the window when it builds its menu
};

struct LauncherConfiguration {
    QString windowTitle;  // "Label" under Main, cut to 60 units
    QString footerTitle;
    LauncherTheme theme;
    std::vector<TAB_INFO> tabs;  // never empty
    std::vector<CSystemMenu> systemMenu;
};

LauncherConfiguration ReadLauncherConfiguration(const ConfigDocument& config);

}  // namespace hearthdesk
