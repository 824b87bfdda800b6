#pragma once
// The global request sequence counter. A page takes the next number for each
// request it sends (increment first, then use) and accepts only replies that
// carry it; the frame's own session requests carry the current value without
// advancing it. 16 bits, wrapping.

#include <cstdint>

std::uint16_t NextRequestSequence();
std::uint16_t CurrentRequestSequence();
// Back to 0, as when the frame is created.
void ResetRequestSequence();
