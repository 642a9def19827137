// Reads pairs of ASCII lines, a pattern and a text in which "~" stands for a line feed. For each it prints "error",
// "no" or "yes" with the two ends of every group.

#include <algorithm>
#include <iostream>
#include <string>

#include "engine/regex/regex.h"

int wmain() {
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  for (std::string pattern, text; std::getline(std::cin, pattern) && std::getline(std::cin, text);) {
    std::ranges::replace(text, '~', '\n');
    KivSetupRegex regex;
    KivSetupRegexMatch match;
    if (Failed(regex.Compile(std::wstring(pattern.begin(), pattern.end()))) ||
        Failed(regex.Search(std::wstring(text.begin(), text.end()), 0, match))) {
      std::cout << "error\n";
    } else if (!match.whole.matched) {
      std::cout << "no\n";
    } else {
      std::cout << "yes";
      for (const KivSetupRegexSpan& group : match.groups) {
        group.matched ? std::cout << ' ' << group.first << ' ' << group.last : std::cout << " -1 -1";
      }
      std::cout << '\n';
    }
  }
  return 0;
}
