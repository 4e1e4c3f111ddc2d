// The hint that names what a misspelt name probably meant: the nearest of the names
// a source could have meant, by the number of characters to change.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class NearestName {
  public:
    explicit NearestName(std::string_view name) : name_(name) {}

    // Weighs one more name that `name` may have meant.
    void consider(std::string_view candidate);

    // "did you mean 'NAME'?" for the nearest name weighed, when it is near enough to be
    // a misspelling (at most two changes, and fewer than the name has characters);
    // empty otherwise.
    std::string hint() const;

  private:
    std::string_view name_;
    std::string best_;
    std::size_t best_distance_ = 3;
};
