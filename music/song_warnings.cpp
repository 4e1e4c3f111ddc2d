/*
 * Gives warnings that need the whole song compiled: a called block without a return, a block that
 * no other block calls, and an instrument never selected. The block checks run only when the lists
 * kept facts about their blocks, and the instrument check only when its warning is on.
 */
#include "music/music.h"
#include "report/messages.h"

void warn_about_song(const BlockLists& lists, const InstrumentTable& instruments,
                     const std::vector<std::string>& track_names,
                     std::string_view instrument_source, Reporter& reporter) {
    if (const std::optional<std::vector<BlockFacts>>& facts = lists.facts()) {
        std::vector<bool> called(lists.block_count(), false);
        // A block that only calls itself is still never reached.
        for (const LabelFixup& fixup : lists.calls()) {
            // A label that names no block is passed over and marks nothing.
            const std::optional<std::size_t> found = lists.find_block(fixup.label);
            if (found && *found != fixup.caller) {
                called[*found] = true;
            }
        }
        for (std::size_t i = 0; i < lists.block_count(); ++i) {
            const BlockFacts& block = (*facts)[i];
            const SourcePlace label =
                track_place(track_names, block.track, block.line, block.column);
            if (called[i] && !block.has_return) {
                reporter.report(label, msg::called_without_return, {lists.block_label(i)});
            }
            // A main block is exempt, since it needs no call to be played.
            if (!called[i] && !block.is_main) {
                reporter.report(label, msg::block_never_called, {lists.block_label(i)});
            }
        }
    }
    // emit_instrument_select marks instruments only while this same warning is on; without the
    // test every instrument would look unused.
    if (reporter.warns(Warning::unused)) {
        const std::vector<Instrument>& all = instruments.instruments();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!lists.instrument_used(i)) {
                reporter.report({std::string(instrument_source), all[i].line, all[i].column},
                                msg::instrument_unused, {all[i].name});
            }
        }
    }
}
