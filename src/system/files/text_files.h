#pragma once

// Whole text files by path. KivSetupTextFile over a KivBasFileStream does the same line by line.

#include "base/text/string.h"
#include "system/files/whole_file.h"

// Finds the encoding by the byte order mark, and ends every line with one LF.
KivBasResult KivBasReadTextFile(KivBasStringView path, KivBasString& text);

// Replaces the file by the text in UTF-8 without a byte order mark, with CR LF for every LF. It is written whole or not
// at all, as KivBasWholeFile writes, with the folders that it needs; `base` is as KivBasCheckedFolder::Open takes it.
KivBasResult KivBasWriteTextFile(KivBasStringView path, KivBasStringView text, KivBasStringView base = {},
                                 KivBasStandsIn stands_in = KivBasStandsIn::kForNone);
