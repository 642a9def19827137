#pragma once

#include "formats/trust/msi/compound_file.h"

// A Windows Installer package as its signature sees it: a directory, one stream of which may hold the signature. The
// source must outlive the object, which serves one thread at a time.
class KivFmwMsiPackage {
 public:
  explicit KivFmwMsiPackage(KivBasSeekableStream& source) : file_(source) {}

  KivBasResult Open();
  bool HasSignature() const { return signature_ != KivFmwCompoundDirEntry::kNone; }
  // These two need one.
  KivBasResult ReadSignature(KivBasByteVector& bytes) { return file_.ReadStream(entries_[signature_], bytes); }
  // Feeds the content of every other stream and the class id of every storage. Names only decide the order.
  KivBasResult DigestContent(KivFmwDigest& digest);

 private:
  KivBasResult AddEntry(const KivFmwCompoundDirEntry& entry);

  KivFmwCompoundFileReader file_;
  KivBasVector<KivFmwCompoundDirEntry> entries_;
  uint32_t root_ = KivFmwCompoundDirEntry::kNone;
  uint32_t signature_ = KivFmwCompoundDirEntry::kNone;
};
