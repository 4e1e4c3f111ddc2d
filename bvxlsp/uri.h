// The file URIs the editor names documents by, and the paths they stand for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The absolute path of a `file:` URI, its escapes decoded; none for another scheme, a
// host other than the local one, or an escape that decodes to a NUL byte.
std::optional<std::string> path_of_uri(std::string_view uri);

// The `file:` URI of an absolute path, with every byte outside the unreserved set and
// '/' escaped.
std::string uri_of_path(std::string_view path);
