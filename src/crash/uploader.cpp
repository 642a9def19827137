#include "crash/uploader.h"

#include "base/guid.h"
#include "base/hash/hex_digest.h"
#include "base/hash/sha1.h"
#include "base/paths/path_combine.h"
#include "crash/answers.h"
#include "log/trace_failure.h"
#include "log/url_secrets.h"
#include "system/files/file_stream.h"
#include "system/files/temp_names.h"

namespace {

constexpr uint16_t kFirstErrorStatus = 400;
constexpr char kTextType[] = "text";
constexpr char kFileType[] = "multipart/form-data";

KivBasResult NewGuidText(KivBasString& text) {
  KivBasGuid guid;
  KIV_TRY(KivBasGuid::Create(guid));
  return guid.ToString(text);
}

KivBasResult Sha1OfFile(KivBasStringView path, KivBasStringA& digits) {
  KivBasFileStream file;
  KIV_TRY(file.OpenForReading(path));
  uint64_t left = 0;
  KIV_TRY(file.GetSize(left));
  KivBasSha1Hash hash;
  for (uint8_t piece[4096]; left > 0;) {
    const auto size = static_cast<uint32_t>(std::min<uint64_t>(left, sizeof piece));
    KIV_TRY(file.Read(piece, size));
    KIV_TRY(hash.Update(piece, size));
    left -= size;
  }
  KivBasString wide;
  KIV_TRY(KivBasHexDigestOf(std::move(hash), {}, wide));
  return digits.AssignFromWide(wide);
}

}  // namespace

KivBasResult KivSetupCrashUploader::Initialize(KivBasStringView host, uint32_t port, KivBasStringView version) {
  KIV_TRY(server_.Format(L"%s%s:%u/", host.Contains(L"http://") ? L"" : L"http://", host, port));
  KIV_TRY(version_.AssignFromWide(version));
  KivBasString guid;
  KIV_TRY(NewGuidText(guid));
  KIV_TRY(guid_.AssignFromWide(guid));
  return Succeeded(KivFmwHttpSession::Acquire(session_)) ? BAS_OK : BAS_E_INVALID_OPERATION;
}

KivBasResult KivSetupCrashUploader::PreCheck(KivBasStringView exception_file, int32_t& wish) {
  KivBasRefPtr<KivFmwHttpRequest> request;
  KivFmwHttpForm* form = nullptr;
  KIV_TRY(BeginRequest(L"excpre_setup.php", KivFmwHttpPurpose::kCrashCheck, request, form));
  KIV_TRY(form->AddField("kivver", version_, kTextType));
  KIV_TRY(form->AddField("guid", guid_, kTextType));
  KIV_TRY_TRACED(logger_, form->AddFile("excpre", exception_file, {}, kFileType));

  KivBasMemoryStream body;
  KIV_TRY(Perform(*request, body));
  KivSetupPreCheckAnswer answer;
  KIV_TRY_TRACED(logger_, answer.Parse(body.Bytes().AsText()));
  KIV_TRACE_INFO(logger_, answer.wish, answer.token.IsEmpty());
  wish = answer.wish;
  return answer.BringsData() ? SaveData(answer.data) : BAS_OK;
}

KivBasResult KivSetupCrashUploader::Upload(const KivBasStringVector& files, int resends_left) {
  if (files.IsEmpty()) {
    KIV_TRACE_ERROR(logger_, BAS_E_INVALID_DATA);
    return BAS_E_INVALID_DATA;
  }
  KivBasRefPtr<KivFmwHttpRequest> request;
  KivFmwHttpForm* form = nullptr;
  KIV_TRY(BeginRequest(L"uploader_setup.php", KivFmwHttpPurpose::kCrashUpload, request, form));
  KIV_TRY(form->AddField("guid", guid_, kTextType));
  for (const KivBasString& file : files) KIV_TRY_TRACED(logger_, AddFileWithDigest(*form, file), file);

  KivBasMemoryStream body;
  KIV_TRY(Perform(*request, body));
  KivSetupUploadAnswer answer;
  KIV_TRY_TRACED(logger_, answer.Parse(body.Bytes().AsText()));
  KIV_TRACE_INFO(logger_, answer.asks_again, resends_left);
  if (!answer.asks_again || resends_left == 0) return BAS_OK;
  if (answer.indices.IsEmpty()) return BAS_E_INVALID_OPERATION;

  // Each named file goes once, however often the answer names it, so that a short answer cannot multiply the report.
  KivBasVector<uint32_t> taken;
  KivBasStringVector wanted;
  for (const uint32_t index : answer.indices) {
    if (index >= files.Size()) {
      KIV_TRACE_WARN(logger_, index);
    } else if (!taken.Contains(index)) {
      KIV_TRY(taken.PushBack(index));
      KIV_TRY(wanted.PushBack(files[index]));
    }
  }
  return Upload(wanted, resends_left - 1);
}

KivBasResult KivSetupCrashUploader::BeginRequest(KivBasStringView page, KivFmwHttpPurpose purpose,
                                                 KivBasRefPtr<KivFmwHttpRequest>& request, KivFmwHttpForm*& form) {
  KivBasString url;
  KIV_TRY(url.Concat(server_, page));
  KIV_TRACE_INFO(logger_, KivLogUrl(url));
  KIV_TRY(session_->CreateRequest(request));
  KIV_TRY(request->SetUrl(url));
  request->SetLogger(logger_);
  request->SetLimits(KivFmwHttpLimitsFor(purpose));
  // A redirected POST becomes a GET, whose success would pass for a delivered report.
  request->SetMaxRedirects(0);
  return request->BeginMultipartForm(form);
}

KivBasResult KivSetupCrashUploader::AddFileWithDigest(KivFmwHttpForm& form, KivBasStringView path) const {
  KIV_TRY(form.AddFile("upfiles[]", path, {}, kFileType));
  KivBasStringA digest;
  if (const KivBasResult hashed = Sha1OfFile(path, digest); Failed(hashed)) {
    KIV_TRACE_ERROR(logger_, hashed, path);
    return BAS_OK;
  }
  return form.AddField("upfsha[]", digest, kFileType);
}

KivBasResult KivSetupCrashUploader::Perform(KivFmwHttpRequest& request, KivBasMemoryStream& body) const {
  request.SetResponseStream(&body);
  KivBasRefPtr<KivFmwHttpResponse> response;
  uint16_t status = 0;
  KivBasResult result = request.Send(response);
  if (Succeeded(result)) result = response->GetStatus(status);
  if (Succeeded(result) && status < kFirstErrorStatus) return BAS_OK;
  KIV_TRACE_ERROR(logger_, result, status);
  return BAS_E_INVALID_OPERATION;
}

KivBasResult KivSetupCrashUploader::SaveData(KivBasStringViewA data) const {
  if (data.IsEmpty()) {
    KIV_TRACE_ERROR(logger_);
    return BAS_OK;
  }
  KivBasString folder, name, path;
  KIV_TRY(KivBasGetTempDirectoryToBuffer(folder));
  KIV_TRY(NewGuidText(name));
  KIV_TRY(name.Append(L".kivdx"));
  KIV_TRY(KivBasPathCombine(folder, name, path));
  KivBasFileStream file;
  KIV_TRY_TRACED(logger_, file.CreateForWriting(path), path);
  KIV_TRY_TRACED(logger_, file.Write(data.Data(), data.Length()), path);
  if (!FlushFileBuffers(file.handle())) return KivBasLastError();
  return file.Close();
}
