// Certificates for loopback tests, made with the OpenSSL C API: an EC P-256
// CA and a server certificate for 127.0.0.1 and localhost signed by it.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "support/https/HttpsTestServer.h"

namespace testsupport {

namespace {

// Lets unique_ptr call an OpenSSL free function fixed at compile time, so keys and certificates
// are released when Check throws.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;

// Each OpenSSL failure becomes std::runtime_error with a short label, as MakeTestPki promises.
void Check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("test certificates: ") + what);
    }
}

KeyPtr NewKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key generation");
    return key;
}

// Builds the extension from its text form with issuer and subject set, which the forms "hash" and
// "keyid:always" use to derive key identifiers. X509_add_ext stores a copy, so the local extension
// is freed here.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr && X509_add_ext(cert, ext, -1) == 1, "extension");
    X509_EXTENSION_free(ext);
}

// Version value 2 means an X.509 v3 certificate. Validity runs from an hour ago to seven days
// ahead, so a clock slightly behind still accepts it. The caller sets the issuer, the extensions
// and the signature.
CertPtr NewCert(EVP_PKEY* key, const std::string& commonName, long serial) {
    CertPtr cert(X509_new());
    Check(cert != nullptr, "certificate");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    return cert;
}

// Writes the certificate, or the unencrypted private key when cert is null. The file is closed
// before the result is checked, so a failed write does not leave it open.
void WritePem(const std::filesystem::path& file, X509* cert, EVP_PKEY* key) {
    FILE* f = std::fopen(file.c_str(), "wb");
    Check(f != nullptr, "writing a PEM file");
    bool ok = cert ? PEM_write_X509(f, cert) == 1
                   : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
    Check(ok, "writing a PEM file");
}

}  // namespace

TestPki MakeTestPki(const std::filesystem::path& folder, const std::string& caName) {
    KeyPtr caKey = NewKey();
    CertPtr ca = NewCert(caKey.get(), caName, 1);
    // Self-signed: the CA names itself as issuer and later signs with its own key.
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    Check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "signing the CA");

    KeyPtr serverKey = NewKey();
    // A server certificate for the key; altNames empty leaves the extension out.
    auto serverCert = [&](long serial, const char* altNames) {
        CertPtr server = NewCert(serverKey.get(), "127.0.0.1", serial);
        X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
        AddExtension(server.get(), ca.get(), NID_basic_constraints, "CA:FALSE");
        if (*altNames) {
            AddExtension(server.get(), ca.get(), NID_subject_alt_name, altNames);
        }
        AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
        // keyid:always needs the issuer's subject key identifier, which is why the CA gets one.
        AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
        Check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "signing the server");
        return server;
    };

    TestPki pki{folder / "ca.pem", folder / "server.pem", folder / "server.key",
                folder / "cn-only.pem", folder / "other-host.pem"};
    WritePem(pki.caFile, ca.get(), nullptr);
    WritePem(pki.certFile, serverCert(2, "IP:127.0.0.1,DNS:localhost").get(), nullptr);
    WritePem(pki.keyFile, nullptr, serverKey.get());
    WritePem(pki.commonNameOnlyCertFile, serverCert(3, "").get(), nullptr);
    WritePem(pki.otherHostCertFile, serverCert(4, "IP:10.9.8.7,DNS:other.example").get(), nullptr);
    return pki;
}

}  // namespace testsupport
