// socialhub: the self-hosted album service that speaks the sharing protocol
// of Lumetta. See CommandLine.h for its commands.

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <ctime>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tools/socialhub/Certificates.h"
#include "tools/socialhub/CommandLine.h"
#include "tools/socialhub/Files.h"
#include "tools/socialhub/Service.h"
#include "tools/socialhub/Store.h"

using namespace socialhub;

namespace {

// Reads one line from standard input. When input is a terminal and echo is false, it turns echo
// off for the read and then restores the saved settings. It then prints the newline that the
// hidden Enter did not show. A trailing carriage return is dropped, so CRLF input gives the same
// text as LF input.
std::string ReadLine(bool echo) {
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal && !echo) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal && !echo) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << "\n";
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

// From the terminal, asked twice; else the first line of standard input.
bool ReadPassword(std::string& password) {
    // Piped input is read once with no second prompt, so a script can pass the password as one
    // line; an empty line counts as no password given.
    if (!isatty(STDIN_FILENO)) {
        password = ReadLine(true);
        return !password.empty();
    }
    std::cerr << "Password: ";
    password = ReadLine(false);
    std::cerr << "Again: ";
    // The second entry must match exactly; a mismatch fails before the empty check is reached.
    if (ReadLine(false) != password) {
        std::cerr << "socialhub: the passwords differ\n";
        return false;
    }
    return !password.empty();
}

// Names the service's own certificate is made for besides 127.0.0.1 and
// localhost: the listening address, or every IPv4 address of this machine
// when it listens on all of them, and the machine's name.
std::vector<std::string> CertificateNames(const std::string& host) {
    std::vector<std::string> names;
    // Both wildcards mean all addresses, but only IPv4 interface addresses are collected; entries
    // without an address or with another family are skipped.
    if (host == "0.0.0.0" || host == "::") {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) == 0) {
            for (ifaddrs* a = list; a; a = a->ifa_next) {
                if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET) {
                    char text[INET_ADDRSTRLEN];
                    auto* in = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
                    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
                        names.push_back(text);
                    }
                }
            }
            freeifaddrs(list);
        }
    } else {
        names.push_back(host);
    }
    char name[256] = {};
    // Passing one less than the zeroed buffer's size keeps the name terminated even if it is cut
    // short; an empty name adds nothing. For example, host name "box" adds "box" and "box.local".
    if (gethostname(name, sizeof name - 1) == 0 && name[0]) {
        names.push_back(name);
        names.push_back(std::string(name) + ".local");
    }
    return names;
}

int Serve(CommandLine& line) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Blocked before any thread starts, so that only the waiter below takes them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // With SIGPIPE ignored, writing to a connection the client closed returns an error instead of
    // ending the process.
    signal(SIGPIPE, SIG_IGN);

    if (!MakePrivateFolder(line.data)) {
        std::cerr << "socialhub: cannot use the data folder " << line.data << "\n";
        return 1;
    }
    // The serving lock is taken before anything in the folder is cleaned, so a second server exits
    // before it removes leftovers or media the first one is using.
    FileLock serving(line.data / "serve.lock", true);
    if (!serving.Held()) {
        std::cerr << "socialhub: another socialhub serves " << line.data << "\n";
        return 1;
    }
    RemoveLeftovers(line.data);
    // The Store constructor throws when a document is unreadable; main turns that into a message
    // and exit status 1.
    Store store(line.data);
    // Runs before Run accepts requests, so no upload in progress can be taken for an unlisted
    // file.
    store.RemoveUnlistedMedia();

    std::filesystem::path caFile;
    // When no certificate was given, the service uses its own, made for the names from
    // CertificateNames; only in this case is a CA file printed.
    if (line.service.certFile.empty()) {
        auto own = EnsureOwnCertificate(line.data, CertificateNames(line.service.host));
        line.service.certFile = own.certFile;
        line.service.keyFile = own.keyFile;
        caFile = own.caFile;
    }
    Service service(store, line.service);
    const int port = service.Bind();
    if (port <= 0) {
        std::cerr << "socialhub: cannot listen on " << line.service.host << ":" << line.service.port
                  << "\n";
        return 1;
    }
    const bool v6 = line.service.host.find(':') != std::string::npos;
    std::cout << "socialhub: serving https://" << (v6 ? "[" : "") << line.service.host
              << (v6 ? "]" : "") << ":" << port << "/ from " << line.data.string() << "\n";
    if (!caFile.empty()) {
        std::cout << "socialhub: CA certificate " << caFile.string() << "\n"
                  << "export LUMETTA_CA_FILE=" << caFile.string() << "\n";
    }
    std::cout.flush();

    // The waiter takes one of the blocked stop signals and stops the service, which makes Run
    // return.
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        service.Stop();
    });
    const bool ok = service.Run();
    pthread_kill(waiter.native_handle(), SIGTERM);  // a no-op when a signal already came
    // Joined before returning because the lambda holds references to service and stopSignals,
    // which are locals of this function.
    waiter.join();
    return ok ? 0 : 1;
}

// Formats in local time to the minute; "YYYY-MM-DD HH:MM" fits easily in 32 bytes.
std::string Date(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", std::localtime(&t));
    return text;
}

// Handles every command except serve. tokens and revoke need no password; the rest read one, which
// goes to AddAccount for adduser and to SetPassword otherwise.
int Manage(const CommandLine& line) {
    Store store(line.data);
    if (line.command == "tokens") {
        for (const auto& t : store.ListTokens()) {
            std::cout << t.id << "  " << t.email << "  app " << t.app << "  since "
                      << Date(t.created) << "\n";
        }
        return 0;
    }
    if (line.command == "revoke") {
        int revoked = store.Revoke(line.argument);
        // A negative count means the tokens document could not be written. A count of zero also
        // exits with 1, so a script can tell that nothing matched.
        if (revoked < 0) {
            std::cerr << "socialhub: cannot write the tokens\n";
            return 1;
        }
        std::cout << "revoked " << revoked << " token" << (revoked == 1 ? "" : "s") << "\n";
        return revoked > 0 ? 0 : 1;
    }
    std::string password;
    if (!ReadPassword(password)) {
        std::cerr << "socialhub: no password given\n";
        return 1;
    }
    auto result = line.command == "adduser" ? store.AddAccount(line.argument, password)
                                            : store.SetPassword(line.argument, password);
    switch (result) {
        case Store::AccountResult::Done:
            std::cout << (line.command == "adduser" ? "added " : "changed the password of ")
                      << line.argument << "\n";
            return 0;
        case Store::AccountResult::Exists:
            std::cerr << "socialhub: " << line.argument << " has an account already\n";
            return 1;
        case Store::AccountResult::Unknown:
            std::cerr << "socialhub: " << line.argument << " has no account\n";
            return 1;
        case Store::AccountResult::Invalid:
            std::cerr << "socialhub: not an e-mail address: " << line.argument << "\n";
            return 1;
        // Failed leaves the switch and reaches the shared write-failure message below.
        case Store::AccountResult::Failed:
            break;
    }
    std::cerr << "socialhub: cannot write the accounts in " << line.data << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Everything this process creates is closed to group and others, whatever modes the document
    // code requests.
    umask(077);
    CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::cerr << "socialhub: " << line.error << "\n" << kUsage;
        return 2;
    }
    try {
        // A parse error has already returned 2; any exception from either path ends up as one line
        // on standard error with status 1.
        return line.command == "serve" ? Serve(line) : Manage(line);
    } catch (const std::exception& e) {
        std::cerr << "socialhub: " << e.what() << "\n";
        return 1;
    }
}
