#include "objects/process_message.h"

#include <new>
#include <variant>
#include <vector>

namespace {

using List = CefRefPtr<CefListValue>;

class ListValue final : public CefRefCounted<CefListValue> {
 public:
  size_t GetSize() override { return entries_.size(); }
  // Calls from the module's side get false, not an exception, when memory runs out.
  bool SetSize(size_t size) override {
    if (size > entries_.max_size()) return false;
    try {
      entries_.resize(size);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  CefValueType GetType(size_t index) override {
    return index < entries_.size() ? static_cast<CefValueType>(VTYPE_NULL + entries_[index].index()) : VTYPE_INVALID;
  }

  bool GetBool(size_t index) override { return Get<bool>(index); }
  int GetInt(size_t index) override { return Get<int>(index); }
  double GetDouble(size_t index) override { return Get<double>(index); }
  CefString GetString(size_t index) override { return Get<CefString>(index); }
  CefRefPtr<CefListValue> GetList(size_t index) override { return Get<List>(index); }

  bool SetNull(size_t index) override { return Set(index, std::monostate()); }
  bool SetBool(size_t index, bool value) override { return Set(index, value); }
  bool SetInt(size_t index, int value) override { return Set(index, value); }
  bool SetDouble(size_t index, double value) override { return Set(index, value); }
  bool SetString(size_t index, const CefString& value) override { return Set(index, value); }
  bool SetList(size_t index, const List& value) override { return value && Set(index, value->Copy()); }

  List Copy() override {
    const CefRefPtr<ListValue> copy = new ListValue;
    copy->entries_ = entries_;
    for (Entry& entry : copy->entries_) {
      if (List* list = std::get_if<List>(&entry)) *list = (*list)->Copy();
    }
    return copy;
  }

 private:
  // In the order of CefValueType.
  using Entry = std::variant<std::monostate, bool, int, double, CefString, List>;

  template <typename T>
  T Get(size_t index) const {
    const T* value = index < entries_.size() ? std::get_if<T>(&entries_[index]) : nullptr;
    return value ? *value : T();
  }

  template <typename T>
  bool Set(size_t index, T value) {
    if (index >= entries_.max_size() || (index >= entries_.size() && !SetSize(index + 1))) return false;
    entries_[index].emplace<T>(std::move(value));
    return true;
  }

  std::vector<Entry> entries_;
};

class ProcessMessage final : public CefRefCounted<CefProcessMessage> {
 public:
  ProcessMessage(CefString name, List arguments) : name_(std::move(name)), arguments_(std::move(arguments)) {}

  CefString GetName() override { return name_; }
  List GetArgumentList() override { return arguments_; }

 private:
  const CefString name_;
  const List arguments_;
};

}  // namespace

CefRefPtr<CefProcessMessage> CopyOf(CefProcessMessage& message) {
  return new ProcessMessage(message.GetName(), message.GetArgumentList()->Copy());
}

CefListValue* LibCefNewListValue() { return new (std::nothrow) ListValue; }

CefProcessMessage* LibCefNewProcessMessage(const CefString& name) {
  const List arguments = new (std::nothrow) ListValue;
  return arguments ? new (std::nothrow) ProcessMessage(name, arguments) : nullptr;
}
