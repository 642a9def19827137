#include "net/http/query.h"

#include "base/format/number_parser.h"
#include "base/streams/text_file.h"
#include "base/text/text_compare.h"
#include "log/trace_failure.h"
#include "net/http/session.h"

KivBasResult KivSetupHttpQuery::AddField(KivBasStringView name, KivBasStringView value) {
  TextField field;
  KIV_TRY(field.name.AssignUtf8FromWide(name));
  KIV_TRY(field.value.AssignUtf8FromWide(value));
  return text_fields_.PushBack(std::move(field));
}

KivBasResult KivSetupHttpQuery::AddFile(KivBasStringView name, KivBasStringView path) {
  FileField field;
  KIV_TRY(field.name.AssignUtf8FromWide(name));
  KIV_TRY(field.path.Assign(path));
  return file_fields_.PushBack(std::move(field));
}

void KivSetupHttpQuery::Clear() {
  text_fields_.Clear();
  file_fields_.Clear();
}

KivBasResult KivSetupHttpQuery::AcquireSession(KivBasRefPtr<KivFmwHttpSession>& session) {
  session.Reset();
  KIV_TRY_TRACED(logger_, KivFmwHttpSession::Acquire(session));
  return BAS_OK;
}

KivBasResult KivSetupHttpQuery::Send(KivBasStringView url, const KivFmwHttpLimits& limits) {
  if (url.IsEmpty()) return BAS_E_INVALIDARG;
  if (text_fields_.IsEmpty() && file_fields_.IsEmpty()) return BAS_OK;

  KivBasRefPtr<KivFmwHttpSession> session;
  KIV_TRY(AcquireSession(session));
  KivBasRefPtr<KivFmwHttpRequest> request;
  KIV_TRY_TRACED(logger_, session->CreateRequest(request));
  KIV_TRY_TRACED(logger_, request->SetUrl(url));
  request->SetLogger(logger_);
  request->SetLimits(limits);
  KIV_TRY_TRACED(logger_, FillForm(*request));

  KivBasRefPtr<KivFmwHttpResponse> response;
  KIV_TRY_TRACED(logger_, request->Send(response));
  uint16_t status = 0;
  KIV_TRY(response->GetStatus(status));
  if (status != kHttpStatusOk) {
    KIV_TRACE_ERROR(logger_, status);
    return BAS_E_INVALID_DATA;
  }
  return ParseReply(response->GetBody());
}

KivBasResult KivSetupHttpQuery::FillForm(KivFmwHttpRequest& request) const {
  KivFmwHttpForm* form = nullptr;
  KIV_TRY(file_fields_.IsEmpty() ? request.BeginUrlEncodedForm(form) : request.BeginMultipartForm(form));
  for (const auto& [name, value] : text_fields_) KIV_TRY(form->AddField(name, value));
  for (const auto& [name, path] : file_fields_) KIV_TRY(form->AddFile(name, path));
  return BAS_OK;
}

// A bad number is the answer only when it stands in the last line.
KivBasResult KivSetupHttpQuery::ParseReply(KivBasStream& body) {
  KivSetupTextFile text(body);
  KivBasResult result = BAS_OK;
  for (KivBasString line; result != BAS_E_OUTOFMEMORY && Succeeded(text.ReadLine(line));) result = ParseLine(line);
  return result;
}

KivBasResult KivSetupHttpQuery::ParseLine(KivBasStringView line) {
  const KivBasStringView key = line.Left(line.FindChar(L'='));
  const KivBasStringView value = line.Mid(key.Length() + 1);
  if (key.IsEmpty() || value.IsEmpty()) {
    KIV_TRACE_DEBUG(logger_, line);
    return BAS_OK;
  }
  if (KivBasEqualsNoCase(key, L"id")) return reply_.id.Assign(value);
  if (KivBasEqualsNoCase(key, L"url")) return reply_.url.Assign(value);
  if (KivBasEqualsNoCase(key, L"action")) {
    int32_t action = 0;
    const wchar_t* stop = nullptr;
    KIV_TRY_TRACED(logger_, KivBasParseInt32(value, action, &stop), value);
    reply_.action = action;
    return BAS_OK;
  }
  KIV_TRACE_INFO(logger_, line);
  return BAS_OK;
}
