#pragma once

#include "base/containers/tree.h"
#include "base/text/string.h"

// One key of a section. Consumers read `value`, whatever the kind.
struct KivLogConfigKey {
  enum class Kind { kScalar, kList };

  KivBasResult SetValue(KivBasStringView text);
  KivBasResult SetList(const KivBasStringVector& list);

  // Comments do not count.
  bool Equals(const KivLogConfigKey& other) const;

  Kind kind = Kind::kScalar;
  KivBasString name;
  KivBasString value;
  KivBasStringVector tokens;  // Of a list only.
  KivBasString leading_comment;
  KivBasString trailing_comment;
};

// A named set of keys, in the order of their names, which are compared exactly. A value that moves, for one thread at
// a time.
class KivLogConfigSection {
 public:
  using Keys = KivBasMap<KivBasString, KivLogConfigKey>;

  KivBasResult SetName(KivBasStringView name) { return name_.Assign(name); }
  KivBasResult SetComment(KivBasStringView comment) { return comment_.Assign(comment); }
  KivBasStringView name() const { return name_; }
  KivBasStringView comment() const { return comment_; }
  const Keys& keys() const { return keys_; }

  bool Has(KivBasStringView name) const { return keys_.FindValue(name) != nullptr; }

  // Both give LOG_E_NO_SUCH_KEY for a key that is absent.
  KivBasResult Get(KivBasStringView name, const KivLogConfigKey*& key) const;
  KivBasResult GetValue(KivBasStringView name, KivBasStringView& value) const;

  KivBasStringView ValueOr(KivBasStringView name, KivBasStringView fallback) const;

  // An absent key leaves the number as it is. A value that is empty or not wholly a decimal or 0x number does too, and
  // gives BAS_E_INVALIDARG.
  KivBasResult ReadNumber(KivBasStringView name, uint32_t& number) const;
  KivBasResult ReadNumber(KivBasStringView name, int64_t& number) const;

  // Null unless the key "Type" is there and is a scalar.
  const KivBasString* GetType() const;

  // These four give LOG_E_KEY_EXISTS for a name that is taken.
  KivBasResult AddKey(KivLogConfigKey key);
  KivBasResult AddScalar(KivBasStringView name, KivBasStringView value);
  KivBasResult AddNumber(KivBasStringView name, uint64_t number);
  KivBasResult AddSignedNumber(KivBasStringView name, int64_t number);

  // Adds or changes a key, with the text as a file would have to spell it.
  KivBasResult SetValue(KivBasStringView name, KivBasStringView text);

  bool Equals(const KivLogConfigSection& other) const;

 private:
  KivBasString name_;
  KivBasString comment_;
  Keys keys_;
};
