#pragma once
// Passwords, tokens and identifiers. Passwords are kept only as salted scrypt
// hashes; tokens and session keys are 256 bits from the system's random
// source, stored only as their SHA-256 and compared in constant time.

#include <string>
#include <string_view>

namespace socialhub {

// "scrypt$<log2 N>$<r>$<p>$<salt hex>$<hash hex>"; empty when hashing fails.
std::string HashPassword(std::string_view password);
// False for a malformed record as well as for a wrong password.
bool VerifyPassword(std::string_view password, std::string_view record);

// count random bytes as lower-case hex. Throws std::runtime_error when the
// random source fails: nothing may go on with a predictable secret.
std::string RandomHex(size_t bytes);
// A random decimal number of the given length without a leading zero, the
// shape of the network's object ids.
std::string RandomDigits(size_t length);

std::string Sha256Hex(std::string_view data);
bool ConstantTimeEqual(std::string_view a, std::string_view b);

constexpr size_t kTokenBytes = 32;

}  // namespace socialhub
