#pragma once

// For a probe that judges many files in one run. tests/support/cases.py is the other side.

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "base/streams/memory_stream.h"
#include "base/streams/seekable_stream_ref.h"
#include "system/startup/base_init.h"

inline void Report(const char* name, const std::string& value) { std::printf("%s=%s\t", name, value.c_str()); }
inline void Report(const char* name, uint64_t value) { Report(name, std::to_string(value)); }
inline void Report(const char* name, KivBasResult result) { Report(name, ToUnsigned(result)); }

// Calls `judge` with each file of the standard input, as a stream that is read as a file on disk would be.
template <typename Judge>
int JudgeCases(Judge judge) {
  _setmode(_fileno(stdin), _O_BINARY);
  if (Failed(BasFrameworkInit())) return 1;
  for (uint32_t size = 0; std::fread(&size, sizeof(size), 1, stdin) == 1;) {
    std::string bytes(size, '\0');
    if (std::fread(bytes.data(), 1, size, stdin) != size) return 1;
    KivBasMemoryStream memory(bytes);
    KivBasSeekableStreamRef file(memory);
    judge(file);
    std::puts("");
    std::fflush(stdout);
  }
  return 0;
}
