#pragma once
// The command line of socialhub:
//   socialhub [serve] [--data DIR] [--listen ADDR:PORT] [--cert FILE --key FILE]
//                     [--max-upload BYTES]
//   socialhub adduser EMAIL [--data DIR]   password from the terminal or stdin
//   socialhub passwd EMAIL [--data DIR]
//   socialhub tokens [--data DIR]
//   socialhub revoke ID|EMAIL [--data DIR]

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/socialhub/Service.h"

namespace socialhub {

struct CommandLine {
    std::string command = "serve";
    std::string argument;  // EMAIL or ID|EMAIL
    std::filesystem::path data;
    ServiceOptions service;
    std::string error;  // set when the line cannot be used
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
// ${XDG_DATA_HOME:-~/.local/share}/socialhub
std::filesystem::path DefaultDataFolder();
// "ADDR:PORT" or "[ADDR]:PORT"; false when malformed.
bool ParseListen(const std::string& text, std::string& host, int& port);
// A byte count with an optional K, M or G suffix (powers of 1024).
bool ParseSize(const std::string& text, std::uint64_t& bytes);

extern const char* const kUsage;

}  // namespace socialhub
