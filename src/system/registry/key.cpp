#include "system/registry/key.h"

#include "base/native/os_info.h"
#include "base/outcomes.h"
#include "base/paths/path_parts.h"
#include "system/registry/key_handle.h"
#include "system/registry/key_paths.h"
#include "system/registry/subkey_enumerator.h"

namespace {

KivBasRegOptions ViewOf(KivBasRegOptions options) {
  constexpr uint32_t kViewBits = 0xF;
  return KivBasRegOptions{static_cast<uint32_t>(options) & kViewBits};
}

bool Has(KivBasRegOptions options, KivBasRegOptions flag) { return (options | flag) == options; }

bool HasNativeView(HKEY root) { return root == HKEY_LOCAL_MACHINE || root == HKEY_USERS; }

KivBasResult ReplaceWithNames(KivBasRegKeyHandle& holder, HANDLE key, KivBasRegKeyHandle::Names kind,
                              KivBasStringVector& names) {
  KivBasStringVector found;
  KIV_TRY(holder.EnumNames(key, kind, found));
  names.Swap(found);
  return BAS_OK;
}

}  // namespace

KivBasRegOptions KivBasRegViewIfAny(KivBasRegOptions view) {
  return KivBasIs64BitWindows() ? view : KivBasRegOptions::kDefaultView;
}

KivBasRegKey::KivBasRegKey(HKEY root) : root_(root), is_classes_(root == HKEY_CLASSES_ROOT) {}

KivBasRegKey::KivBasRegKey(KivBasRegKey* parent)
    : parent_(parent), options_(parent->options_), is_classes_(parent->is_classes_) {}

KivBasRegKey::~KivBasRegKey() = default;

KivBasResult KivBasRegKey::SetRoot(HKEY root) {
  Close();
  if (ViewOf(options_) == KivBasRegOptions::kNativeView && !HasNativeView(root)) return KIV_E_REG_ROOT_NOT_ALLOWED;
  root_ = root;
  parent_ = nullptr;
  is_classes_ = root == HKEY_CLASSES_ROOT;
  return BAS_OK;
}

KivBasResult KivBasRegKey::SetOptions(KivBasRegOptions options) {
  const KivBasRegOptions view = ViewOf(options);
  const KivBasRegKey* const bound_to = IsOpen() ? this : parent_;
  if (bound_to && view != ViewOf(bound_to->options_)) return BAS_E_NOT_SUPPORTED;
  if ((view == KivBasRegOptions::kView32 || view == KivBasRegOptions::kView64) && !KivBasIs64BitWindows()) {
    return KIV_E_REG_VIEW_NEEDS_64BIT;
  }
  if (view == KivBasRegOptions::kNativeView && root_ && !HasNativeView(root_)) return KIV_E_REG_ROOT_NOT_ALLOWED;
  options_ = options;
  return BAS_OK;
}

void KivBasRegKey::Close() {
  if (holder_) holder_->Close();
}

KivBasResult KivBasRegKey::EnsureHandle() { return holder_ ? BAS_OK : holder_.Create(*this); }

bool KivBasRegKey::IsOpen() const { return holder_ && holder_->IsOpen(); }

// The key that says where this one stands: the nearest open one, or else the one that has the root.
KivBasRegKey& KivBasRegKey::Anchor() { return IsOpen() || !parent_ ? *this : parent_->Anchor(); }

HANDLE KivBasRegKey::GetHandle() {
  const KivBasRegKey& anchor = Anchor();
  return anchor.IsOpen() ? anchor.holder_->GetHandle() : anchor.root_;
}

KivBasResult KivBasRegKey::GetReadHandle(HANDLE transaction, HANDLE& handle) {
  KIV_TRY(EnsureHandle());
  const KivBasRegKey& anchor = Anchor();
  handle = anchor.root_;
  return anchor.IsOpen() ? anchor.holder_->GetReadHandle({ComputeAccessFlags(), transaction}, handle) : BAS_OK;
}

KivBasResult KivBasRegKey::GetWriteHandle(HANDLE transaction, HANDLE& handle) {
  KIV_TRY(EnsureHandle());
  const KivBasRegKey& anchor = Anchor();
  handle = anchor.root_;
  return anchor.IsOpen() ? anchor.holder_->GetWriteHandle({ComputeAccessFlags(), transaction}, handle) : BAS_OK;
}

uint32_t KivBasRegKey::ComputeAccessFlags() const {
  uint32_t flags = 0;
  if (Has(options_, KivBasRegOptions::kCreateNamesWithNul)) flags |= kKivBasRegCreateNamesWithNul;
  if (Has(options_, KivBasRegOptions::kMapWow6432Node) && !BasOsInfo().IsAtLeast(6, 1)) {
    flags |= kKivBasRegMapWow6432Node;
  }
  const KivBasRegOptions view = ViewOf(options_);
  if (view == KivBasRegOptions::kView32) flags |= KEY_WOW64_32KEY;
  if (view == KivBasRegOptions::kView64 || (view == KivBasRegOptions::kNativeView && KivBasIsWow64Process())) {
    flags |= KEY_WOW64_64KEY;
  }
  return flags;
}

KivBasResult KivBasRegKey::OpenSubkey(KivBasStringView path, HANDLE transaction) {
  HANDLE here = nullptr;
  KIV_TRY(GetReadHandle(transaction, here));
  KivBasHandle key;
  const KivBasResult result = holder_->OpenKey(here, path, {ComputeAccessFlags() | KEY_READ, transaction}, key);
  KIV_TRY(KivBasRegIsMissingKey(result) ? BAS_E_KEY_NOT_FOUND : result);
  holder_->HoldForReading(std::move(key));
  return BAS_OK;
}

KivBasResult KivBasRegKey::CreateSubkey(KivBasStringView path, HANDLE transaction) {
  HANDLE here = nullptr;
  KIV_TRY(GetWriteHandle(transaction, here));
  KivBasHandle key;
  KIV_TRY(holder_->CreateKey(here, path, {ComputeAccessFlags() | KEY_ALL_ACCESS, transaction}, key));
  holder_->HoldForWriting(std::move(key));
  return BAS_OK;
}

KivBasResult KivBasRegKey::Open(KivBasStringView path) { return OpenSubkey(path, nullptr); }

KivBasResult KivBasRegKey::Create(KivBasStringView path) {
  if (Succeeded(Open(path))) return BAS_OK;
  return path.Contains(L'\\') ? CreatePath(path) : CreateSubkey(path, nullptr);
}

KivBasResult KivBasRegKey::CreateComponents(KivBasStringView path, HANDLE transaction) {
  KivBasRegKey existing(this);
  KivBasStringView first_missing;
  KivBasResult opened = BAS_OK;
  while (Succeeded(opened)) {
    if (!KivBasPathNextComponent(path, first_missing)) return BAS_OK;
    opened = existing.OpenSubkey(first_missing, transaction);
  }

  KivBasRegKey created(&existing);
  KIV_TRY(created.CreateSubkey(first_missing, transaction));
  KivBasResult result = BAS_OK;
  for (KivBasStringView component; Succeeded(result) && KivBasPathNextComponent(path, component);) {
    result = created.CreateSubkey(component, transaction);
  }
  created.Close();
  // A key that did not open for another reason than its absence was there before, and is not ours to remove.
  if (Failed(result) && KivBasIsNotThere(opened)) (void)existing.DeleteTree(first_missing, transaction);
  return result;
}

KivBasResult KivBasRegKey::CreatePathTransacted(KivBasStringView path, HANDLE transaction) {
  KivBasString collapsed;
  KIV_TRY(collapsed.Assign(path));
  KivBasRegCollapseWow6432Node(collapsed);
  KIV_TRY(CreateComponents(collapsed, transaction));
  return OpenSubkey(collapsed, transaction);
}

bool KivBasRegKey::SubkeyExists(KivBasStringView path) { return Succeeded(KivBasRegKey(this).Open(path)); }

KivBasResult KivBasRegKey::DeleteTree(KivBasStringView path, HANDLE transaction) {
  HANDLE here = nullptr;
  KIV_TRY(GetWriteHandle(transaction, here));
  if (path.TrimmedLeft(L"\\").IsEmpty() && KivBasRegRootCache::IsPredefined(here)) return BAS_E_INVALIDARG;
  const KivBasRegAccess access{ComputeAccessFlags() | KEY_ALL_ACCESS, transaction};
  if (Succeeded(holder_->ForBothClassesHalves(&KivBasRegNativeKeys::DeleteKeyNt, here, path, access))) return BAS_OK;
  return holder_->ForBothClassesHalves(&KivBasRegNativeKeys::DeleteTreeNt, here, path, access);
}

KivBasResult KivBasRegKey::EnumSubkeyNames(KivBasStringVector& names) {
  KIV_TRY(EnsureHandle());
  return ReplaceWithNames(*holder_, GetHandle(), KivBasRegKeyHandle::Names::kSubkeys, names);
}

KivBasResult KivBasRegKey::EnumValueNames(KivBasStringVector& names) {
  KIV_TRY(EnsureHandle());
  return ReplaceWithNames(*holder_, GetHandle(), KivBasRegKeyHandle::Names::kValues, names);
}

KivBasResult KivBasRegKey::CreateSubkeyEnumerator(KivBasOwnerPtr<KivBasRegSubkeyEnumerator>& enumerator) {
  KivBasOwnerPtr<KivBasRegSubkeyEnumerator> created;
  KIV_TRY(created.Create(*this));
  KIV_TRY(created->Reset());
  enumerator = std::move(created);
  return BAS_OK;
}

KivBasResult KivBasRegKey::LoadHive(KivBasStringView file, KivBasStringView subkey) {
  HANDLE here = nullptr;
  KIV_TRY(GetWriteHandle(nullptr, here));
  return holder_->LoadHiveNt(here, file, subkey);
}

void KivBasRegKey::UnloadHive(KivBasStringView subkey) {
  HANDLE here = nullptr;
  if (Succeeded(GetWriteHandle(nullptr, here))) (void)holder_->UnloadHiveNt(here, subkey);
}
