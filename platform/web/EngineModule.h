#pragma once
// What the browser control (linked by the program) and the web engine module
// (loaded on the first navigation) know of each other. Nothing here names the
// web engine's own types but the page, which stays a forward declaration, so
// that the program maps the engine's libraries only when the module is loaded.

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QWebEnginePage;

namespace web {

// One view of the engine, a child widget of the control that made it.
class CEngineView : public QWidget {
public:
    using QWidget::QWidget;
    virtual void Navigate(const QString& url) = 0;
    virtual void Stop() = 0;
    virtual QString LocationURL() const = 0;
    virtual QWebEnginePage* Page() const = 0;
};

// What the program lends the module: the cookie store of the internet calls,
// which lives in the program (the module must not have a store of its own).
struct HostServices {
    std::vector<std::string> (*exportCookies)() = nullptr;
    bool (*importCookie)(const std::string& line) = nullptr;
};

// `complete` is called once per finished load of the top page with the
// body's plain text, trimmed (empty for a page that failed to load).
using DocumentCompleteHandler = std::function<void(const QString& bodyText)>;

struct EngineModule {
    int version = 0;
    CEngineView* (*createView)(QWidget* parent, DocumentCompleteHandler complete) = nullptr;
    // Whether a view has started the engine.
    bool (*engineStarted)() = nullptr;
};
constexpr int kEngineModuleVersion = 1;

// The module's one exported function, by this name; it keeps `host`.
using EngineModuleEntry = const EngineModule* (*)(const HostServices* host);
constexpr const char kEngineModuleEntry[] = "lumetta_web_engine_module";
constexpr const char kEngineModuleFile[] = "lumetta_webengine.so";

// Where the module is looked for, in order: beside the executable (the
// build puts it there), in the installed library folder, in the build tree.
QStringList EngineModuleCandidates();

// Loads the module on the first call; null when no candidate loads (the
// reason is logged once).
const EngineModule* LoadEngineModule();
// Whether the module has been loaded by this process.
bool EngineModuleLoaded();

}  // namespace web
