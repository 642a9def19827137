#pragma once

// The path of the program that a process runs.

#include "base/native/windows.h"
#include "base/text/string.h"
#include "base/text/text_buffer.h"

enum class KivBasCanReadMemory : bool { kNo, kYes };

KivBasResult KivBasGetProcessImagePathString(uint32_t process_id, KivBasString& path);
KivBasResult KivBasGetProcessImagePath(uint32_t process_id, KivBasTextBuffer& path, size_t* needed = nullptr);

// The same, but "System" for the kernel's process, which has no program.
KivBasResult KivBasGetProcessImagePathOrSystem(uint32_t process_id, KivBasTextBuffer& path, size_t* needed = nullptr);

// With access to its memory, the path as the process itself keeps it: a process can change that, so a check of who a
// peer is passes kNo and gets the kernel's answer.
KivBasResult KivBasGetProcessImagePathByHandle(HANDLE process, KivBasCanReadMemory can_read_memory, KivBasString& path);

// The kernel's name of the program, an object path.
KivBasResult KivBasQueryProcessImageFileName(HANDLE process, KivBasString& nt_path);

KivBasResult KivBasReadProcessImagePathFromPeb(HANDLE process, KivBasString& path);
