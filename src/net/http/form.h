#pragma once

#include "base/containers/vector.h"
#include "base/streams/stream.h"
#include "base/text/string.h"

enum class KivFmwHttpBodyKind : uint32_t { kNone, kStream, kMultipartForm, kUrlEncodedForm };

// The fields of a POST. The form lives inside its request, and the next send takes the fields away. An operation that
// the kind of form does not have gives BAS_E_NOT_SUPPORTED.
class KivFmwHttpForm {
 public:
  struct Part {
    KivBasStringA name;
    KivBasStringA content;  // Of a file, its path in UTF-8.
    KivBasStringA content_type;
    KivBasStringA file_name;
    bool is_file = false;
  };

  // Only a multipart form takes a content type.
  KivBasResult AddField(KivBasStringViewA name, KivBasStringViewA value, const char* content_type = nullptr);
  KivBasResult AddTextField(KivBasStringViewA name, KivBasStringViewA value, const char* content_type = nullptr) {
    return AddField(name, value, content_type);
  }
  // The file is read during the send. Without a file name it goes by its own.
  KivBasResult AddFile(KivBasStringViewA name, KivBasStringView path, KivBasStringView file_name = {},
                       const char* content_type = nullptr);
  // No kind of form takes a stream.
  KivBasResult AddStream(KivBasStringViewA name, KivBasStream& content) const;

 private:
  friend class KivFmwHttpRequest;

  KivFmwHttpBodyKind kind_ = KivFmwHttpBodyKind::kNone;
  KivBasVector<Part> parts_;
  KivBasByteVector encoded_;
};
