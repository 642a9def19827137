#pragma once

#include "base/streams/seekable_stream.h"
#include "formats/trust/digest.h"

// Feeds what Authenticode signs of a PE file: all of it but the checksum, the certificate table and that table's entry,
// padded to eight bytes. The window size is KivFmwRangedDigest's. Any other file gives FMW_W_UNSUPPORTED_FILE.
KivBasResult KivFmwPeImageHash(KivBasSeekableStream& source, KivFmwDigest& digest, uint64_t window_size);
