// Gives each file to the reader that the argument names, uses what was read, and reports the result.

#include <algorithm>
#include <map>
#include <string_view>
#include <type_traits>
#include <vector>

#include "api/json/engine_bodies.h"
#include "api/options/command_line.h"
#include "api/worker/payload.h"
#include "api/worker/requests.h"
#include "base/json/json_reader.h"
#include "base/json/variant.h"
#include "base/native/windows.h"
#include "formats/packages/ctf_reader.h"
#include "formats/packages/update_package.h"
#include "formats/trust/openssl_library.h"
#include "formats/trust/pe/version_resource.h"
#include "formats/trust/signature/content_info.h"
#include "formats/trust/signature_verifier.h"
#include "ipc/wire/chunks.h"
#include "ipc/wire/handshake.h"
#include "ipc/wire/messages.h"
#include "log/config/reader.h"
#include "system/files/file_stream.h"
#include "tests/support/cases.h"
#include "tests/support/streams.h"
#include "ui/lng/lng_file.h"
#include "ui/resources/url.h"
#include "ui/resources/zip_index.h"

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

// What the page asks of the engine.
KivBasResult ReadInstallBaseDir(KivBasByteView bytes) {
  KivBasString folder;
  return SetupJsonReadInstallBaseDir(TextOf(bytes), folder);
}

KivBasResult ReadProducts(KivBasByteView bytes) {
  KivBasStringVector names;
  return SetupJsonReadProducts(TextOf(bytes), names);
}

KivBasResult ReadRestartParams(KivBasByteView bytes) {
  bool close_applications = false;
  int32_t timeout = 0;
  return SetupJsonReadRestartParams(TextOf(bytes), close_applications, timeout);
}

KivBasResult ReadBase64Data(KivBasByteView bytes) {
  KivBasString data;
  return SetupJsonReadBase64Data(TextOf(bytes), data);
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

// A peer's bytes reach one side of a connection as its protocol handler passes them on: the handshake raw, each later
// message in chunks (bare in version 0), and after the handshake envelopes with a router message inside. The session
// keys are random, so those envelopes come in the clear; the keystream changes no length.
template <typename Handshake>
class Conversation {
 public:
  // What a refusal by the server ends with, whatever its code.
  static constexpr KivBasResult kRefused = BAS_E_ACCESS_DENIED;

  explicit Conversation(KivBasByteView bytes) : peer_(bytes, BAS_E_END_OF_DATA) {}

  KivBasResult Run() {
    if constexpr (std::is_same_v<Handshake, KivFmwCommClientHandshake>) KIV_TRY(handshake_.Start(output_));
    while (!handshake_.IsVersionEstablished()) KIV_TRY(ReadRaw());
    chunks_.SetFraming(handshake_.GetVersion() == 0 ? KivFmwCommFraming::kCompatibility : KivFmwCommFraming::kChunks);
    while (!handshake_.IsFinished()) KIV_TRY(ReadChunked(&Conversation::TakeKeyMessage));
    while (!peer_.AtEnd() || chunks_.HasReadAhead()) KIV_TRY(ReadChunked(&Conversation::TakeEnvelope));
    return BAS_OK;
  }

 private:
  KivBasResult Take(uint8_t* room, uint32_t size) {
    KivBasByteView bytes;
    KIV_TRY(peer_.ReadBytes(size, bytes));
    KivBasCopyElements(room, bytes.Data(), bytes.Size());
    return BAS_OK;
  }

  KivBasResult ReadRaw() {
    KivBasResult result = FMW_E_MORE_DATA_NEEDED;
    while (result == FMW_E_MORE_DATA_NEEDED) {
      const uint32_t size = handshake_.BytesNeeded();
      uint8_t* room = nullptr;
      KIV_TRY(message_.Extend(size, room));
      KIV_TRY(Take(room, size));
      result = TakeKeyMessage();
    }
    if (Failed(result) && RefusedWith(result)) result = kRefused;
    message_.Reset();
    return result;
  }

  // A client that the server refuses ends with the server's code, which may be any.
  bool RefusedWith(KivBasResult result) const {
    KivBasByteReader reader(message_.WireBytes());
    KivFmwCommResult answer;
    return Succeeded(answer.Read(reader)) && answer.GetType() == KivFmwCommMessageType::kResult &&
           answer.code == result;
  }

  KivBasResult ReadChunked(KivBasResult (Conversation::*handle)()) {
    chunks_.Restart();
    for (;;) {
      KivFmwAsyncRequest request;
      KIV_TRY(chunks_.Next(request));
      // A pipe gives a read that takes any amount what has come, and at least a byte.
      const uint32_t count =
          request.any_amount ? std::min<uint32_t>(request.size, std::max<size_t>(peer_.Remaining(), 1)) : request.size;
      KIV_TRY(Take(request.buffer, count));
      KIV_TRY(chunks_.Advance(count));
      if (!chunks_.HasMessage()) continue;
      const KivBasResult result = (this->*handle)();
      if (result != FMW_E_MORE_DATA_NEEDED || !chunks_.IsCompatibilityMode()) return result;
    }
  }

  KivBasResult TakeKeyMessage() {
    bool produced = false;
    output_.Reset();
    return handshake_.Process(message_.WireBytes(), produced, output_);
  }

  KivBasResult TakeEnvelope() {
    KivBasByteView clear;
    KIV_TRY(message_.Message(clear));
    KivBasByteReader reader(clear, FMW_E_MORE_DATA_NEEDED);
    KivFmwCommMessageType type{};
    KIV_TRY(reader.Read(type));
    if (type != KivFmwCommMessageType::kEnvelope) return FMW_E_BAD_MESSAGE;
    KivFmwCommEnvelope envelope;
    KIV_TRY(envelope.ReadBody(reader));
    KivFmwRouterMessage message;
    return envelope.ReadContent(message);
  }

  KivBasByteReader peer_;
  Handshake handshake_;
  KivFmwCommChunkStream message_;
  KivFmwCommChunkStream output_;
  KivFmwCommChunkReader chunks_{message_};
};

template <typename Handshake>
KivBasResult ReadConversation(KivBasByteView bytes) {
  return Conversation<Handshake>(bytes).Run();
}

// Each travels behind its code. Ending the worker (kWorkerFinishCode) has no payload, and nothing reads one.
template <typename Record>
KivBasResult ReadRecord(KivBasByteView payload) {
  Record record;
  return KivSetupReadPayload(payload, record);
}

KivBasResult ReadOutcome(KivBasByteView payload) {
  KivBasResult outcome = BAS_OK;
  return KivSetupPayloadReader(payload)(outcome);
}

const std::map<uint32_t, KivBasResult (*)(KivBasByteView)> kWorkerPayloads = {
    {KivSetupProductApiQuery::kCode, ReadRecord<KivSetupProductApiQuery>},
    {KivSetupSetRegistryValueRequest::kCode, ReadRecord<KivSetupSetRegistryValueRequest>},
    {KivSetupDeleteFromRegistryRequest::kCode, ReadRecord<KivSetupDeleteFromRegistryRequest>},
    {KivSetupCopyFileRequest::kCode, ReadRecord<KivSetupCopyFileRequest>},
    {KivSetupCopyFilesRequest::kCode, ReadRecord<KivSetupCopyFilesRequest>},
    {KivSetupDeleteFileRequest::kCode, ReadRecord<KivSetupDeleteFileRequest>},
    {KivSetupDeleteTreeAtRebootRequest::kCode, ReadRecord<KivSetupDeleteTreeAtRebootRequest>},
    {KivSetupDeleteTreeRequest::kCode, ReadRecord<KivSetupDeleteTreeRequest>},
    {KivSetupWriteTextFileRequest::kCode, ReadRecord<KivSetupWriteTextFileRequest>},
    {KivSetupMoveFilesRequest::kCode, ReadRecord<KivSetupMoveFilesRequest>},
    {KivSetupFlushRequest::kCode, ReadRecord<KivSetupFlushRequest>},
    {KivSetupArmCleanupRequest::kCode, ReadRecord<KivSetupArmCleanupRequest>},
    {KivSetupArmRestartRequest::kCode, ReadRecord<KivSetupArmRestartRequest>},
    {KivSetupLogPackRequest::kCode, ReadRecord<KivSetupLogPackRequest>},
    {KivSetupStorePostInstallRequest::kCode, ReadRecord<KivSetupStorePostInstallRequest>},
    {kWorkerReplyCode, ReadOutcome},
};

KivBasResult ReadWorkerRequest(KivBasByteView bytes) {
  KivBasByteReader reader(bytes, BAS_E_END_OF_DATA);
  uint32_t code = 0;
  KIV_TRY(reader.Read(code));
  const auto found = kWorkerPayloads.find(code);
  return found == kWorkerPayloads.end() ? BAS_E_INVALID_DATA : found->second(reader.Rest());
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
  KivUpdatePackageAllowance allowance = KivUpdatePackageAllowance::ForOnePackage();
  KivBasByteVector piece;
  for (const auto& entry : entries) {
    ChecksumSink content;
    KIV_TRY(entry->CopyData(content, allowance, piece));
  }
  return BAS_OK;
}

KivBasResult ReadSignedFile(KivBasByteView bytes) {
  KivBasMemoryStream memory(bytes);
  KivBasSeekableStreamRef file(memory);
  KivFmwVersionResource resource;
  if (KivFmwFileVersion version; Succeeded(resource.LoadFrom(file))) (void)resource.GetFileVersion(version);
  return KivFmwFileSignatureVerifier::Verify(file);
}

KivBasResult ReadSignature(KivBasByteView bytes) {
  KivBasMemoryStream file(bytes);
  KivFmwPkcs7ContentInfo signature(file, 0);
  KIV_TRY(signature.ParseAtViewChecked());
  KIV_TRY(signature.VerifyCountersignature());
  bool stamped = false;
  KIV_TRY(signature.HasTimestamp(stamped));
  KivBasMemoryStream algorithm;
  KivBasMemoryStream digest;
  KIV_TRY(signature.CopyIndirectDigest(algorithm, digest));
  return signature.VerifySigner();
}

KivBasResult ReadZip(KivBasByteView bytes) {
  KivBasMemoryStream file(bytes);
  KivUiZipIndex index;
  KIV_TRY(index.Build(file));
  KivUiZipPosition position;
  KIV_TRY(index.Find(L"page.html", position));
  KivUiZipEntryReader entry;
  KIV_TRY(entry.OpenAt(file, position, nullptr));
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
    {L"install_base_dir", ReadInstallBaseDir},
    {L"products", ReadProducts},
    {L"restart_params", ReadRestartParams},
    {L"base64_data", ReadBase64Data},
    {L"command_line", ReadCommandLine},
    {L"log_configuration", ReadLogConfiguration},
    {L"hello_message", ReadPipeMessage<KivFmwCommHello>},
    {L"router_message", ReadPipeMessage<KivFmwRouterMessage>},
    {L"server_conversation", ReadConversation<KivFmwCommServerHandshake>},
    {L"client_conversation", ReadConversation<KivFmwCommClientHandshake>},
    {L"worker_request", ReadWorkerRequest},
    {L"cabinet", ReadCabinet},
    {L"control_file", ReadControlFile},
    {L"update_package", ReadUpdatePackage},
    {L"signed_file", ReadSignedFile},
    {L"signature", ReadSignature},
    {L"zip", ReadZip},
    {L"language_file", ReadLanguageFile},
    {L"plural_rule", ReadPluralRule},
    {L"url", ReadUrl},
};

// Takes the address space but for two blocks of 64 MiB, so that a reader that would take more runs out of memory where
// the script sees it.
void LeaveLittleMemory() {
  constexpr size_t kBlock = 64 << 20;
  std::vector<void*> blocks;
  while (void* block = VirtualAlloc(nullptr, kBlock, MEM_RESERVE, PAGE_NOACCESS)) blocks.push_back(block);
  while (VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE, PAGE_NOACCESS)) {
  }
  for (size_t left = 0; left < 2 && !blocks.empty(); ++left, blocks.pop_back()) {
    VirtualFree(blocks.back(), 0, MEM_RELEASE);
  }
}

}  // namespace

int wmain(int /*count*/, wchar_t** arguments) {
  const auto read = kReaders.at(arguments[1]);
  LeaveLittleMemory();
  return JudgeCases([read](KivBasSeekableStream& file) {
    uint64_t size = 0;
    KivBasResult result = file.GetSize(size);
    std::string bytes(size, '\0');
    if (Succeeded(result) && size > 0) result = file.ReadAt(0, bytes.data(), bytes.size());
    Report("result", Succeeded(result) ? read(bytes) : result);
  });
}
