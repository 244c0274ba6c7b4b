/*
 * Turns the encoder's Annex B output into the form lessons made from MP4 files carry. SplitAnnexB
 * finds the NAL units, AnnexBToLengthPrefixed gives each one a 4-byte length, and AvccFromAnnexB
 * builds the avcC record from the SPS and PPS. For profiles other than 66, 77 and 88, Unescape and
 * Bits read just enough of the first SPS for the record's chroma and bit-depth tail.
 */
#include "H264.h"

#include "Av.h"

namespace orva {

namespace {

// Reads Exp-Golomb and fixed-width fields from an RBSP (emulation bytes already removed).
class Bits {
 public:
  explicit Bits(std::vector<uint8_t> rbsp) : data_(std::move(rbsp)) {}
  // Bits are read most significant first; reading past the end throws.
  unsigned Bit() {
    if (pos_ >= data_.size() * 8) throw Error("truncated sequence parameter set");
    const unsigned b = (data_[pos_ / 8] >> (7 - pos_ % 8)) & 1;
    ++pos_;
    return b;
  }
  // Exp-Golomb: n leading zeros, a 1, then n bits; 00101 gives zeros 2, value 101 = 5, result 4.
  // More than 31 zeros is refused so the value fits an unsigned.
  unsigned Ue() {
    int zeros = 0;
    while (!Bit())
      if (++zeros > 31) throw Error("damaged sequence parameter set");
    unsigned value = 1;
    for (int i = 0; i < zeros; ++i) value = value << 1 | Bit();
    return value - 1;
  }

 private:
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
};

// A 03 byte after two or more zeros is dropped and the zero count restarts: 00 00 03 01 becomes 00
// 00 01.
std::vector<uint8_t> Unescape(const uint8_t* p, size_t n) {
  std::vector<uint8_t> out;
  out.reserve(n);
  int zeros = 0;
  for (size_t i = 0; i < n; ++i) {
    if (zeros >= 2 && p[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = p[i] == 0 ? zeros + 1 : 0;
    out.push_back(p[i]);
  }
  return out;
}

void PutNal(std::vector<uint8_t>& out, const NalSpan& nal, int lengthBytes) {
  // Big-endian length in lengthBytes bytes.
  for (int i = lengthBytes - 1; i >= 0; --i) out.push_back(uint8_t(nal.size >> (8 * i)));
  out.insert(out.end(), nal.data, nal.data + nal.size);
}

}  // namespace

bool IsAnnexB(const uint8_t* d, size_t n) {
  return (n >= 3 && d[0] == 0 && d[1] == 0 && d[2] == 1) ||
         (n >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 1);
}

// A 4-byte start code is found at its last three bytes; close trims its leading zero from the
// previous unit. Bytes before the first start code are ignored because start is still SIZE_MAX.
std::vector<NalSpan> SplitAnnexB(const uint8_t* d, size_t n) {
  std::vector<NalSpan> nals;
  size_t i = 0, start = SIZE_MAX;
  auto close = [&](size_t end) {
    if (start == SIZE_MAX) return;
    while (end > start && d[end - 1] == 0) --end;  // a NAL unit never ends in a zero byte
    if (end > start) nals.push_back({d + start, end - start});
  };
  while (i + 2 < n) {
    if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) {
      close(i);
      i += 3;
      start = i;
    } else {
      ++i;
    }
  }
  close(n);
  return nals;
}

std::vector<uint8_t> AnnexBToLengthPrefixed(const uint8_t* d, size_t n) {
  std::vector<uint8_t> out;
  out.reserve(n + 16);
  for (const NalSpan& nal : SplitAnnexB(d, n)) PutNal(out, nal, 4);
  return out;
}

std::vector<uint8_t> AvccFromAnnexB(const uint8_t* d, size_t n) {
  std::vector<NalSpan> sps, pps;
  for (const NalSpan& nal : SplitAnnexB(d, n)) {
    const int type = nal.data[0] & 0x1F;
    // An SPS shorter than 4 bytes lacks the profile, constraint and level bytes, so it is skipped.
    if (type == 7 && nal.size >= 4) sps.push_back(nal);
    if (type == 8) pps.push_back(nal);
  }
  if (sps.empty() || pps.empty()) throw Error("the H.264 configuration has no SPS or PPS");
  const uint8_t profile = sps[0].data[1];
  // Version 1, profile, constraint byte, level, then 0xFF (length size 4) and 0xE0 ORed with the
  // SPS count.
  std::vector<uint8_t> out{1, profile, sps[0].data[2], sps[0].data[3], 0xFF,
                           uint8_t(0xE0 | sps.size())};
  for (const NalSpan& s : sps) PutNal(out, s, 2);
  out.push_back(uint8_t(pps.size()));
  for (const NalSpan& p : pps) PutNal(out, p, 2);
  if (profile != 66 && profile != 77 && profile != 88) {
    // High profiles append chroma format and bit depths to the record.
    Bits bits(Unescape(sps[0].data + 4, sps[0].size - 4));
    bits.Ue();  // seq_parameter_set_id
    unsigned chroma = 1, depthLuma = 0, depthChroma = 0;
    switch (profile) {
      case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128:
      case 138: case 139: case 134: case 135:
        chroma = bits.Ue();
        if (chroma == 3) bits.Bit();  // separate_colour_plane_flag
        depthLuma = bits.Ue();
        depthChroma = bits.Ue();
        break;
      default:
        break;
    }
    // Unknown profiles keep chroma 1 and bit depth offsets 0; the unused high bits are set to
    // ones.
    out.push_back(uint8_t(0xFC | (chroma & 3)));
    out.push_back(uint8_t(0xF8 | (depthLuma & 7)));
    out.push_back(uint8_t(0xF8 | (depthChroma & 7)));
    out.push_back(0);  // no SPS extensions
  }
  return out;
}

}  // namespace orva
