#pragma once
// The stored credential of a user (Access.PASSWORD, at most 64 characters), one of three forms:
// empty (no password); hashed: "$P6$", the salt (16 random bytes, 22 base64 characters without
// padding), "$", and PBKDF2-HMAC-SHA256 over the password's UTF-8 bytes with 600000 iterations
// (27 bytes, 36 base64 characters), 63 characters in all; anything else is a password stored in
// the clear by an older version.

#include <QString>

namespace delvo {

inline constexpr int kCredentialIterations = 600000;

// The hashed form of `password` with a fresh salt; empty for an empty password.
QString HashCredential(const QString &password);
// True when `stored` has exactly the hashed layout.
bool IsHashedCredential(const QString &stored);
// Whether `entered` matches `stored`: empty matches empty only; a hashed value is checked with
// its salt; any other value must equal `entered` exactly (letter case counts).
bool VerifyCredential(const QString &stored, const QString &entered);
// True when `stored` is a clear-text credential that a successful login replaces by its hash.
bool NeedsRehash(const QString &stored);

}  // namespace delvo
