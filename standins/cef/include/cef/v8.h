#pragma once

// Script values and extensions. Everything here belongs to the renderer thread, but a reference may be released on any
// thread, and values that are no functions can be made and read anywhere, even without CefInitialize.

#include "cef/base.h"
#include "cef/browser.h"
#include "cef/string.h"

class CefV8Value;

// A borrowed run of values: `const CefRefPtr<CefV8Value> arguments[] = {a, b}; f->ExecuteFunction(nullptr, arguments);`
class CefV8ValueList {
 public:
  CefV8ValueList() = default;
  CefV8ValueList(const CefRefPtr<CefV8Value>* values, size_t size) : values_(values), size_(size) {}
  template <size_t Size>
  CefV8ValueList(const CefRefPtr<CefV8Value> (&values)[Size]) : CefV8ValueList(values, Size) {}

  size_t size() const { return size_; }
  const CefRefPtr<CefV8Value>& operator[](size_t index) const { return values_[index]; }
  const CefRefPtr<CefV8Value>* begin() const { return values_; }
  const CefRefPtr<CefV8Value>* end() const { return values_ + size_; }

 private:
  const CefRefPtr<CefV8Value>* values_ = nullptr;
  size_t size_ = 0;
};

// A snapshot of a script value, or the handle of a function. Objects and dates show nothing of their content. Where an
// array holds itself, or lies more than 64 arrays deep, the snapshot has null.
class CefV8Value : public virtual CefBase {
 public:
  static CefRefPtr<CefV8Value> CreateUndefined();
  static CefRefPtr<CefV8Value> CreateNull();
  static CefRefPtr<CefV8Value> CreateBool(bool value);
  static CefRefPtr<CefV8Value> CreateInt(int value);
  static CefRefPtr<CefV8Value> CreateDouble(double value);
  static CefRefPtr<CefV8Value> CreateString(const CefString& value);
  // Its elements are undefined at first.
  static CefRefPtr<CefV8Value> CreateArray(int length);

  virtual bool IsUndefined() = 0;
  virtual bool IsNull() = 0;
  virtual bool IsBool() = 0;
  // A number that a signed 32-bit integer holds exactly.
  virtual bool IsInt() = 0;
  // Any number, also one for which IsInt holds.
  virtual bool IsDouble() = 0;
  virtual bool IsString() = 0;
  virtual bool IsArray() = 0;
  virtual bool IsFunction() = 0;

  // A value of another kind reads as false, 0 or the empty text.
  virtual bool GetBoolValue() = 0;
  virtual int GetIntValue() = 0;
  virtual double GetDoubleValue() = 0;
  virtual CefString GetStringValue() = 0;

  virtual int GetArrayLength() = 0;
  // Null outside the array.
  virtual CefRefPtr<CefV8Value> GetValue(int index) = 0;
  // The array grows to hold the index. False for a negative index, a null pointer, or when this is no array.
  virtual bool SetValue(int index, const CefRefPtr<CefV8Value>& value) = 0;

  // Calls the function in its page, with no receiver, and waits for its result. Meanwhile the page's calls of native
  // functions and OnContextReleased are served on this same thread, as nested calls. Null when the function throws or
  // its page is gone. From inside CefV8Handler::Execute, while the page itself waits, the call is only queued and the
  // result is undefined.
  virtual CefRefPtr<CefV8Value> ExecuteFunction(std::nullptr_t receiver, const CefV8ValueList& arguments) = 0;
};

// The script world of one document of the synthetic origin.
class CefV8Context : public virtual CefBase {
 public:
  // The context that is calling a native function, or the one last entered; else null.
  static CefRefPtr<CefV8Context> GetCurrentContext();

  // Null once the context has been released.
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  virtual bool IsSame(const CefRefPtr<CefV8Context>& other) = 0;
  // False once the context has been released.
  virtual bool Enter() = 0;
  // False unless this is the context last entered.
  virtual bool Exit() = 0;
};

// Serves the native functions of an extension, on the renderer thread, in the order in which the page calls them.
class CefV8Handler : public virtual CefBase {
 public:
  // `receiver` is undefined, and no argument is a null pointer. True means handled: the page, which waits, gets
  // `result` (undefined if left null), or an Error if `exception` is set. After false it gets undefined.
  virtual bool Execute(const CefString& name, const CefRefPtr<CefV8Value>& receiver, const CefV8ValueList& arguments,
                       CefRefPtr<CefV8Value>& result, CefString& exception) = 0;
};

// Runs `source` in every document of the synthetic origin, before the document's own scripts. In it each declaration
// `native function Name();` stands for a function that the handler serves. Call it from OnWebKitInitialized: it answers
// false at any other time, and for a name that is taken. The handler is held until CefShutdown.
extern "C" bool CefRegisterExtension(const CefString& name, const CefString& source,
                                     const CefRefPtr<CefV8Handler>& handler);

extern "C" CefV8Value* LibCefNewV8Undefined();
extern "C" CefV8Value* LibCefNewV8Null();
extern "C" CefV8Value* LibCefNewV8Bool(bool value);
extern "C" CefV8Value* LibCefNewV8Number(double value);
extern "C" CefV8Value* LibCefNewV8String(const CefString& value);
extern "C" CefV8Value* LibCefNewV8Array(int length);
extern "C" CefV8Context* LibCefCurrentV8Context();

inline CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() { return LibCefNewV8Undefined(); }
inline CefRefPtr<CefV8Value> CefV8Value::CreateNull() { return LibCefNewV8Null(); }
inline CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) { return LibCefNewV8Bool(value); }
inline CefRefPtr<CefV8Value> CefV8Value::CreateInt(int value) { return LibCefNewV8Number(value); }
inline CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) { return LibCefNewV8Number(value); }
inline CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) { return LibCefNewV8String(value); }
inline CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length) { return LibCefNewV8Array(length); }
inline CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() { return LibCefCurrentV8Context(); }
