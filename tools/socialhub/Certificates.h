#pragma once
// The service's own certificates: on first start without a certificate of
// the household's choosing it makes a private CA and a server certificate
// signed by it, kept in <data>/certs and reused on later starts. Clients
// trust the CA file (Lumetta through LUMETTA_CA_FILE).

#include <filesystem>
#include <string>
#include <vector>

namespace socialhub {

struct ServerCertificate {
    std::filesystem::path caFile;  // empty when the certificate was given
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
};

// Returns the existing files of <data>/certs, or makes them for 127.0.0.1,
// localhost and the extra names (IP addresses or host names). Throws
// std::runtime_error when OpenSSL or the files fail.
ServerCertificate EnsureOwnCertificate(const std::filesystem::path& dataFolder,
                                       const std::vector<std::string>& extraNames);

}  // namespace socialhub
