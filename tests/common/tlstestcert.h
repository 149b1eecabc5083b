#pragma once

// Certificates for TLS tests, made at test time with OpenSSL: a test
// authority, a server certificate it signed for 127.0.0.1 and localhost, and
// an unrelated authority a client can wrongly trust. Header only: every test
// that uses it already links OpenSSL through the transport.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace qvtest {

struct TestPki
{
    std::string authorityFile;      // PEM certificate the client trusts
    std::string certificateFile;    // the server's certificate (PEM)
    std::string privateKeyFile;     // the server's private key (PEM)
    std::string otherAuthorityFile; // an authority that signed nothing here
};

namespace tlsdetail {

struct KeyFree
{
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct CertFree
{
    void operator()(X509 *c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

inline void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

inline Key newKey()
{
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    return key;
}

inline void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Signed by issuer (or by itself when issuer is null).
inline Cert newCertificate(EVP_PKEY *key,
                           const char *commonName,
                           long serial,
                           X509 *issuer,
                           EVP_PKEY *issuerKey,
                           bool authority)
{
    Cert cert(X509_new());
    check(cert != nullptr, "certificate");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509 *signer = issuer ? issuer : cert.get();
    if (authority) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    }
    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signature");
    return cert;
}

inline void writeCertificate(const std::string &path, X509 *cert)
{
    FILE *f = std::fopen(path.c_str(), "w");
    check(f != nullptr, "open certificate file");
    const bool ok = PEM_write_X509(f, cert) == 1;
    std::fclose(f);
    check(ok, "write certificate");
}

inline void writeKey(const std::string &path, EVP_PKEY *key)
{
    FILE *f = std::fopen(path.c_str(), "w");
    check(f != nullptr, "open key file");
    const bool ok = PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
    check(ok, "write key");
}

} // namespace tlsdetail

// Writes the files into dir (which must exist).
inline TestPki makeTestPki(const std::string &dir)
{
    using namespace tlsdetail;
    const Key caKey = newKey();
    const Cert ca = newCertificate(caKey.get(), "Quorvel Test CA", 1, nullptr, nullptr, true);
    const Key serverKey = newKey();
    const Cert server
        = newCertificate(serverKey.get(), "127.0.0.1", 2, ca.get(), caKey.get(), false);
    const Key otherKey = newKey();
    const Cert other = newCertificate(otherKey.get(), "Other Test CA", 3, nullptr, nullptr, true);

    TestPki pki{dir + "/ca.pem", dir + "/server.pem", dir + "/server.key", dir + "/other-ca.pem"};
    writeCertificate(pki.authorityFile, ca.get());
    writeCertificate(pki.certificateFile, server.get());
    writeKey(pki.privateKeyFile, serverKey.get());
    writeCertificate(pki.otherAuthorityFile, other.get());
    return pki;
}

} // namespace qvtest
