// The program source as the lexer reads it, and the context ring that the
// diagnostics show: the last characters read, oldest at the write position.
#pragma once

#include "tewl/profile.h"

extern unsigned char context_ring[CONTEXT_RING_SIZE];
extern unsigned context_position;

// Back to the state before any program source was named.
void reset_program_source();
