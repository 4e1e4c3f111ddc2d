#include <algorithm>

#include "bvxmidi/bvxmidi.h"
#include "bvxmidi/messages.h"
#include "music/music.h"

namespace bvxmidi {

std::optional<InstrumentTable> compile_instruments(SourceFile source, Reporter& reporter) {
    InstrumentTable table;
    if (!compile_instrument_source(false, source, table, reporter)) {
        return std::nullopt;
    }
    return table;
}

std::optional<Compiled> compile_tracks(const InstrumentTable& instruments,
                                       const std::vector<std::string>& names,
                                       const std::vector<std::string>& texts, Reporter& reporter) {
    BlockLists lists;
    TrackSources sources(reporter, instruments, lists);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::optional<SourceFile> source = SourceFile::from_text(texts[i], names[i]);
        if (!source || !sources.compile_next(*source)) {
            reporter.report({}, bvxmidi_msg::not_built, {names[i]});
            return std::nullopt;
        }
    }
    Compiled compiled;
    for (std::size_t block = 0; block < lists.block_count(); ++block) {
        compiled.block_bytes.push_back(lists.block_bytes(block).size());
        compiled.block_track.push_back(lists.block_track(block));
    }
    compiled.music_bytes = lists.music_data().size();
    return compiled;
}

namespace {

// A plan with the music bytes it compiles to, where they were measured.
struct MeasuredPlan {
    BlockPlan plan;
    std::optional<std::size_t> music_bytes;
};

// The plan with the calls worth their bytes, or with every note in the main block,
// whichever is smaller.
std::optional<MeasuredPlan> calls_or_plain(const std::vector<Statement>& statements,
                                           const std::vector<int64_t>& bars,
                                           const InstrumentTable& instruments,
                                           const std::vector<std::string>& names,
                                           std::string_view label, Reporter& reporter) {
    BlockPlan plain = plan_without_calls(statements);
    BlockPlan repeats = plan_repeats(statements, bars);
    if (repeats.blocks.empty()) {
        return MeasuredPlan{std::move(plain), std::nullopt};
    }
    const std::vector<std::string> source_name = {std::string(label) + ".txt"};
    const auto bytes_of = [&](const BlockPlan& plan) -> std::optional<Compiled> {
        return compile_tracks(instruments, source_name,
                              {track_source_text(plan, names, label, 1, "")}, reporter);
    };
    // Each called block weighed by its own bytes against what its uses cost in the
    // main block: there it needs no `return`, and its first note the shorter instrument
    // prefix; each call costs its three bytes and the longer prefix after it.
    const std::optional<Compiled> called = bytes_of(repeats);
    if (!called) {
        return std::nullopt;
    }
    std::vector<std::size_t> uses(repeats.blocks.size(), 0);
    for (const BlockPlan::Piece& piece : repeats.main) {
        if (piece.call >= 0) {
            ++uses[static_cast<std::size_t>(piece.call)];
        }
    }
    std::vector<bool> keep(repeats.blocks.size());
    bool any = false;
    for (std::size_t block = 0; block < repeats.blocks.size(); ++block) {
        const std::size_t size = called->block_bytes[block + 1];
        keep[block] =
            uses[block] * (size - std::min<std::size_t>(size, 2)) > size + 4 * uses[block];
        any = any || keep[block];
    }
    if (!any) {
        return MeasuredPlan{std::move(plain), std::nullopt};
    }
    // Where every block is kept, the candidate is most often the plan just compiled.
    BlockPlan candidate = renumber_blocks(repeats, keep);
    const std::optional<Compiled> with_calls = candidate == repeats ? called : bytes_of(candidate);
    const std::optional<Compiled> without = bytes_of(plain);
    if (!with_calls || !without) {
        return std::nullopt;
    }
    if (with_calls->music_bytes < without->music_bytes) {
        return MeasuredPlan{std::move(candidate), with_calls->music_bytes};
    }
    return MeasuredPlan{std::move(plain), without->music_bytes};
}

}  // namespace

std::optional<BlockPlan> smallest_plan(const std::vector<Statement>& statements,
                                       const std::vector<int64_t>& bars,
                                       const InstrumentTable& instruments,
                                       const std::vector<std::string>& names,
                                       std::string_view label, Reporter& reporter) {
    std::optional<MeasuredPlan> best =
        calls_or_plain(statements, bars, instruments, names, label, reporter);
    if (!best) {
        return std::nullopt;
    }
    BlockPlan loops = plan_loops(statements, bars);
    const bool any_loop = std::any_of(loops.main.begin(), loops.main.end(),
                                      [](const BlockPlan::Piece& piece) { return piece.loop > 0; });
    if (!any_loop) {
        return std::move(best->plan);
    }
    const std::vector<std::string> source_name = {std::string(label) + ".txt"};
    const std::optional<Compiled> with_loops = compile_tracks(
        instruments, source_name, {track_source_text(loops, names, label, 1, "")}, reporter);
    std::optional<std::size_t> without = best->music_bytes;
    if (!without) {
        const std::optional<Compiled> compiled =
            compile_tracks(instruments, source_name,
                           {track_source_text(best->plan, names, label, 1, "")}, reporter);
        without = compiled ? std::optional<std::size_t>(compiled->music_bytes) : std::nullopt;
    }
    if (!with_loops || !without) {
        return std::nullopt;
    }
    return with_loops->music_bytes < *without ? std::move(loops) : std::move(best->plan);
}

}  // namespace bvxmidi
