// H.264 byte-stream helpers: our encoder writes Annex B (start codes), while lessons made
// from MP4 files carry length-prefixed NAL units with an avcC record. Converting the
// encoder's output gives both kinds of lesson the same packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orva {

// True when the buffer starts with a 00 00 01 or 00 00 00 01 start code.
bool IsAnnexB(const uint8_t* data, size_t size);

// The NAL units of an Annex B buffer (start codes and trailing zero bytes removed).
struct NalSpan {
  const uint8_t* data;
  size_t size;
};
std::vector<NalSpan> SplitAnnexB(const uint8_t* data, size_t size);

// Each NAL unit with a 4-byte big-endian length in place of its start code.
std::vector<uint8_t> AnnexBToLengthPrefixed(const uint8_t* data, size_t size);

// An avcC decoder configuration record (4-byte lengths) built from Annex B parameter
// sets. Throws orva::Error when there is no SPS or PPS.
std::vector<uint8_t> AvccFromAnnexB(const uint8_t* data, size_t size);

}  // namespace orva
