#pragma once

#include <atomic>

#include "system/process/loaded_module.h"

// An entry point of a library of Windows that is not mapped from the system's own list of known libraries, found on
// its first use. The library is loaded by its full path in the system folder, so a file of its name beside the program
// is never taken for it, and it then stays for the life of the process. Declare it constinit; any thread may ask.
template <typename Function>
class KivBasSystemEntryPoint {
 public:
  constexpr KivBasSystemEntryPoint(const wchar_t* library, const char* name) : library_(library), name_(name) {}
  KivBasSystemEntryPoint(const KivBasSystemEntryPoint&) = delete;
  KivBasSystemEntryPoint& operator=(const KivBasSystemEntryPoint&) = delete;

  // Null when the library or the entry point cannot be found.
  Function* Get() {
    if (Function* const known = function_.load(std::memory_order_acquire)) return known;
    KivBasLoadedModule library;
    Function* found = nullptr;
    if (Failed(library.LoadSystemModule(library_)) || Failed(library.GetProcAddress(name_, found)) || !found)
      return nullptr;
    // Two threads that meet here each keep a load of the same library, which costs nothing.
    library.Keep();
    function_.store(found, std::memory_order_release);
    return found;
  }

 private:
  const wchar_t* library_;
  const char* name_;
  std::atomic<Function*> function_ = nullptr;
};
