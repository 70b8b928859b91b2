/*
 * Hashes and checks passwords with OpenSSL's scrypt, and makes random hex secrets, decimal ids and
 * SHA-256 digests. HashPassword writes a self-describing record of parameters, salt and hash
 * joined by "$". VerifyPassword splits that record back, checks each field's shape and recomputes
 * with the stored parameters, so records made with other parameters still verify. Hex and Unhex
 * are the only conversion between bytes and stored text, both lower-case.
 */
#include "tools/socialhub/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace socialhub {

namespace {

// 2^15 x 8 x 128 bytes = 32 MiB and about a tenth of a second per check:
// slow for a guesser, still quick for a person logging in.
constexpr unsigned kLogN = 15;
constexpr unsigned kR = 8;
constexpr unsigned kP = 1;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// Caps scrypt's memory. A stored record whose N and r need more than 64 MiB fails to verify
// instead of being computed.
constexpr std::uint64_t kMaxMemory = 64ull << 20;

std::string Hex(const unsigned char* data, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        // Writes the high nibble, then the low one, so 0xA7 becomes "a7".
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Accepts only lower-case digits and an even length, matching Hex. An empty string gives no bytes
// and returns true.
bool Unhex(std::string_view hex, std::vector<unsigned char>& out) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = value(hex[i]), low = value(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        out.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

bool Scrypt(std::string_view password, const std::vector<unsigned char>& salt, unsigned logN,
            unsigned r, unsigned p, unsigned char* out, size_t length) {
    // N is 2^logN, so logN 15 gives 32768.
    return EVP_PBE_scrypt(password.data(), password.size(), salt.data(), salt.size(),
                          std::uint64_t{1} << logN, r, p, kMaxMemory, out, length) == 1;
}

// Every separator starts a new part, so "a$$b" gives "a", "", "b", and an empty text gives one
// empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

}  // namespace

std::string HashPassword(std::string_view password) {
    std::vector<unsigned char> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
        return {};
    }
    unsigned char hash[kHashBytes];
    if (!Scrypt(password, salt, kLogN, kR, kP, hash, sizeof hash)) {
        return {};
    }
    std::string record = "scrypt$" + std::to_string(kLogN) + "$" + std::to_string(kR) + "$" +
                         std::to_string(kP) + "$" + Hex(salt.data(), salt.size()) + "$" +
                         Hex(hash, sizeof hash);
    // Wipes the raw hash from the stack once it is in the record.
    OPENSSL_cleanse(hash, sizeof hash);
    return record;
}

bool VerifyPassword(std::string_view password, std::string_view record) {
    auto parts = Split(record, '$');
    if (parts.size() != 6 || parts[0] != "scrypt") {
        return false;
    }
    unsigned numbers[3];
    for (int i = 0; i < 3; ++i) {
        // Allowing at most three digits keeps stoul in range and rejects signs and spaces.
        if (parts[i + 1].empty() || parts[i + 1].size() > 3 ||
            parts[i + 1].find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
        numbers[i] = static_cast<unsigned>(std::stoul(std::string(parts[i + 1])));
    }
    std::vector<unsigned char> salt, expected;
    // A logN over 20 is refused before any hashing. The hash may be 1 to 64 bytes, and the
    // recomputation uses the stored length.
    if (numbers[0] < 1 || numbers[0] > 20 || !Unhex(parts[4], salt) || !Unhex(parts[5], expected) ||
        expected.empty() || expected.size() > 64) {
        return false;
    }
    std::vector<unsigned char> actual(expected.size());
    if (!Scrypt(password, salt, numbers[0], numbers[1], numbers[2], actual.data(), actual.size())) {
        return false;
    }
    // The comparison takes the same time wherever the bytes differ.
    return CRYPTO_memcmp(actual.data(), expected.data(), actual.size()) == 0;
}

std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> data(bytes);
    if (RAND_bytes(data.data(), static_cast<int>(data.size())) != 1) {
        throw std::runtime_error("the system's random source failed");
    }
    return Hex(data.data(), data.size());
}

std::string RandomDigits(size_t length) {
    std::vector<unsigned char> data(length);
    if (RAND_bytes(data.data(), static_cast<int>(data.size())) != 1) {
        throw std::runtime_error("the system's random source failed");
    }
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        // Identifiers need to be unguessable and unique, not uniform digits.
        out += static_cast<char>('0' + (i == 0 ? 1 + data[i] % 9 : data[i] % 10));
    }
    return out;
}

std::string Sha256Hex(std::string_view data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    return Hex(digest, sizeof digest);
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
    // Unequal lengths return at once; only the contents are compared in constant time.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace socialhub
