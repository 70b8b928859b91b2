/*
 * Loads the web engine module once per process. Each candidate path is tried in order, its entry
 * function is resolved and given the host services, and a module is accepted only when its version
 * matches. g_tried makes later calls return the cached result, null included, so a failed load is
 * not retried and is logged once.
 */
#include <QCoreApplication>
#include <QLibrary>

#include "platform/inet/Inet.h"
#include "platform/web/EngineModule.h"
#include "platform/web/Log.h"

namespace web {

namespace {

// Static storage, so the pointer the module keeps stays valid for the life of the process.
const HostServices kHost{inet::ExportCookies, inet::ImportCookie};

bool g_tried = false;
const EngineModule* g_module = nullptr;

}  // namespace

QStringList EngineModuleCandidates() {
    const QString file = QString::fromLatin1(kEngineModuleFile);
    const QString programFolder = QCoreApplication::applicationDirPath();
    // Beside the executable, then the install library folder relative to the program folder's
    // parent, then the build-tree path fixed at compile time.
    return {programFolder + QLatin1Char('/') + file,
            programFolder + QStringLiteral("/../" PLATFORM_WEB_INSTALL_LIBDIR "/lumetta/") + file,
            QStringLiteral(PLATFORM_WEB_BUILD_MODULE)};
}

const EngineModule* LoadEngineModule() {
    if (g_tried) {
        return g_module;
    }
    g_tried = true;
    QStringList errors;
    for (const QString& candidate : EngineModuleCandidates()) {
        // Never unloaded: the engine lives until the process ends.
        QLibrary library(candidate);
        if (!library.load()) {
            errors << library.errorString();
            continue;
        }
        auto entry = reinterpret_cast<EngineModuleEntry>(library.resolve(kEngineModuleEntry));
        const EngineModule* module = entry != nullptr ? entry(&kHost) : nullptr;
        if (module != nullptr && module->version == kEngineModuleVersion) {
            g_module = module;
            return g_module;
        }
        // A missing entry, a null module or a different version all lead to this message, and the
        // next candidate is tried.
        errors << candidate + QStringLiteral(": not the web engine module of this program");
    }
    qCWarning(lcWeb) << "the web engine module could not be loaded:" << errors;
    return nullptr;
}

bool EngineModuleLoaded() {
    // This tests g_module rather than g_tried, so a failed attempt counts as not loaded.
    return g_module != nullptr;
}

}  // namespace web
