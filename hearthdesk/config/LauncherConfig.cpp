/*
 * Turns the configuration document into a LauncherConfiguration by reading named elements under
 * the Main prefix. A Reader holds the document and a path prefix, and Child adds one element to
 * that prefix, so a task's values come from paths such as
 * HearthdeskConfiguration/Main/Tab2/Task3/Label. Each read changes a field only when its element
 * exists, so a missing element leaves the default set by the structs in LauncherConfig.h. Tabs and
 * tasks stop at the first missing number, while window-menu entries skip gaps. A missing first tab
 * or first task is replaced by a visible placeholder text.
 */
#include "hearthdesk/config/LauncherConfig.h"

#include "hearthdesk/config/ConfigDocument.h"
#include "hearthdesk/config/Log.h"

namespace hearthdesk {

const QString kMisconfiguredLayout = QStringLiteral("Misconfigured Layout");
const QString kMisconfiguredTab = QStringLiteral("Misconfigured Tab");
const QString kMisconfiguredTask = QStringLiteral("Misconfigured Task");
const QString kLabelTooLong = QStringLiteral("Label too long");
const QString kDescriptionTooLong = QStringLiteral("Description too long");

namespace {

// Ends with a slash so that element names can be appended directly to form paths.
const QString kMain = QStringLiteral("HearthdeskConfiguration/Main/");

// Limits in UTF-16 units. Checked texts must stay below theirs.
constexpr int kTitleLimit = 60;
constexpr int kBackgroundLimit = 260;
constexpr int kTextLimit = 1025;
constexpr int kTabLabelLimit = 25;
constexpr int kLabelLimit = 81;
constexpr int kDescriptionLimit = 256;
constexpr int kDispositionLimit = 10;

// Reads the values of one element: a tab, a task or a menu entry.
class Reader {
public:
    // Holds a reference to config, so a Reader and every child made from it must not outlive the
    // document.
    Reader(const ConfigDocument& config, QString prefix)
        : m_config(config), m_prefix(std::move(prefix)) {}

    // Sets value and returns true when the element exists.
    bool Text(const QString& name, int limit, QString& value) const {
        QString text;
        if (!m_config.ReadConfigValue(m_prefix + name, text, limit)) {
            return false;
        }
        // value is assigned only after a successful read, so a missing element keeps whatever
        // default the caller's field already holds.
        value = text;
        return true;
    }
    // A text that is replaced by tooLong when it reaches limit units.
    void Checked(const QString& name, int limit, const QString& tooLong, QString& value) const {
        QString text;
        // length starts at limit and is compared with limit again after the read, and the warning
        // reports it as the text's number of units.
        int length = limit;
        if (m_config.ReadConfigValue(m_prefix + name, text, length)) {
            // With kLabelLimit 81, a label of 80 units is kept, while one of 81 or more becomes
            // kLabelTooLong and the warning says at most 80 fit.
            if (length >= limit) {
                qCWarning(lcHearthdeskConfig).noquote()
                    << QStringLiteral("%1: %2 units where at most %3 fit; shown as \"%4\"")
                           .arg(Describe(name))
                           .arg(length)
                           .arg(limit - 1)
                           .arg(tooLong);
                value = tooLong;
            } else {
                value = text;
            }
        }
    }
    void Image(const QString& name, int limit, QString& path) const {
        QString text;
        if (Text(name, limit, text)) {
            // The resolved path replaces the field only when the element exists, and an over-long
            // result comes back empty.
            path = ResolveImagePath(text);
        }
    }
    void Unquoted(const QString& name, QString& value) const {
        if (Text(name, kTextLimit, value)) {
            value = RemoveQuotes(value);
        }
    }
    void Hex(const QString& name, quint32& value) const {
        QString text;
        if (Text(name, kTextLimit, text)) {
            // Any text found is parsed, so an unreadable value such as "zz" sets 0 rather than
            // keeping the default show mode 5.
            value = HexToUInt(text);
        }
    }
    void Flag(const QString& name, bool (*test)(const QString&), bool& value) const {
        QString text;
        if (Text(name, kTextLimit, text)) {
            // test alone decides the meaning of the text: a present element that fails the test
            // sets false, and an absent one keeps the default.
            value = test(text);
        }
    }
    void DispositionOf(const QString& name, Disposition& value) const {
        QString text;
        if (Text(name, kDispositionLimit, text)) {
            // The current value is passed as the fallback, so an unknown word keeps the field's
            // default: Close for tasks and Keep for menu entries.
            value = ParseDisposition(text, value);
        }
    }
    // Whether the element exists; its text is not used.
    bool Exists(const QString& name) const {
        QString ignored;
        int length = kTextLimit;
        return m_config.ReadConfigValue(m_prefix + name, ignored, length);
    }
    // Names an element in a warning: the file and the element's path.
    QString Describe(const QString& name) const {
        return QStringLiteral("configuration \"%1\" element \"%2\"")
            .arg(m_config.Path(), m_prefix + name);
    }
    Reader Child(const QString& name) const {
        // Main's prefix plus Tab2 gives "HearthdeskConfiguration/Main/Tab2/" for the tab's own
        // elements.
        return Reader(m_config, m_prefix + name + QLatin1Char('/'));
    }

private:
    const ConfigDocument& m_config;
    QString m_prefix;
};

// Numbered("Tab", 3) gives "Tab3".
QString Numbered(const char* group, int n) {
    return QLatin1String(group) + QString::number(n);
}

void ReadWindowValues(const Reader& main, LauncherConfiguration& result) {
    ThemePictures& pictures = result.theme.pictures;
    // The window title is read with Text, not Checked, so an over-long title is never replaced by
    // a placeholder. The background picture has its own limit of 260 units, and the other pictures
    // use the general 1025.
    main.Image(QStringLiteral("Background"), kBackgroundLimit, pictures.background);
    main.Text(QStringLiteral("Label"), kTitleLimit, result.windowTitle);
    main.Image(QStringLiteral("TabBackground"), kTextLimit, pictures.tabBackground);
    main.Image(QStringLiteral("TabSelected"), kTextLimit, pictures.tabSelected);
    main.Image(QStringLiteral("TabMouseOver"), kTextLimit, pictures.tabMouseOver);
    main.Image(QStringLiteral("TaskMouseOver"), kTextLimit, pictures.taskMouseOver);
    main.Image(QStringLiteral("Caption"), kTextLimit, pictures.caption);
    main.Image(QStringLiteral("CloseButton"), kTextLimit, pictures.closeButton);
    main.Image(QStringLiteral("MinimizeButton"), kTextLimit, pictures.minimizeButton);
    main.Image(QStringLiteral("OrlaIcon"), kTextLimit, pictures.orlaIcon);
    main.Image(QStringLiteral("FooterBackground"), kTextLimit, pictures.footerBackground);
    main.Text(QStringLiteral("FooterTitle"), kTextLimit, result.footerTitle);
}

TaskButtonData ReadTask(const Reader& task) {
    // Starts from TaskButtonData's defaults, so a task without Label shows kMisconfiguredTask, one
    // without OpenFlags uses show mode 5, and one without Disposition closes the launcher.
    TaskButtonData data;
    task.Checked(QStringLiteral("Label"), kLabelLimit, kLabelTooLong, data.label);
    task.Checked(QStringLiteral("Description"), kDescriptionLimit, kDescriptionTooLong,
                 data.description);
    task.Text(QStringLiteral("Command"), kTextLimit, data.command.file);
    task.Text(QStringLiteral("Parameters"), kTextLimit, data.command.parameters);
    task.Hex(QStringLiteral("OpenFlags"), data.command.showMode);
    task.Unquoted(QStringLiteral("StartDir"), data.command.startFolder);
    task.Text(QStringLiteral("Command2"), kTextLimit, data.command2.file);
    task.Text(QStringLiteral("Parameters2"), kTextLimit, data.command2.parameters);
    task.Hex(QStringLiteral("OpenFlags2"), data.command2.showMode);
    task.Unquoted(QStringLiteral("StartDir2"), data.command2.startFolder);
    task.Image(QStringLiteral("Icon"), kTextLimit, data.iconPath);
    // Visible accepts "true" in any letter case, but Disabled needs exactly "true", so "TRUE"
    // makes a task visible and leaves it enabled.
    task.Flag(QStringLiteral("Visible"), IsTrueIgnoringCase, data.visible);
    task.Flag(QStringLiteral("Disabled"), IsExactlyTrue, data.disabled);
    task.DispositionOf(QStringLiteral("Disposition"), data.disposition);
    return data;
}

// Tabs run from Tab1 up to the first missing number; each tab's tasks
// likewise from Task1, read right after the tab's own values.
void ReadTabs(const Reader& main, std::vector<TAB_INFO>& tabs) {
    // At most kMaxTabs tabs are read. If Tab1, Tab2 and Tab4 exist, only two tabs result, because
    // reading stops at the missing Tab3.
    for (int n = 1; n <= kMaxTabs; ++n) {
        const QString tabName = Numbered("Tab", n);
        if (!main.Exists(tabName)) {
            // A missing Tab1 adds one placeholder tab, so the window always has at least one tab
            // to show.
            if (n == 1) {
                qCWarning(lcHearthdeskConfig).noquote()
                    << main.Describe(tabName) << "is missing: the window shows"
                    << kMisconfiguredLayout;
                TAB_INFO layout;
                layout.label = kMisconfiguredLayout;
                tabs.push_back(layout);
            }
            return;
        }
        const Reader tab = main.Child(tabName);
        // A tab that exists but has no Label keeps an empty label, since TAB_INFO gives the label
        // no default text.
        TAB_INFO info;
        tab.Checked(QStringLiteral("Label"), kTabLabelLimit, kLabelTooLong, info.label);
        tab.Image(QStringLiteral("IconUp"), kTextLimit, info.iconUpPath);
        tab.Image(QStringLiteral("IconDown"), kTextLimit, info.iconDownPath);
        tab.Flag(QStringLiteral("UseToolTip"), IsTrueIgnoringCase, info.useToolTip);
        tab.Checked(QStringLiteral("Description"), kDescriptionLimit, kDescriptionTooLong,
                    info.description);
        for (int m = 1; m <= kMaxTasks; ++m) {
            const QString taskName = Numbered("Task", m);
            if (!tab.Exists(taskName)) {
                // Without Task1, the tab is still added with no tasks, and its configured label is
                // overwritten by kMisconfiguredTab.
                if (m == 1) {
                    qCWarning(lcHearthdeskConfig).noquote()
                        << tab.Describe(taskName) << "is missing: the tab shows"
                        << kMisconfiguredTab;
                    info.label = kMisconfiguredTab;
                }
                break;
            }
            info.tasks.push_back(ReadTask(tab.Child(taskName)));
        }
        tabs.push_back(std::move(info));
    }
}

// Every SystemMenu number is tried; missing ones are skipped.
void ReadSystemMenu(const Reader& main, std::vector<CSystemMenu>& entries) {
    // Unlike tabs, missing numbers are skipped here, so SystemMenu1 and SystemMenu3 give two
    // entries.
    for (int n = 1; n <= kMaxSystemMenuEntries; ++n) {
        const QString name = Numbered("SystemMenu", n);
        if (!main.Exists(name)) {
            continue;
        }
        const Reader entry = main.Child(name);
        CSystemMenu menu;
        entry.Checked(QStringLiteral("Label"), kLabelLimit, kLabelTooLong, menu.label);
        entry.Text(QStringLiteral("Command"), kTextLimit, menu.command.file);
        entry.Text(QStringLiteral("Parameters"), kTextLimit, menu.command.parameters);
        entry.Hex(QStringLiteral("OpenFlags"), menu.command.showMode);
        // Checked needs exactly "yes", so "Yes" or "true" leaves the entry unchecked.
        entry.Flag(QStringLiteral("Checked"), IsExactlyYes, menu.checked);
        entry.DispositionOf(QStringLiteral("Disposition"), menu.disposition);
        entries.push_back(std::move(menu));
    }
}

}  // namespace

LauncherConfiguration ReadLauncherConfiguration(const ConfigDocument& config) {
    LauncherConfiguration result;
    const Reader main(config, kMain);
    ReadWindowValues(main, result);
    // The theme reads its colours from its own Colors path with the document itself, not through
    // the Main Reader.
    result.theme.ReadColors(config);
    ReadTabs(main, result.tabs);
    ReadSystemMenu(main, result.systemMenu);
    return result;
}

}  // namespace hearthdesk
