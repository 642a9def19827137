#include "base/option_list.h"

#include <algorithm>
#include <utility>

#include "base/format/number_parser.h"
#include "base/text/text_compare.h"

namespace {

// Reads as the C runtime reads its arguments: quotes may stand anywhere in a token and enter it only as two in a row
// inside quotes, and backslashes are literal unless a quote follows them. Then each pair of them is one backslash, and
// an odd one makes the quote literal.
class OptionSplitter {
 public:
  explicit OptionSplitter(KivBasOptionList& options) : options_(options) {}

  KivBasResult Split(KivBasStringView text) {
    const wchar_t* const end = std::find(text.begin(), text.end(), L'\0');
    for (const wchar_t* position = text.begin(); position != end;) {
      if (*position == L'\\') {
        KIV_TRY(ReadBackslashes(position, end));
      } else if (in_quotes_ && *position == L'"' && position + 1 != end && position[1] == L'"') {
        // Quoting goes on after the pair.
        position += 2;
        KIV_TRY(token_.PushBack(L'"'));
      } else {
        KIV_TRY(Read(*position++));
      }
    }
    return in_quotes_ ? StoreEntry() : EndEntry();
  }

 private:
  enum class Part { kArgument, kName, kValue };

  // Moves `position` past the run of backslashes, and past the quote that follows them when they make it literal.
  KivBasResult ReadBackslashes(const wchar_t*& position, const wchar_t* end) {
    const wchar_t* const run_end = std::find_if(position, end, [](wchar_t c) { return c != L'\\'; });
    const auto count = static_cast<size_t>(run_end - position);
    position = run_end;
    const bool before_quote = run_end != end && *run_end == L'"';
    for (size_t i = 0; i < (before_quote ? count / 2 : count); ++i) KIV_TRY(token_.PushBack(L'\\'));
    if (!before_quote || count % 2 == 0) return BAS_OK;
    ++position;
    quoted_ = true;
    return token_.PushBack(L'"');
  }

  KivBasResult Read(wchar_t character) {
    if (character == L'"') {
      in_quotes_ = !in_quotes_;
      quoted_ = true;
      return BAS_OK;
    }
    if (in_quotes_) return token_.PushBack(character);
    if (character == L' ' || character == L'\t') return EndEntry();
    // A token that holds a quote is a plain argument, whatever follows.
    if ((character == L'-' || character == L'/') && part_ == Part::kArgument && !quoted_) {
      part_ = Part::kName;
      token_.Clear();
      return BAS_OK;
    }
    if ((character == L':' || character == L'=') && part_ == Part::kName) {
      name_ = std::exchange(token_, {});
      part_ = Part::kValue;
      return BAS_OK;
    }
    return token_.PushBack(character);
  }

  KivBasResult EndEntry() {
    (part_ == Part::kName ? name_ : value_) = std::exchange(token_, {});
    part_ = Part::kArgument;
    quoted_ = false;
    return StoreEntry();
  }

  KivBasResult StoreEntry() {
    if (name_.IsEmpty() && value_.IsEmpty()) return BAS_OK;
    KivBasOption option;
    option.name = std::exchange(name_, {});
    option.value = std::exchange(value_, {});
    KIV_TRY(KivBasParseInt32(option.value, option.int_value));
    return options_.PushBack(std::move(option));
  }

  KivBasOptionList& options_;
  Part part_ = Part::kArgument;
  bool in_quotes_ = false;
  bool quoted_ = false;
  KivBasString token_;
  KivBasString name_;
  KivBasString value_;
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
