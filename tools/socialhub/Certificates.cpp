#include "tools/socialhub/Certificates.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

#include "tools/socialhub/Files.h"

namespace socialhub {

namespace {

// Lets unique_ptr release OpenSSL objects through their own free functions.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

constexpr long kDay = 24 * 3600;

// A failed step becomes an exception naming that step, so the caller has a single error path.
void Check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("making the service's certificate: ") + what);
    }
}

KeyPtr NewKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key generation");
    return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Giving issuer and subject lets the "hash" and "keyid:always" values compute key identifiers;
    // nodb means no configuration database is consulted.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    Check(ext != nullptr && X509_add_ext(cert, ext, -1) == 1, "extension");
    // X509_add_ext keeps its own copy, so the local extension is freed here.
    X509_EXTENSION_free(ext);
}

CertPtr NewCert(EVP_PKEY* key, const std::string& commonName, long days) {
    CertPtr cert(X509_new());
    Check(cert != nullptr, "certificate");
    // Version numbers count from zero, so 2 marks an X.509 v3 certificate, which the extensions
    // require.
    X509_set_version(cert.get(), 2);
    // A random serial: a browser that saw an earlier CA of the same name must
    // not mistake a remade one for it.
    unsigned char serial[16];
    Check(RAND_bytes(serial, sizeof serial) == 1, "serial number");
    // Clearing the top bit keeps the 128-bit serial positive when read as a DER integer.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    Check(number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get())), "serial");
    BN_free(number);
    // Starting validity one hour in the past lets a client whose clock runs slightly behind accept
    // a freshly made certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * kDay);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    return cert;
}

std::string Pem(X509* cert, EVP_PKEY* key) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    Check(bio != nullptr, "memory");
    bool ok =
        cert ? PEM_write_bio_X509(bio.get(), cert) == 1
             : PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    Check(ok, "PEM");
    char* data = nullptr;
    long length = BIO_get_mem_data(bio.get(), &data);
    // Copies the memory BIO's bytes into the string before bio frees them.
    return std::string(data, static_cast<size_t>(length));
}

void Write(const std::filesystem::path& file, const std::string& text, mode_t mode) {
    Check(WriteFileAtomically(file, text, mode), "writing a file");
}

std::string AltNames(const std::vector<std::string>& extraNames) {
    std::string names = "IP:127.0.0.1,DNS:localhost";
    for (const auto& name : extraNames) {
        // Skips empty names, the two names already listed, and names with characters that would
        // break the comma-separated list; an IPv6 address contains ':' and is dropped as well.
        if (name.empty() || name == "127.0.0.1" || name == "localhost" ||
            name.find_first_of(",:\"\\ ") != std::string::npos) {
            continue;
        }
        in_addr ip{};
        names += (inet_pton(AF_INET, name.c_str(), &ip) == 1 ? ",IP:" : ",DNS:") + name;
    }
    return names;
}

}  // namespace

ServerCertificate EnsureOwnCertificate(const std::filesystem::path& dataFolder,
                                       const std::vector<std::string>& extraNames) {
    const auto folder = dataFolder / "certs";
    ServerCertificate files{folder / "ca.pem", folder / "server.pem", folder / "server.key"};
    std::error_code error;
    // Only the server certificate and key are checked; with the error_code overload a failed check
    // reads as false, and the whole set is then remade.
    if (std::filesystem::exists(files.certFile, error) &&
        std::filesystem::exists(files.keyFile, error)) {
        return files;
    }
    Check(MakePrivateFolder(folder), "the certs folder");

    KeyPtr caKey = NewKey();
    CertPtr ca = NewCert(caKey.get(), "socialhub household CA", 3650);
    // Self-issued: the CA's issuer is its own subject.
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    // pathlen:0 lets this CA sign end-entity certificates only, not further CAs.
    AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // The CA's subject key identifier must exist before the server's keyid:always extension below
    // copies it.
    AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    Check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "signing the CA");

    KeyPtr serverKey = NewKey();
    // 825 days for the server certificate, against 3650 for the CA.
    CertPtr server = NewCert(serverKey.get(), "socialhub", 825);
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    AddExtension(server.get(), ca.get(), NID_basic_constraints, "CA:FALSE");
    AddExtension(server.get(), ca.get(), NID_subject_alt_name, AltNames(extraNames));
    AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    Check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "signing the server");

    // The key files come first and the server certificate last: its presence
    // is what a later start takes for a finished set.
    Write(folder / "ca.key", Pem(nullptr, caKey.get()), 0600);
    Write(files.keyFile, Pem(nullptr, serverKey.get()), 0600);
    Write(files.caFile, Pem(ca.get(), nullptr), 0644);
    Write(files.certFile, Pem(server.get(), nullptr), 0644);
    return files;
}

}  // namespace socialhub
