#include "ui/lng/lng_bridge.h"

#include "base/format/number_parser.h"
#include "base/json/json_reader.h"
#include "base/json/json_writer.h"
#include "base/text/text_compare.h"

namespace {

constexpr KivBasStringView kTokenMember = L"token";
constexpr KivBasStringView kNumberMember = L"number";
constexpr KivBasStringView kLanguageMember = L"new_lang_id";

KivBasResult Translate(KivUiLng& module, const KivBasVariant& request, KivBasTextSink& text) {
  return module.Translate(request[kTokenMember].Text(), text);
}

KivBasResult TranslatePluralForm(KivUiLng& module, const KivBasVariant& request, KivBasTextSink& text) {
  uint32_t number = 0;
  (void)KivBasParseUInt32(request[kNumberMember].Text(), number);
  return module.TranslatePlural(request[kTokenMember].Text(), text, {&number, 1});
}

KivBasResult ChangeLang(KivUiLng& module, const KivBasVariant& request, KivBasTextSink&) {
  uint16_t language = 0;
  KIV_TRY(KivBasParseUInt16(request[kLanguageMember].Text(), language));
  return module.ChangeLanguage(language);
}

constexpr struct Message {
  KivBasStringView name;
  KivBasResult (*handle)(KivUiLng& module, const KivBasVariant& request, KivBasTextSink& text);
  bool answers_with_text;
} kMessages[] = {
    {L"Lng.Translate", Translate, true},
    {L"Lng.TranslatePluralForm", TranslatePluralForm, true},
    {L"Lng.ChangeLang", ChangeLang, false},
};

const Message* FindMessage(KivBasStringView name) {
  for (const Message& message : kMessages)
    if (KivBasEqualsNoCase(message.name, name)) return &message;
  return nullptr;
}

KivBasResult WriteTokenReply(KivBasStringView token, KivBasStringView text, KivBasResult result,
                             KivBasStringBuffer reply) {
  KivBasString quoted_token, quoted_text;
  KIV_TRY(KivBasJsonWriteString(token, quoted_token));
  KIV_TRY(KivBasJsonWriteString(text, quoted_text));
  return reply.Format(LR"({"token": %s, "text": %s, "result": %d })", quoted_token, quoted_text, result);
}

KivBasResult WriteReply(const Message& message, KivBasStringView token, KivBasStringView text, KivBasResult result,
                        KivBasStringBuffer reply) {
  return message.answers_with_text ? WriteTokenReply(token, text, result, reply)
                                   : reply.Format(LR"({"result": %d })", result);
}

}  // namespace

bool KivUiLngBridge::IsLngMessage(KivBasStringView name) { return FindMessage(name) != nullptr; }

KivBasResult KivUiLngBridge::HandleMessage(KivBasStringView name, KivBasStringView json, KivBasStringBuffer reply_name,
                                           KivBasStringBuffer reply_text, KivUiLng* module) {
  const Message* message = FindMessage(name);
  if (!message) return BAS_OK;
  KIV_TRY(reply_name.Concat(message->name, L".Callback"));

  KivBasVariant request;
  KivBasResult result = KivBasJsonParseObject(json, request);
  const KivBasStringView token = request[kTokenMember].Text();
  KivBasString text;
  if (const KivBasResult copied = text.Assign(token); Failed(copied) && Succeeded(result)) result = copied;
  KivBasStringSink sink(text);
  if (Succeeded(result)) result = module ? message->handle(*module, request, sink) : BAS_E_INVALIDARG;

  const KivBasResult written = WriteReply(*message, token, text, result, reply_text);
  // The page still hears that it failed, without what could not be written.
  return Failed(written) ? Refuse(name, written, reply_name, reply_text) : result;
}

KivBasResult KivUiLngBridge::Refuse(KivBasStringView name, KivBasResult reason, KivBasStringBuffer reply_name,
                                    KivBasStringBuffer reply_text) {
  const Message* message = FindMessage(name);
  if (!message) return reason;
  KIV_TRY(reply_name.Concat(message->name, L".Callback"));
  KIV_TRY(WriteReply(*message, {}, {}, reason, reply_text));
  return reason;
}
