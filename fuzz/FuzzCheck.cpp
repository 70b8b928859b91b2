/*
 * Makes the harnesses' shared work folder once per process, on first call, from a mkdtemp pattern
 * under the system temporary folder; if mkdtemp fails, Broken stops the run.
 */
#include "fuzz/FuzzCheck.h"

#include <unistd.h>

namespace fuzz {

const std::filesystem::path& WorkFolder() {
    // A static local is initialized once, and C++ makes that initialization thread-safe. mkdtemp
    // fills in the X characters inside pattern itself, so pattern then names the folder it made.
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            Broken("a private temporary folder can be made", __FILE__, __LINE__);
        }
        return std::filesystem::path(pattern);
    }();
    return folder;
}

}  // namespace fuzz
