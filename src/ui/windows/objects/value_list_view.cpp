/*
 * Reads and edits a vector owned elsewhere. Reads use a constant reference; changes use a pointer
 * that stays null over a constant vector, and each change by index passes CheckChange before it
 * touches the values.
 */
#include "ui/windows/objects/value_list_view.h"

KivBasResult KivUiValueListView::GetAt(size_t index, const uint32_t*& value) const {
  if (index >= Count()) return BAS_E_INVALIDARG;
  // The pointer leads into the vector itself, so a later change of the vector can leave it
  // dangling.
  value = &values_[index];
  return BAS_OK;
}

KivBasResult KivUiValueListView::CreateEnumerator(KivBasOwnerPtr<KivBasEnumerator<uint32_t>>& enumerator) const {
  KivBasUInt32Vector copy;
  KIV_TRY(copy.Assign(values_));
  return enumerator.Create<KivBasEnumeratorVector<uint32_t>>(std::move(copy));
}

KivBasResult KivUiValueListView::RemoveRange(size_t index, size_t count) {
  KIV_TRY(CheckChange(index, count));
  writable_->EraseRange(index, count);
  return BAS_OK;
}

KivBasResult KivUiValueListView::InsertRange(size_t index, const uint32_t* first, const uint32_t* last) {
  KIV_TRY(CheckChange(index, 0));
  return writable_->InsertRange(index, first, last);
}

KivBasResult KivUiValueListView::SetAt(size_t index, uint32_t value) {
  KIV_TRY(CheckChange(index, 1));
  (*writable_)[index] = value;
  return BAS_OK;
}

KivBasResult KivUiValueListView::CheckChange(size_t index, size_t count) const {
  if (!writable_) return BAS_E_NOT_SUPPORTED;
  // Subtracting avoids the overflow that index + count could have. With 5 values, index 3 takes a
  // count of 2 but not 3, and index 5 with count 0 passes, so an insert can append.
  return index <= Count() && count <= Count() - index ? BAS_OK : BAS_E_INVALIDARG;
}
