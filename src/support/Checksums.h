#pragma once
// Check values of a dump, so that a technician can compare two by eye or
// against another tool's figure: CRC-32 as zip, PNG and `crc32` compute it
// (reflected polynomial 0xEDB88320, start and final XOR 0xFFFFFFFF), and
// SHA-256 (FIPS 180-4).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lpt {

uint32_t Crc32(const uint8_t* data, size_t size);
inline uint32_t Crc32(const std::vector<uint8_t>& bytes) {
  return Crc32(bytes.data(), bytes.size());
}

std::array<uint8_t, 32> Sha256(const uint8_t* data, size_t size);
inline std::array<uint8_t, 32> Sha256(const std::vector<uint8_t>& bytes) {
  return Sha256(bytes.data(), bytes.size());
}

// "1c291ca3..." : lower-case hex digits, as sha256sum prints them.
std::string HexDigits(const uint8_t* data, size_t size);

}  // namespace lpt
