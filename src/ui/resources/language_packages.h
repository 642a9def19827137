#pragma once

#include "base/streams/seekable_stream.h"
#include "base/text/string_buffer.h"
#include "ui/resources/zip_index.h"

// The folder "lng" in the setup's temporary folder, which is created.
KivBasResult KivUiGetLanguageFolder(KivBasStringBuffer folder);

// Writes every entry with ".lns" in its name directly into the folder, up to the first that fails, on the walk that
// builds the zip file's index.
KivBasResult KivUiExtractLanguagePackages(KivBasSeekableStream& zip_file, KivBasStringView folder,
                                          KivUiZipIndex& index);
