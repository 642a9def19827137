// Gives each file to the reader that the argument names, uses what was read, and reports the result.

#include <map>
#include <string_view>

#include "api/options/command_line.h"
#include "api/worker/payload.h"
#include "api/worker/requests.h"
#include "base/json/json_reader.h"
#include "base/json/variant.h"
#include "formats/packages/ctf_reader.h"
#include "formats/packages/update_package.h"
#include "formats/trust/openssl_library.h"
#include "formats/trust/pe/version_resource.h"
#include "formats/trust/signature_verifier.h"
#include "ipc/wire/messages.h"
#include "log/config/reader.h"
#include "system/files/file_stream.h"
#include "tests/support/cases.h"
#include "ui/lng/lng_file.h"
#include "ui/resources/url.h"
#include "ui/resources/zip_entry_reader.h"

namespace {

const KivFmwOpenSslLibrary openssl;

constexpr KivBasStringView kScratchFile = L"C:\\mutated";

KivBasResult Save(KivBasByteView bytes) {
  KivBasFileStream file;
  KIV_TRY(file.CreateForWriting(kScratchFile));
  return file.Write(bytes.Data(), bytes.Size());
}

// Each byte is a character, so that no damage is refused before the reader sees it.
std::wstring TextOf(KivBasByteView bytes) { return {bytes.begin(), bytes.end()}; }

KivBasResult ReadJson(KivBasByteView bytes) {
  KivBasVariant value;
  return KivBasJsonParseObject(TextOf(bytes), value);
}

KivBasResult ReadCommandLine(KivBasByteView bytes) { return KivSetupCommandLine({}).Parse(TextOf(bytes)); }
KivBasResult ReadLogConfiguration(KivBasByteView bytes) { return KivLogConfigReader().ParseText(TextOf(bytes)); }
KivBasResult ReadControlFile(KivBasByteView bytes) {
  return KivBasMakeRef<KivCtfReader>(KivNamedLogger())->LoadData(bytes);
}

template <typename Message>
KivBasResult ReadPipeMessage(KivBasByteView bytes) {
  KivBasByteReader reader(bytes);
  Message message;
  KIV_TRY(message.ReadBody(reader));
  KivBasString line;
  return message.Dump({}, line);
}

template <typename Request>
KivBasResult ReadWorkerRequest(KivBasByteView bytes) {
  Request request;
  return KivSetupReadPayload(bytes, request);
}

KivBasResult ReadCabinet(KivBasByteView bytes) {
  KIV_TRY(Save(bytes));
  const auto cabinet = KivBasMakeRef<KivCabinetReader>(KivNamedLogger());
  KIV_TRY(cabinet->Open(kScratchFile, KivCheckSetId::kNo));
  KivBasStringVector names;
  KIV_TRY(cabinet->GetFileNames(names));
  KivBasByteVector content;
  for (const KivBasString& name : names) KIV_TRY(cabinet->ExtractToVector(name, content));
  return BAS_OK;
}

KivBasResult ReadUpdatePackage(KivBasByteView bytes) {
  KIV_TRY(Save(bytes));
  KivUpdatePackageEntries entries;
  KIV_TRY(KivBasMakeRef<KivUpdatePackage>(KivNamedLogger())->OpenFile(kScratchFile, entries));
  KivBasByteVector bytes_of_entry;
  KivBasVectorBuffer content(bytes_of_entry);
  for (const auto& entry : entries) KIV_TRY(entry->GetData(content));
  return BAS_OK;
}

KivBasResult ReadSignedFile(KivBasByteView bytes) {
  KivBasMemoryStream memory(bytes);
  KivBasSeekableStreamRef file(memory);
  KivFmwVersionResource resource;
  if (KivFmwFileVersion version; Succeeded(resource.LoadFrom(file))) (void)resource.GetFileVersion(version);
  return KivFmwFileSignatureVerifier::Verify(file);
}

KivBasResult ReadZip(KivBasByteView bytes) {
  KivBasMemoryStream file(bytes);
  KivUiZipEntryReader entry;
  KIV_TRY(entry.Open(file, L"page.html", nullptr));
  uint8_t content[4096];
  uint32_t size = 0;
  return entry.Read(content, sizeof content, &size);
}

KivBasResult ReadLanguageFile(KivBasByteView bytes) {
  KIV_TRY(Save(bytes));
  KivUiLngFile file(1252);
  KIV_TRY(file.Load(kScratchFile));
  KivBasString text;
  return file.Lookup(L"Greeting", text, 0);
}

KivBasResult ReadPluralRule(KivBasByteView bytes) {
  KivUiPluralRule rule{.form_count = 3};
  KIV_TRY(KivUiPluralExpr::Compile(rule, TextOf(bytes)));
  uint32_t form = 0;
  for (const uint32_t number : {0U, 1U, 22U, UINT32_MAX}) KIV_TRY(KivUiPluralExpr::SelectForm(rule, number, form));
  return BAS_OK;
}

KivBasResult ReadUrl(KivBasByteView bytes) {
  const std::wstring text = TextOf(bytes);
  KivUiUrl url;
  KIV_TRY(url.Parse(text));
  KivBasString path;
  return url.GetPath(path);
}

const std::map<std::wstring_view, KivBasResult (*)(KivBasByteView)> kReaders = {
    {L"json", ReadJson},
    {L"command_line", ReadCommandLine},
    {L"log_configuration", ReadLogConfiguration},
    {L"hello_message", ReadPipeMessage<KivFmwCommHello>},
    {L"router_message", ReadPipeMessage<KivFmwRouterMessage>},
    {L"worker_request", ReadWorkerRequest<KivSetupArmCleanupRequest>},
    {L"cabinet", ReadCabinet},
    {L"control_file", ReadControlFile},
    {L"update_package", ReadUpdatePackage},
    {L"signed_file", ReadSignedFile},
    {L"zip", ReadZip},
    {L"language_file", ReadLanguageFile},
    {L"plural_rule", ReadPluralRule},
    {L"url", ReadUrl},
};

}  // namespace

int wmain(int /*count*/, wchar_t** arguments) {
  const auto read = kReaders.at(arguments[1]);
  return JudgeCases([read](KivBasSeekableStream& file) {
    uint64_t size = 0;
    KivBasResult result = file.GetSize(size);
    std::string bytes(size, '\0');
    if (Succeeded(result) && size > 0) result = file.ReadAt(0, bytes.data(), bytes.size());
    Report("result", Succeeded(result) ? read(bytes) : result);
  });
}
