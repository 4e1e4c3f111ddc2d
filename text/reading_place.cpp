/*
 * Carries columns across the pieces of a cut line.
 */
#include "text/reading_place.h"

#include "report/messages.h"

void ReadingPlace::piece_cut(std::size_t size, Reporter& reporter) {
    if (reporter.warns(Warning::long_line)) {
        reporter.report({file_, line_, column_at(size)}, msg::line_too_long);
    }
    // Taken first, since piece_offset() reads fields that the lines below overwrite.
    cut_offset_ = piece_offset();
    cut_line_ = line_;
    continued_offset_ = cut_offset_ + static_cast<int64_t>(size);
    continued_line_ = line_ + 1;
}
