#pragma once

#include <nlohmann/json.hpp>

using Json = nlohmann::json;

// Compact text, in which bytes that are no UTF-8 are replaced.
inline std::string ToText(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }
