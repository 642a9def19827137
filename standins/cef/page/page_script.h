#pragma once

#include <string>

class Runtime;

// The one function through which the injected script speaks to the DLL.
inline constexpr char kBindingName[] = "__kivBinding";

// The files of scripts/ as one program, which runs in each new document of a browser with that synthetic origin.
std::string MakePageScript(const Runtime& runtime, const std::string& origin);
