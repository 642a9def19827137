#pragma once

#include "base/object/ref_ptr.h"
#include "base/streams/stream.h"
#include "base/text/string.h"
#include "log/trace.h"
#include "net/http/limits.h"

class KivFmwHttpForm;
class KivFmwHttpRequest;
class KivFmwHttpSession;

// What a server said in its "key=value" lines. A send changes only the members that the answer names.
struct KivSetupHttpQueryReply {
  int32_t action = 0;
  KivBasString id;
  KivBasString url;
};

// Posts a form and reads the answer, for one thread at a time. With a file the form is multipart, else URL-encoded.
class KivSetupHttpQuery : public KivBasRefObject {
 public:
  explicit KivSetupHttpQuery(KivNamedLogger logger) : logger_(logger) {}

  virtual KivBasResult AddField(KivBasStringView name, KivBasStringView value);
  virtual KivBasResult AddFile(KivBasStringView name, KivBasStringView path);
  // Forgets the fields, which a send does not.
  virtual void Clear();

  // Blocks for the whole transfer, within the limits. Without fields nothing is sent. Any status but 200 gives
  // BAS_E_INVALID_DATA.
  virtual KivBasResult Send(KivBasStringView url, const KivFmwHttpLimits& limits);
  virtual const KivSetupHttpQueryReply& GetReply() const { return reply_; }

  virtual KivBasResult AcquireSession(KivBasRefPtr<KivFmwHttpSession>& session);

 private:
  struct TextField {
    KivBasStringA name;
    KivBasStringA value;
  };
  struct FileField {
    KivBasStringA name;
    KivBasString path;
  };

  KivBasResult FillForm(KivFmwHttpRequest& request) const;
  KivBasResult ParseReply(KivBasStream& body);
  KivBasResult ParseLine(KivBasStringView line);

  KivNamedLogger logger_;
  KivBasVector<TextField> text_fields_;
  KivBasVector<FileField> file_fields_;
  KivSetupHttpQueryReply reply_;
};

inline KivBasResult CreateHttpQuery(KivNamedLogger logger, KivBasRefPtr<KivSetupHttpQuery>& query) {
  return query.Create(logger);
}
