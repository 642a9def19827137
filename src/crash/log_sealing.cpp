#include "crash/log_sealing.h"

#include "base/encoding/base64.h"
#include "base/native/windows.h"
#include "formats/trust/signature/openssl_objects.h"
#include "log/core/record.h"
#include "log/core/standard_line.h"
#include "log/files/scramble.h"
#include "net/machineid/blowfish.h"
#include "settings.h"

// After Windows' headers, whose macros it puts right.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

namespace {

constexpr size_t kSealedBlockSize = 256;
constexpr size_t kSealedPieceSize = kSealedBlockSize - RSA_PKCS1_PADDING_SIZE;
constexpr KivBasResult kSealingFailed{0xE001006B};

// Written once, before any logger exists.
uint8_t session_key[40];
bool has_session_key = false;

// It tells the sessions in one log apart, as far as the system moves the program about.
uint64_t RunNumber() { return reinterpret_cast<uintptr_t>(&KivLogFormatSealedValue32); }

KivFmwOpenSslPtr<EVP_PKEY> KivLogSealKeyLoad() {
  const KivFmwOpenSslPtr<BIO> source(BIO_new_mem_buf(kSettingSealingKeyFile, -1));
  return KivFmwOpenSslPtr<EVP_PKEY>(source ? PEM_read_bio_PUBKEY(source.Get(), nullptr, nullptr, nullptr) : nullptr);
}

KivBasResult KivLogSealEncrypt(KivBasByteView bytes, KivBasByteVector& blocks) {
  static const auto key = KivLogSealKeyLoad();
  if (!key) return kSealingFailed;
  const KivFmwOpenSslPtr<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new(key.Get(), nullptr));
  if (!context || EVP_PKEY_encrypt_init(context.Get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(context.Get(), RSA_PKCS1_PADDING) <= 0)
    return kSealingFailed;

  for (; !bytes.IsEmpty(); bytes = bytes.Mid(kSealedPieceSize)) {
    const KivBasByteView piece = bytes.Left(kSealedPieceSize);
    uint8_t block[kSealedBlockSize];
    size_t size = sizeof block;
    if (EVP_PKEY_encrypt(context.Get(), block, &size, piece.Data(), piece.Size()) <= 0 || size != sizeof block)
      return kSealingFailed;
    KIV_TRY(blocks.Append(block, size));
  }
  return BAS_OK;
}

}  // namespace

KivBasResult KivLogRootInitSealed(KivBasString& session_line) {
  if (RAND_bytes(session_key, sizeof session_key) != 1) return kSealingFailed;
  has_session_key = true;
  KivBasString text;
  KIV_TRY(KivLogFormatSealedCounter(text));
  KivLogRecord record;
  KIV_TRY(record.Fill(L"KIV.LOG.SM", 0, {.level = KivLogLevel::kAll}, {}, {.text = text.CStr()}));
  return LogFormatStandardLine(record, session_line);
}

KivBasResult KivLogSealValue(const KivBasString& text, KivBasString& out) {
  KivBasByteVector bytes, blocks;
  KIV_TRY(LogUtf8Bytes(text, bytes));
  KIV_TRY(KivLogSealEncrypt(bytes, blocks));
  KIV_TRY(out.Append(L'b'));
  return BasBase64Encode(blocks, out);
}

KivBasResult KivLogFormatSealedValue32(const KivBasString& text, KivBasString& out) {
  if (!has_session_key) return BAS_E_NOT_SUPPORTED;
  KivBasByteVector bytes, encrypted;
  KIV_TRY(LogUtf8Bytes(text, bytes));
  KivFmwBlowfishCipher cipher;
  KIV_TRY(cipher.SetKey(session_key));
  KIV_TRY(cipher.TransformFinal(bytes, encrypted));
  KIV_TRY(out.AppendFormat(L"d%020llu%010lu", RunNumber(), bytes.Size()));
  return BasBase64Encode(encrypted, out);
}

KivBasResult KivLogFormatSealedCounter(KivBasString& out) {
  KivBasString key;
  KIV_TRY(BasBase64Encode(session_key, key));
  KIV_TRY(out.AppendFormat(L"c%020llu", RunNumber()));
  return KivLogSealValue(key, out);
}
