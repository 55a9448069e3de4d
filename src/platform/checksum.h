#pragma once
// The 64-bit FNV-1a checksum that the binary data files (weights, book) end with.

#include <cstddef>
#include <cstdint>

namespace orv {

inline uint64_t Fnv1a64(const unsigned char* data, size_t n) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= data[i];
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace orv
