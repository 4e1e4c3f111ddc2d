/*
 * Records where a cut piece and its continuation begin, so columns count along the physical line.
 */
#include "text/reading_column.h"

#include "report/messages.h"

void ReadingColumn::piece_cut(std::size_t size, Reporter& reporter) {
    if (reporter.warns(Warning::long_line)) {
        SourcePlace rest = reporter.place();
        rest.column = reporter.form() == MessageForm::standard ? 0 : column_at(size);
        reporter.report_at(rest, msg::line_too_long, {});
    }
    // Taken before the fields change: pieces of 100 bytes begin at 0, 100, 200.
    cut_offset_ = piece_offset();
    cut_line_ = line_;
    continued_offset_ = cut_offset_ + static_cast<int64_t>(size);
    continued_line_ = line_ + 1;
}
