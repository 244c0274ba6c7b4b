// How a stored picture must be turned to be seen upright, read from a stream's display
// matrix (or its older "rotate" tag), and the turn itself on yuv420p pictures.
//
// A lesson has no field for this, so the converter either refuses such video or bakes
// the turn into re-encoded pictures.
#pragma once

#include "Av.h"

#include <string>

namespace orva {

// A quarter turn, possibly mirrored, as it maps a stored pixel (x, y) (y grows downwards)
// to its place on screen: x' = a*x + c*y, y' = b*x + d*y, plus the shift that keeps the
// picture at the origin. Each of a, b, c, d is -1, 0 or 1.
struct Turn {
  int a = 1, b = 0, c = 0, d = 1;

  bool Identity() const { return a == 1 && b == 0 && c == 0 && d == 1; }
  bool SwapsSides() const { return a == 0; }  // width and height trade places
  bool Mirrored() const { return a * d - b * c < 0; }
  // Clockwise degrees (0, 90, 180, 270) of the rotation that follows the mirroring, if any.
  int Degrees() const;
  // "rotated 90 degrees clockwise", "mirrored", "mirrored and rotated 180 degrees", …
  std::string Describe() const;
};

struct StreamTurn {
  Turn turn;
  bool quarter = true;  // false: the stream asks for an angle that is not a quarter turn
  double degrees = 0;   // clockwise angle asked for (for messages)
};

// The display matrix side data wins over the "rotate" tag (clockwise degrees).
StreamTurn ReadTurn(const AVStream* stream);

// Writes src turned by t into dst. Both yuv420p with even sides; dst must have src's
// size, with the sides swapped when t.SwapsSides().
void TurnPicture(const AVFrame* src, AVFrame* dst, const Turn& t);

}  // namespace orva
