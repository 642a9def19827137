// Which reader a file gets.

#include "formats/trust/readers/cabinet_signature_reader.h"
#include "formats/trust/readers/catalog_reader.h"
#include "formats/trust/readers/msi_reader.h"
#include "formats/trust/readers/pe_reader.h"

// An unknown type is no failure here: the result is BAS_OK with kNone, and Create turns that into
// FMW_W_UNSUPPORTED_FILE.
KivBasResult KivFmwSignedFileReader::DetectType(KivBasSeekableStream& source, KivFmwSignedFileType& type) {
  static constexpr uint8_t kCompoundFileMagic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  type = KivFmwSignedFileType::kNone;
  if (!source.CanRead()) return BAS_E_READ_FAULT;
  KivFmwMappedView view(source);
  const KivBasResult mapped = view.Map(0, sizeof(kCompoundFileMagic), KivFmwMapMode::kShrinkOnFailure);
  // A file that ends too early to be mapped counts as unknown, while other failures are passed on.
  if (Failed(mapped)) return mapped == BAS_E_END_OF_DATA ? BAS_OK : mapped;

  // Two letters prove little, so a plain DOS program gets this type as well. KivFmwPeFileReader
  // refuses it later, when the image turns out to be no PE.
  if (view.bytes().StartsWith(KivBasBytesOf("MZ"))) {
    type = KivFmwSignedFileType::kPe;
  } else if (view.bytes().StartsWith(kCompoundFileMagic)) {
    type = KivFmwSignedFileType::kCompoundFile;
  } else if (KivFmwPkcs7FileReader::IsCatalog(source)) {
    type = KivFmwSignedFileType::kCatalog;
  } else if (view.bytes().StartsWith(KivBasBytesOfValue(KivCabinetFixedHeader::kSignature))) {
    type = KivFmwSignedFileType::kCabinet;
  }
  return BAS_OK;
}

KivBasResult KivFmwSignedFileReader::Create(KivBasSeekableStream& source,
                                            KivBasOwnerPtr<KivFmwSignedFileReader>& reader) {
  KivFmwSignedFileType type = KivFmwSignedFileType::kNone;
  KIV_TRY(DetectType(source, type));
  KivBasOwnerPtr<KivFmwSignedFileReader> created;
  switch (type) {
    case KivFmwSignedFileType::kPe:
      KIV_TRY(created.Create<KivFmwPeFileReader>(source));
      break;
    case KivFmwSignedFileType::kCompoundFile:
      KIV_TRY(created.Create<KivFmwMsiSignatureReader>(source));
      break;
    case KivFmwSignedFileType::kCatalog:
      KIV_TRY(created.Create<KivFmwPkcs7FileReader>(source));
      break;
    case KivFmwSignedFileType::kCabinet:
      KIV_TRY(created.Create<KivFmwCabinetSignatureReader>(source));
      break;
    case KivFmwSignedFileType::kNone:
      return FMW_W_UNSUPPORTED_FILE;
  }
  // The caller's pointer is set only after Open succeeds, so a failure leaves it as it was and the
  // new reader is destroyed.
  KIV_TRY(created->Open());
  reader = std::move(created);
  return BAS_OK;
}
