#include <cstdio>

#include "cef/resource.h"
#include "support/win32.h"

namespace {

static_assert(SEEK_SET == FILE_BEGIN && SEEK_CUR == FILE_CURRENT && SEEK_END == FILE_END);

class FileReader final : public CefRefCounted<CefStreamReader> {
 public:
  explicit FileReader(UniqueHandle file) : file_(std::move(file)) {}

  size_t Read(void* data, size_t size, size_t count) override {
    DWORD read = 0;
    if (size == 0 || count > MAXDWORD / size || !ReadFile(file_.get(), data, size * count, &read, nullptr)) return 0;
    return read / size;
  }

  int Seek(int64_t offset, int whence) override {
    return SetFilePointerEx(file_.get(), {.QuadPart = offset}, nullptr, whence) ? 0 : 1;
  }

  int64_t Tell() override {
    LARGE_INTEGER position{};
    SetFilePointerEx(file_.get(), {}, &position, FILE_CURRENT);
    return position.QuadPart;
  }

  int Eof() override {
    LARGE_INTEGER size{};
    return GetFileSizeEx(file_.get(), &size) && Tell() >= size.QuadPart;
  }

 private:
  const UniqueHandle file_;
};

}  // namespace

CefStreamReader* LibCefNewFileReader(const CefString& path) {
  UniqueHandle file = OwnFile(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file ? new FileReader(std::move(file)) : nullptr;
}
