#pragma once

#include "base/streams/memory_stream.h"
#include "net/http/session.h"

// The two requests of one crash report, which carry the same GUID. A transfer that fails, and an answer that cannot be
// understood, give BAS_E_INVALID_OPERATION.
class KivSetupCrashUploader {
 public:
  explicit KivSetupCrashUploader(KivNamedLogger logger) : logger_(logger) {}

  KivBasResult Initialize(KivBasStringView host, uint32_t port, KivBasStringView version);

  // Sends the exception file. The wish is one of KivSetupPreCheckAnswer's.
  KivBasResult PreCheck(KivBasStringView exception_file, int32_t& wish);

  // The endpoint may ask twice for files to be sent again.
  KivBasResult Upload(const KivBasStringVector& files) { return Upload(files, kMostResends); }

 private:
  static constexpr int kMostResends = 2;

  KivBasResult Upload(const KivBasStringVector& files, int resends_left);
  KivBasResult BeginRequest(KivBasStringView page, KivFmwHttpPurpose purpose, KivBasRefPtr<KivFmwHttpRequest>& request,
                            KivFmwHttpForm*& form);
  KivBasResult AddFileWithDigest(KivFmwHttpForm& form, KivBasStringView path) const;
  KivBasResult Perform(KivFmwHttpRequest& request, KivBasMemoryStream& body) const;
  KivBasResult SaveData(KivBasStringViewA data) const;

  KivNamedLogger logger_;
  KivBasRefPtr<KivFmwHttpSession> session_;
  KivBasString server_;
  KivBasStringA version_;
  KivBasStringA guid_;
};
