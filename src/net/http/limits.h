#pragma once

#include <cstdint>

// Each request that the setup makes, by what it is for. docs/security.md lists them with their hosts.
enum class KivFmwHttpPurpose : uint32_t {
  kControlFile,  // what the update servers publish, read whole into memory
  kPackage,      // a program or update package, saved to a file; an update package's control file may give it less room
  kStatistics,   // the statistics form, whose answer is a few lines
  kLogUpload,    // the cabinet of logs that the statistics host asked for
  kCrashCheck,   // the first request of a crash report, whose answer may bring a small file
  kCrashUpload,  // the dumps and logs of a crash
};

// What a server may take of a request. A transfer that receives fewer than `stall_bytes_per_second` for
// `stall_seconds`, whose host has not taken the connection within `connect_seconds`, or that lasts longer than
// `total_seconds`, ends with libcurl's time-out; a body or a header block beyond its size, or a header line longer
// than libcurl keeps, ends it with libcurl's write error. 0 seconds and INT64_MAX bytes are no limit.
struct KivFmwHttpLimits {
  uint32_t stall_bytes_per_second;
  uint32_t stall_seconds;
  uint32_t total_seconds;
  uint32_t max_header_bytes;
  int64_t max_body_bytes;
  uint32_t connect_seconds;
};

// From the build's settings, so that all of them stand in one table.
const KivFmwHttpLimits& KivFmwHttpLimitsFor(KivFmwHttpPurpose purpose);
