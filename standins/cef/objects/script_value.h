#pragma once

// Script values travel as JSON, the counterpart of which is in scripts/bridge.js. Null, booleans, finite numbers,
// strings and arrays stand for themselves; anything else is {"kind": ...}, and a run of undefined elements or holes in
// an array is {"kind": "undefined", "count": N}. Decoding throws std::bad_alloc for more than memory holds.

#include <functional>
#include <memory>
#include <optional>

#include "cef/v8.h"
#include "support/json.h"

// A function that its page keeps for us for as long as this object lives.
class ScriptFunction {
 public:
  virtual ~ScriptFunction() = default;

  virtual CefRefPtr<CefV8Value> Call(const CefV8ValueList& arguments) = 0;
  // The number by which that context knows the function, if it is its own.
  virtual std::optional<int> HandleIn(const CefV8Context& context) const = 0;
};

using ScriptFunctionFactory = std::function<std::unique_ptr<ScriptFunction>(int handle)>;

CefRefPtr<CefV8Value> DecodeScriptValue(const Json& json, const ScriptFunctionFactory& make_function);

// A null pointer becomes undefined, and a function of another context null.
Json EncodeScriptValue(const CefRefPtr<CefV8Value>& value, const CefV8Context& context);
