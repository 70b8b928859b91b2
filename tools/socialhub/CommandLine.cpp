/*
 * Turns the argument list into a CommandLine: an optional leading command word, the single
 * argument that adduser, passwd and revoke need, then option-value pairs. Anything unusable stops
 * parsing and leaves a message in error. ParseListen and ParseSize check the values of --listen
 * and --max-upload, and DefaultDataFolder supplies the data folder until --data replaces it.
 */
#include "tools/socialhub/CommandLine.h"

#include <cstdlib>

namespace socialhub {

const char* const kUsage =
    "usage: socialhub [serve] [--data DIR] [--listen ADDR:PORT] [--cert FILE --key FILE]\n"
    "                 [--max-upload BYTES[K|M|G]]\n"
    "       socialhub adduser EMAIL [--data DIR]\n"
    "       socialhub passwd EMAIL [--data DIR]\n"
    "       socialhub tokens [--data DIR]\n"
    "       socialhub revoke ID|EMAIL [--data DIR]\n";

std::filesystem::path DefaultDataFolder() {
    // XDG_DATA_HOME counts only when it is absolute: "/srv/xdg" gives /srv/xdg/socialhub, while a
    // relative value falls through to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::filesystem::path(xdg) / "socialhub";
    }
    const char* home = std::getenv("HOME");
    // Without HOME the folder is relative: ./.local/share/socialhub.
    return std::filesystem::path(home && *home ? home : ".") / ".local/share/socialhub";
}

bool ParseListen(const std::string& text, std::string& host, int& port) {
    // Splitting at the last colon keeps IPv6 hosts whole: "[::1]:8080" gives host "::1" and port
    // 8080.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    host = text.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') {
            return false;
        }
        host = host.substr(1, host.size() - 2);
    }
    const std::string digits = text.substr(colon + 1);
    // At most five digits, so stoi cannot overflow here; ports 0 to 65535 pass.
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    port = std::stoi(digits);
    return port <= 65535;
}

bool ParseSize(const std::string& text, std::uint64_t& bytes) {
    size_t end = text.find_first_not_of("0123456789");
    if (end == std::string::npos) {
        end = text.size();
    }
    // One to twelve digits followed by at most one suffix character; "2G" gives 2 << 30 =
    // 2,147,483,648 bytes.
    if (end == 0 || end > 12 || text.size() - end > 1) {
        return false;
    }
    bytes = std::stoull(text.substr(0, end));
    if (end < text.size()) {
        switch (text[end]) {
            case 'K':
                bytes <<= 10;
                break;
            case 'M':
                bytes <<= 20;
                break;
            case 'G':
                bytes <<= 30;
                break;
            default:
                return false;
        }
    }
    // Zero is refused, including "0K".
    return bytes > 0;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    line.data = DefaultDataFolder();
    size_t i = 0;
    // A first word that does not start with "--" is the command; with none, the default "serve"
    // stays.
    if (i < args.size() && args[i].rfind("--", 0) != 0) {
        line.command = args[i++];
    }
    const bool takesArgument =
        line.command == "adduser" || line.command == "passwd" || line.command == "revoke";
    if (line.command != "serve" && line.command != "tokens" && !takesArgument) {
        line.error = "unknown command " + line.command;
        return line;
    }
    if (takesArgument) {
        if (i >= args.size() || args[i].rfind("--", 0) == 0) {
            line.error = line.command + " needs an argument";
            return line;
        }
        line.argument = args[i++];
    }
    for (; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Every option takes a value, so an option in last place has none and is refused.
        if (i + 1 >= args.size()) {
            line.error = "unknown or incomplete option " + option;
            return line;
        }
        const std::string& value = args[++i];
        if (option == "--data") {
            line.data = value;
        } else if (option == "--listen" && line.command == "serve") {
            if (!ParseListen(value, line.service.host, line.service.port)) {
                line.error = "--listen wants ADDR:PORT, not " + value;
                return line;
            }
        } else if (option == "--cert" && line.command == "serve") {
            line.service.certFile = value;
        } else if (option == "--key" && line.command == "serve") {
            line.service.keyFile = value;
        } else if (option == "--max-upload" && line.command == "serve") {
            if (!ParseSize(value, line.service.maxUpload)) {
                line.error = "--max-upload wants a size such as 2G, not " + value;
                return line;
            }
        } else {
            line.error = "unknown option " + option;
            return line;
        }
    }
    // Checked after all options, so --cert and --key may come in either order.
    if (line.service.certFile.empty() != line.service.keyFile.empty()) {
        line.error = "--cert and --key go together";
    }
    return line;
}

}  // namespace socialhub
