#include "Turn.h"

extern "C" {
#include <libavutil/display.h>
}

#include <cmath>
#include <cstdlib>

namespace orva {

namespace {

// The rotation part of a matrix without mirroring: screen x is negated back.
Turn Unmirrored(const Turn& t) { return t.Mirrored() ? Turn{-t.a, t.b, -t.c, t.d} : t; }

}  // namespace

int Turn::Degrees() const {
  const Turn r = Unmirrored(*this);
  if (r.a == 1) return 0;
  if (r.a == -1) return 180;
  return r.b == 1 ? 90 : 270;  // (x, y) -> (-y, x): the top-left corner goes to the top right
}

std::string Turn::Describe() const {
  const int deg = Degrees();
  const std::string rotated = "rotated " + std::to_string(deg) + " degrees" + (deg == 180 ? "" : " clockwise");
  if (!Mirrored()) return deg ? rotated : "upright";
  return deg ? "mirrored and " + rotated : "mirrored";
}

StreamTurn ReadTurn(const AVStream* st) {
  StreamTurn out;
  size_t size = 0;
  const uint8_t* side = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size);
  if (side && size >= 9 * sizeof(int32_t)) {
    const int32_t* m = reinterpret_cast<const int32_t*>(side);
    const double angle = av_display_rotation_get(m);  // counter-clockwise, NaN when degenerate
    out.degrees = std::isnan(angle) ? 0 : -angle;
    // Each entry must be nothing or the full scale: anything else is not a quarter turn.
    const double scale = std::max(std::hypot(double(m[0]), double(m[3])), 1.0);
    auto unit = [&](int32_t v, int* to) {
      const double r = v / scale;
      if (std::fabs(r) < 0.01) *to = 0;
      else if (std::fabs(std::fabs(r) - 1) < 0.01) *to = r > 0 ? 1 : -1;
      else return false;
      return true;
    };
    Turn t;
    const bool ok = unit(m[0], &t.a) && unit(m[1], &t.b) && unit(m[3], &t.c) && unit(m[4], &t.d) &&
                    std::abs(t.a) + std::abs(t.b) == 1 && std::abs(t.c) + std::abs(t.d) == 1 &&
                    std::abs(t.a) + std::abs(t.c) == 1;
    if (ok) out.turn = t;
    out.quarter = ok;
    return out;
  }
  if (const AVDictionaryEntry* tag = av_dict_get(st->metadata, "rotate", nullptr, 0)) {
    char* end = nullptr;
    const double deg = std::strtod(tag->value, &end);
    if (end == tag->value || *end || !std::isfinite(deg)) return out;  // not a number: ignored
    out.degrees = deg;
    const double norm = deg - 360 * std::floor(deg / 360);
    const int quarter = int(std::lround(norm / 90)) % 4;
    if (std::fabs(norm - 90 * std::lround(norm / 90)) > 0.01) {
      out.quarter = false;
      return out;
    }
    static const Turn kTurns[4] = {{1, 0, 0, 1}, {0, 1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 1, 0}};
    out.turn = kTurns[quarter];
  }
  return out;
}

void TurnPicture(const AVFrame* src, AVFrame* dst, const Turn& t) {
  for (int plane = 0; plane < 3; ++plane) {
    const int shift = plane ? 1 : 0;
    const int dw = dst->width >> shift, dh = dst->height >> shift;
    // Inverse of the (orthogonal) turn: x = a*X + b*Y, y = c*X + d*Y, shifted into the picture.
    const int ox = -(std::min(0, t.a * (dw - 1)) + std::min(0, t.b * (dh - 1)));
    const int oy = -(std::min(0, t.c * (dw - 1)) + std::min(0, t.d * (dh - 1)));
    const uint8_t* s = src->data[plane];
    const int sl = src->linesize[plane];
    for (int Y = 0; Y < dh; ++Y) {
      uint8_t* row = dst->data[plane] + Y * dst->linesize[plane];
      int x = t.b * Y + ox, y = t.d * Y + oy;  // source of (0, Y), stepping by (a, c) per X
      for (int X = 0; X < dw; ++X, x += t.a, y += t.c) row[X] = s[y * sl + x];
    }
  }
}

}  // namespace orva
