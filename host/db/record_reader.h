#pragma once
// Bulk arguments read straight out of a parsed call (DirectHandler of the
// command table). Each reader answers nullopt unless the value is exactly in
// a form the checked way accepts, and then gives the same records it would:
// unknown keys ignored, the last of a key given twice wins, optional fields
// missing or null, integers within 64-bit signed range, no fractions.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/db/records.h"

namespace fenwa {

struct JsonNode;

// The member `key` of an object (the last one when given twice).
std::optional<JsonNode> member_of(const JsonNode& object, std::string_view key);

std::optional<std::vector<TrackRecord>> read_track_records(const JsonNode& array);
std::optional<std::vector<std::string>> read_strings(const JsonNode& array);

}  // namespace fenwa
