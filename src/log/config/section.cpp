/*
 * Holds the keys of a configuration section and reads them back as text or numbers. A list keeps
 * its tokens and also a value joined from them, so readers need to look only at the value. New
 * keys go through AddKey, which refuses a taken name, whereas SetValue may change a key in place.
 * Lookups hand out pointers and views into the section's own map, which last only as long as the
 * key stays there unchanged. The repository uses Equals to skip sections that it has already
 * applied.
 */
#include "log/config/section.h"

#include <algorithm>

#include "base/format/number_parser.h"
#include "base/format/number_writer.h"
#include "log/config/value_syntax.h"
#include "log/config/vocabulary.h"
#include "log/results.h"

namespace {

// The parsers take a text without any digit for 0, and a count of 0 deletes files.
template <typename Number, typename Parse>
KivBasResult ReadWholeNumber(const KivLogConfigKey* key, Parse parse, Number& number) {
  if (!key) return BAS_OK;
  // L"0x" ends in a character that is no hexadecimal digit and is refused here, before a parser
  // could make it 0.
  if (key->value.IsEmpty() || KivBasDigitValue(key->value.View().Back()) >= 16) return BAS_E_INVALIDARG;
  Number parsed = 0;
  const wchar_t* stop = nullptr;
  KIV_TRY(parse(key->value, parsed, kAutomaticRadix, &stop));
  // Written only after the parse has succeeded, so a caller can put its default in `number`
  // beforehand.
  number = parsed;
  return BAS_OK;
}

}  // namespace

KivBasResult KivLogConfigKey::SetValue(KivBasStringView text) {
  KIV_TRY(value.Assign(text));
  tokens.Clear();
  kind = Kind::kScalar;
  return BAS_OK;
}

// The tokens L"a" and L"b c" give the value L"a \"b c\"". Joining into a local first leaves the
// key as it was if that fails.
KivBasResult KivLogConfigKey::SetList(const KivBasStringVector& list) {
  KivBasString joined;
  KIV_TRY(LogConfigJoinTokens(list, joined));
  KIV_TRY(tokens.Assign(list));
  value = std::move(joined);
  kind = Kind::kList;
  return BAS_OK;
}

// The kind counts: a scalar L"a" differs from a list with the one token L"a", although their
// values are the same.
bool KivLogConfigKey::Equals(const KivLogConfigKey& other) const {
  if (name != other.name || kind != other.kind) return false;
  if (kind == Kind::kScalar) return value == other.value;
  return std::equal(tokens.begin(), tokens.end(), other.tokens.begin(), other.tokens.end());
}

KivBasResult KivLogConfigSection::Get(KivBasStringView name, const KivLogConfigKey*& key) const {
  key = keys_.FindValue(name);
  return key ? BAS_OK : LOG_E_NO_SUCH_KEY;
}

KivBasResult KivLogConfigSection::GetValue(KivBasStringView name, KivBasStringView& value) const {
  const KivLogConfigKey* key = nullptr;
  KIV_TRY(Get(name, key));
  value = key->value;
  return BAS_OK;
}

// The fallback stands in for a missing key only; a key with an empty value gives the empty text.
// The fallback's characters must outlive the result.
KivBasStringView KivLogConfigSection::ValueOr(KivBasStringView name, KivBasStringView fallback) const {
  const KivLogConfigKey* key = keys_.FindValue(name);
  return key ? key->value.View() : fallback;
}

KivBasResult KivLogConfigSection::ReadNumber(KivBasStringView name, uint32_t& number) const {
  return ReadWholeNumber(keys_.FindValue(name), KivBasParseUInt32, number);
}

KivBasResult KivLogConfigSection::ReadNumber(KivBasStringView name, int64_t& number) const {
  return ReadWholeNumber(keys_.FindValue(name), KivBasParseInt64, number);
}

const KivBasString* KivLogConfigSection::GetType() const {
  const KivLogConfigKey* key = keys_.FindValue(kLogKeyType);
  return key && key->kind == KivLogConfigKey::Kind::kScalar ? &key->value : nullptr;
}

KivBasResult KivLogConfigSection::AddKey(KivLogConfigKey key) {
  if (Has(key.name)) return LOG_E_KEY_EXISTS;
  // The map needs the name as well as the key that holds it, so it is copied before the key is
  // moved away.
  KivBasString name;
  KIV_TRY(name.Assign(key.name));
  return keys_.Insert(std::move(name), std::move(key));
}

KivBasResult KivLogConfigSection::AddScalar(KivBasStringView name, KivBasStringView value) {
  KivLogConfigKey key;
  KIV_TRY(key.name.Assign(name));
  KIV_TRY(key.SetValue(value));
  return AddKey(std::move(key));
}

KivBasResult KivLogConfigSection::AddNumber(KivBasStringView name, uint64_t number) {
  KivBasString text;
  KIV_TRY(BasFormatInt64Text(number, text));
  return AddScalar(name, text);
}

KivBasResult KivLogConfigSection::AddSignedNumber(KivBasStringView name, int64_t number) {
  KivBasString text;
  KIV_TRY(BasFormatSignedInt64Text(number, text));
  return AddScalar(name, text);
}

// An existing key keeps its comments but becomes a scalar. Unlike AddScalar, this stores L"a b"
// with the quotes around it.
KivBasResult KivLogConfigSection::SetValue(KivBasStringView name, KivBasStringView text) {
  KivBasString spelled;
  KIV_TRY(LogConfigQuoteValue(text, spelled));
  KivLogConfigKey* const key = keys_.FindValue(name);
  return key ? key->SetValue(spelled) : AddScalar(name, spelled);
}

bool KivLogConfigSection::Equals(const KivLogConfigSection& other) const {
  // With equal sizes, finding each key of this section in the other proves that neither has an
  // extra one. The section's comment counts here, though those of its keys do not.
  if (name_ != other.name_ || comment_ != other.comment_ || keys_.Size() != other.keys_.Size()) return false;
  for (const auto& [name, key] : keys_) {
    const KivLogConfigKey* const other_key = other.keys_.FindValue(name);
    if (!other_key || !key.Equals(*other_key)) return false;
  }
  return true;
}
