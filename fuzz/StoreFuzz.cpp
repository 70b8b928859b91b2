// The settings store on any file: a document it saves loads again, and one
// it cannot read is never written over.

#include <QLoggingCategory>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "lumetta/store/XmlStore.h"

namespace {

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path file = fuzz::WorkFolder() / "store.xml";
    static const QString fileName = QString::fromStdString(file.string());
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << input;
    }

    CXmlStore store;
    const bool loaded = store.Load(fileName);
    store.BuildCache();
    // A section and value of the program's own settings, and one the
    // document may well not have: both go through a save.
    store.SetValue(QStringLiteral("VideoCapture\\Settings\\General"), QStringLiteral("Background"),
                   QStringLiteral("fuzz <&> \u00e9"));
    store.SetValue(QStringLiteral("A\\B"), QStringLiteral("C"), QStringLiteral("secret"), true);

    const std::string after = ReadBytes(file);
    if (!loaded) {
        FUZZ_CHECK(after == input);  // never written over
        return 0;
    }
    CXmlStore again;
    FUZZ_CHECK(again.Load(fileName));
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
    return 0;
}
