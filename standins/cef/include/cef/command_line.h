#pragma once

#include "cef/base.h"
#include "cef/string.h"

// The switches of a command line: words that begin with "--", "-" or "/", with a value after "=". Names are compared
// without case. One thread at a time; needs no CefInitialize.
class CefCommandLine : public virtual CefBase {
 public:
  static CefRefPtr<CefCommandLine> CreateCommandLine();

  // Replaces the content by the switches of a Windows command line, whose first word is the program.
  virtual void InitFromString(const CefString& command_line) = 0;
  virtual bool HasSwitch(const CefString& name) = 0;
  virtual void AppendSwitch(const CefString& name) = 0;
  virtual void AppendSwitchWithValue(const CefString& name, const CefString& value) = 0;
  // The switches in their order, as "--name" or "--name=value", quoted where needed and separated by blanks.
  virtual CefString GetCommandLineString() = 0;
};

extern "C" CefCommandLine* LibCefNewCommandLine();

inline CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() { return LibCefNewCommandLine(); }
