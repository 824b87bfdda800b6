/*
 * Holds one counter shared by the whole program; after a reset the first number is 1.
 */
#include "session/RequestSequence.h"

namespace {
std::uint16_t g_requestSequence = 0;
}

std::uint16_t NextRequestSequence() { return ++g_requestSequence; }
std::uint16_t CurrentRequestSequence() { return g_requestSequence; }
void ResetRequestSequence() { g_requestSequence = 0; }
