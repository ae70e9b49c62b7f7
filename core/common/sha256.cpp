/*
 * Hashes bytes through OpenSSL and spells the digest as hex, throwing when a step of the library
 * fails.
 */
#include "core/common/sha256.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace velnor {

std::string sha256Hex(std::string_view bytes) {
  // The smart pointer frees the context on the throwing path too.
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
    throw std::runtime_error("SHA-256 is not available");
  static const char* const kHex = "0123456789abcdef";
  std::string hex;
  for (unsigned int k = 0; k < length; ++k) {
    // The high four bits come first: byte 163 gives "a3".
    hex += kHex[digest[k] >> 4];
    hex += kHex[digest[k] & 15];
  }
  return hex;
}

}  // namespace velnor
