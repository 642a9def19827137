#include "formats/trust/signature/certificate_text.h"

#include "formats/trust/signature/openssl_objects.h"

KivBasResult KivFmwSerialToText(KivBasByteView der, KivBasString& text) {
  const auto serial = KivFmwDecodeDer(d2i_ASN1_INTEGER, der);
  if (!serial) return BAS_E_INVALID_DATA;
  const bool negative = ASN1_STRING_type(serial.Get()) == V_ASN1_NEG_INTEGER;
  const KivBasByteView magnitude(ASN1_STRING_get0_data(serial.Get()), ASN1_STRING_length(serial.Get()));

  if (magnitude.Size() <= sizeof(uint32_t)) {
    uint32_t value = 0;
    for (const uint8_t octet : magnitude) value = value << 8 | octet;
    return text.Format(L"%s0x%x", negative ? L"-" : L"", value);
  }
  KIV_TRY(text.Format(L"%s%02x", negative ? L" -" : L"", uint32_t{magnitude[0]}));
  for (const uint32_t octet : magnitude.Mid(1)) KIV_TRY(text.AppendFormat(L":%02x", octet));
  return BAS_OK;
}

KivBasResult KivFmwNameToText(KivBasByteView der, KivBasString& text) {
  const auto name = KivFmwDecodeDer(d2i_X509_NAME, der);
  if (!name) return BAS_E_INVALID_DATA;
  const KivFmwOpenSslPtr<BIO> printed(BIO_new(BIO_s_mem()));
  if (!printed || !X509_NAME_print(printed.Get(), name.Get(), 0)) return BAS_E_OUTOFMEMORY;
  char* characters = nullptr;
  const long length = BIO_get_mem_data(printed.Get(), &characters);
  return text.AssignAnsi({characters, static_cast<size_t>(length)});
}
