#include "files/output_name.h"

std::string replace_extension(std::string_view name, std::string_view extension) {
    // Only the file-name part is searched, so an output always lands beside its source.
    const std::size_t separator = name.find_last_of("/\\");
    const std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < start) {
        dot = name.size();
    }
    std::string result(name.substr(0, dot));
    result += '.';
    result += extension;
    return result;
}
