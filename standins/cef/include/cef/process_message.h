#pragma once

#include "cef/base.h"
#include "cef/string.h"

enum CefValueType {
  VTYPE_INVALID,  // The index lies past the end of the list.
  VTYPE_NULL,
  VTYPE_BOOL,
  VTYPE_INT,
  VTYPE_DOUBLE,
  VTYPE_STRING,
  VTYPE_LIST,
};

// A list of typed values. Any thread may use one, but only one thread at a time. Lists and messages need no
// CefInitialize.
class CefListValue : public virtual CefBase {
 public:
  static CefRefPtr<CefListValue> Create();

  virtual size_t GetSize() = 0;
  // New entries are null.
  virtual bool SetSize(size_t size) = 0;
  virtual CefValueType GetType(size_t index) = 0;

  // An entry that is missing or of another type reads as false, 0, the empty text or null.
  virtual bool GetBool(size_t index) = 0;
  virtual int GetInt(size_t index) = 0;
  virtual double GetDouble(size_t index) = 0;
  virtual CefString GetString(size_t index) = 0;
  virtual CefRefPtr<CefListValue> GetList(size_t index) = 0;

  // The list grows to hold the index.
  virtual bool SetNull(size_t index) = 0;
  virtual bool SetBool(size_t index, bool value) = 0;
  virtual bool SetInt(size_t index, int value) = 0;
  virtual bool SetDouble(size_t index, double value) = 0;
  virtual bool SetString(size_t index, const CefString& value) = 0;
  // Stores a copy, so fill `value` first. False for null.
  virtual bool SetList(size_t index, const CefRefPtr<CefListValue>& value) = 0;

  // A copy that shares nothing with this list.
  virtual CefRefPtr<CefListValue> Copy() = 0;
};

// The two sides that exchange messages. Both lie in this process.
enum CefProcessId { PID_BROWSER, PID_RENDERER };

// A named list of values, for CefBrowser::SendProcessMessage.
class CefProcessMessage : public virtual CefBase {
 public:
  static CefRefPtr<CefProcessMessage> Create(const CefString& name);

  virtual CefString GetName() = 0;
  // The message's own list, never null.
  virtual CefRefPtr<CefListValue> GetArgumentList() = 0;
};

extern "C" CefListValue* LibCefNewListValue();
extern "C" CefProcessMessage* LibCefNewProcessMessage(const CefString& name);

inline CefRefPtr<CefListValue> CefListValue::Create() { return LibCefNewListValue(); }

inline CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
  return LibCefNewProcessMessage(name);
}
