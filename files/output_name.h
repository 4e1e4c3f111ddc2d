// How output file names are derived from a source name.
#pragma once

#include <string>
#include <string_view>

// `name` up to the last '.' of its file-name part, then '.', then `extension`.
std::string replace_extension(std::string_view name, std::string_view extension);
