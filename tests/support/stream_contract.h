#pragma once

#include "base/streams/seekable_stream.h"

// Runs the reads, writes, seeks and views that every seekable stream answers alike. The stream must be empty, readable
// and writable, and able to hold 16 bytes.
void ExpectSeekableStreamContract(KivBasSeekableStream& stream);
