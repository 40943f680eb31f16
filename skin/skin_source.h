// Skin sources: the readable text from which the built-in skins are made at
// build time. A source names a few key colours and a style; every other
// colour is derived from them unless the source sets it by its role name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "skin/skin_format.h"

namespace skin {

// The skin a source describes, or nothing with `error` set to
// "line N: what is wrong".
std::optional<Skin> CompileSkinSource(std::string_view text, std::string* error);

}  // namespace skin
