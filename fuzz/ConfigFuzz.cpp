// The launcher's configuration reader on any file. For every element path of
// the document, a value read with a length limit is at most that long, is the
// start of the whole value, loses at most the one unit of a character it
// would cut in half, and reports the whole value's length.

#include <QLoggingCategory>
#include <climits>
#include <cstdint>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "hearthdesk/config/ConfigDocument.h"

namespace {

// The element paths of the document (as the parser reads the raw bytes), and
// whether an element of the path holds a registry reference instead of a value.
void CollectPaths(const pugi::xml_node& node, const std::string& prefix,
                  std::map<std::string, bool>& paths) {
    for (pugi::xml_node child = node.first_child(); child && paths.size() < 64;
         child = child.next_sibling()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        const std::string path = prefix.empty() ? child.name() : prefix + "/" + child.name();
        // The reader takes the first element of a path; any of them may be it.
        paths[path] = paths[path] || static_cast<bool>(child.attribute("RegistryKey"));
        CollectPaths(child, path, paths);
    }
}

void CheckCuts(const hearthdesk::ConfigDocument& document, const QString& path) {
    QString whole;
    int length = INT_MAX;
    if (!document.ReadConfigValue(path, whole, length)) {
        return;
    }
    FUZZ_CHECK(length == whole.size());
    for (int limit : {0, 1, 2, length / 2, length - 1, length, length + 1}) {
        QString value;
        int reported = limit;
        FUZZ_CHECK(document.ReadConfigValue(path, value, reported));
        FUZZ_CHECK(reported == whole.size());
        FUZZ_CHECK(value.size() <= qMax(limit, 0));
        FUZZ_CHECK(whole.startsWith(value));
        // Only the high half of a pair at the cut may go.
        FUZZ_CHECK(value.size() >= qMin<qsizetype>(qMax(limit, 0), whole.size()) - 1);
        if (value.size() < whole.size()) {
            const bool splitsPair = !value.isEmpty() && value.back().isHighSurrogate() &&
                                    whole[value.size()].isLowSurrogate();
            FUZZ_CHECK(!splitsPair);
            if (value.size() < qMin<qsizetype>(limit, whole.size())) {
                FUZZ_CHECK(whole[value.size()].isHighSurrogate());
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path file = fuzz::WorkFolder() / "Hearthdesk.xml";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    hearthdesk::ConfigDocument document;
    if (!document.LoadConfiguration(QString::fromStdString(file.string()))) {
        FUZZ_CHECK(!document.LastErrorText().isEmpty());
        return 0;
    }
    pugi::xml_document raw;
    raw.load_buffer(data, size);
    std::map<std::string, bool> paths;
    CollectPaths(raw, "", paths);
    for (const auto& [path, registry] : paths) {
        const QString name = QString::fromUtf8(path);
        if (registry) {
            // The registry string is taken whole, whatever the limit.
            QString value;
            int length = 0;
            if (document.ReadConfigValue(name, value, length)) {
                FUZZ_CHECK(length == value.size());
            }
        } else {
            CheckCuts(document, name);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
    // Registry references read from an empty registry of our own, never the user's.
    const std::filesystem::path registry = fuzz::WorkFolder() / "registry";
    std::filesystem::create_directories(registry);
    setenv("HEARTHDESK_REGISTRY_ROOT", registry.c_str(), 1);
    return 0;
}
