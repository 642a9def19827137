#pragma once

// The characters that a JSON string writes as a backslash and one letter.
struct KivBasJsonEscape {
  wchar_t character;
  wchar_t letter;
};

inline constexpr KivBasJsonEscape kJsonEscapes[] = {
    {L'"', L'"'},  {L'\\', L'\\'}, {L'/', L'/'},  {L'\b', L'b'},
    {L'\f', L'f'}, {L'\n', L'n'},  {L'\r', L'r'}, {L'\t', L't'},
};
