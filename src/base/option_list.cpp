#include "base/option_list.h"

#include <algorithm>
#include <utility>

#include "base/format/number_parser.h"
#include "base/text/text_compare.h"

namespace {

class OptionSplitter {
 public:
  explicit OptionSplitter(KivBasOptionList& options) : options_(options) {}

  KivBasResult Split(KivBasStringView text) {
    token_ = text.begin();
    for (const wchar_t* position = text.begin(); position != text.end() && *position != 0; ++position) {
      KIV_TRY(Read(position));
    }
    return in_quotes_ ? StoreEntry() : EndEntry();
  }

 private:
  enum class Part { kArgument, kName, kValue };

  KivBasResult Read(const wchar_t* position) {
    const wchar_t character = *position;
    if (character == L'"' && in_quotes_) {
      in_quotes_ = false;
      if (part_ == Part::kValue) part_ = Part::kArgument;
      return BAS_OK;
    }
    if (character == L'"') {
      in_quotes_ = true;
    } else if ((character == L' ' || character == L'\t') && !in_quotes_) {
      KIV_TRY(EndEntry());
    } else if ((character == L'-' || character == L'/') && part_ == Part::kArgument && !in_quotes_) {
      part_ = Part::kName;
    } else if ((character == L':' || character == L'=') && part_ == Part::kName) {
      name_ = Token();
      part_ = Part::kValue;
    } else {
      ++token_length_;
      return BAS_OK;
    }
    token_ = position + 1;
    token_length_ = 0;
    return BAS_OK;
  }

  KivBasStringView Token() const { return {token_, token_length_}; }

  KivBasResult EndEntry() {
    (part_ == Part::kName ? name_ : value_) = Token();
    part_ = Part::kArgument;
    return StoreEntry();
  }

  KivBasResult StoreEntry() {
    if (name_.IsEmpty() && value_.IsEmpty()) return BAS_OK;
    KivBasOption option;
    KIV_TRY(option.name.Assign(std::exchange(name_, {})));
    KIV_TRY(option.value.Assign(std::exchange(value_, {})));
    KIV_TRY(KivBasParseInt32(option.value, option.int_value));
    return options_.PushBack(std::move(option));
  }

  KivBasOptionList& options_;
  Part part_ = Part::kArgument;
  bool in_quotes_ = false;
  const wchar_t* token_ = nullptr;
  uint32_t token_length_ = 0;
  KivBasStringView name_;
  KivBasStringView value_;
};

bool IsAmong(KivBasStringView name, KivBasStringView alternatives) {
  for (const wchar_t* first = alternatives.begin();; ++first) {
    const wchar_t* const last = std::find(first, alternatives.end(), L'|');
    if (KivBasEqualsNoCase(name, {first, static_cast<uint32_t>(last - first)})) return true;
    if (last == alternatives.end()) return false;
    first = last;
  }
}

}  // namespace

KivBasResult KivBasOption::Assign(const KivBasOption& other) {
  KivBasOption copy;
  KIV_TRY(copy.name.Assign(other.name));
  KIV_TRY(copy.value.Assign(other.value));
  copy.int_value = other.int_value;
  *this = std::move(copy);
  return BAS_OK;
}

KivBasResult KivBasOptionList::Parse(KivBasStringView command_line) {
  if (command_line.IsEmpty()) return BAS_OK;
  KivBasOptionList options;
  KIV_TRY(OptionSplitter(options).Split(command_line));
  *this = std::move(options);
  return BAS_OK;
}

const KivBasOption* KivBasOptionList::FindNext(KivBasStringView names, uint32_t& index) const {
  if (index >= Size()) return nullptr;
  for (; index < Size(); ++index) {
    const KivBasOption& option = (*this)[index];
    if (!option.name.IsEmpty() && IsAmong(option.name, names)) return &option;
  }
  index = kNoIndex;
  return nullptr;
}

const KivBasOption* KivBasOptionList::Find(KivBasStringView names) const {
  uint32_t index = 0;
  return FindNext(names, index);
}
