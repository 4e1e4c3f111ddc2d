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

// The bytes of a plan's blocks, the main block first, and of them all.
struct PlanBytes {
    std::vector<std::size_t> blocks;
    std::size_t music = 0;
};

// Measures the plans of one voice as the music layer encodes them: counted line by
// line, where every instrument the voice may choose has a number the prefix holds;
// else by compiling each plan's source.
class PlanMeasure {
  public:
    PlanMeasure(const InstrumentTable& instruments, const std::vector<std::string>& names,
                std::string_view label, Reporter& reporter)
        : instruments_(instruments),
          names_(names),
          label_(label),
          reporter_(reporter),
          source_name_{std::string(label) + ".txt"} {
        for (const std::string& name : names) {
            const std::optional<std::size_t> number = instruments.find_instrument(name);
            if (!number || *number > 255) {
                numbers_.clear();
                return;
            }
            numbers_.push_back(static_cast<uint8_t>(*number));
        }
    }

    // None after reporting a source that does not build.
    std::optional<PlanBytes> operator()(const BlockPlan& plan) const {
        if (numbers_.size() == names_.size()) {
            PlanBytes bytes{track_block_bytes(plan, numbers_), 0};
            for (const std::size_t block : bytes.blocks) {
                bytes.music += block;
            }
            return bytes;
        }
        const std::optional<Compiled> compiled =
            compile_tracks(instruments_, source_name_,
                           {track_source_text(plan, names_, label_, 1, "")}, reporter_);
        if (!compiled) {
            return std::nullopt;
        }
        return PlanBytes{compiled->block_bytes, compiled->music_bytes};
    }

  private:
    const InstrumentTable& instruments_;
    const std::vector<std::string>& names_;
    std::string_view label_;
    Reporter& reporter_;
    std::vector<std::string> source_name_;
    std::vector<uint8_t> numbers_;  // of each of `names_`, when each has one
};

// A plan with its music bytes, where they were measured.
struct MeasuredPlan {
    BlockPlan plan;
    std::optional<std::size_t> music_bytes;
};

// The plan with the calls worth their bytes, or with every note in the main block,
// whichever is smaller.
std::optional<MeasuredPlan> calls_or_plain(const std::vector<Statement>& statements,
                                           const std::vector<int64_t>& bars,
                                           const PlanMeasure& bytes_of) {
    BlockPlan plain = plan_without_calls(statements);
    BlockPlan repeats = plan_repeats(statements, bars);
    if (repeats.blocks.empty()) {
        return MeasuredPlan{std::move(plain), std::nullopt};
    }
    // Each called block weighed by its own bytes against what its uses cost in the
    // main block: there it needs no `return`, and its first note the shorter instrument
    // prefix; each call costs its three bytes and the longer prefix after it.
    const std::optional<PlanBytes> called = bytes_of(repeats);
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
        const std::size_t size = called->blocks[block + 1];
        keep[block] =
            uses[block] * (size - std::min<std::size_t>(size, 2)) > size + 4 * uses[block];
        any = any || keep[block];
    }
    if (!any) {
        return MeasuredPlan{std::move(plain), std::nullopt};
    }
    // Where every block is kept, the candidate is most often the plan just measured.
    BlockPlan candidate = renumber_blocks(repeats, keep);
    const std::optional<PlanBytes> with_calls = candidate == repeats ? called : bytes_of(candidate);
    const std::optional<PlanBytes> without = bytes_of(plain);
    if (!with_calls || !without) {
        return std::nullopt;
    }
    if (with_calls->music < without->music) {
        return MeasuredPlan{std::move(candidate), with_calls->music};
    }
    return MeasuredPlan{std::move(plain), without->music};
}

}  // namespace

std::optional<BlockPlan> smallest_plan(const std::vector<Statement>& statements,
                                       const std::vector<int64_t>& bars,
                                       const InstrumentTable& instruments,
                                       const std::vector<std::string>& names,
                                       std::string_view label, Reporter& reporter) {
    const PlanMeasure bytes_of(instruments, names, label, reporter);
    std::optional<MeasuredPlan> best = calls_or_plain(statements, bars, bytes_of);
    if (!best) {
        return std::nullopt;
    }
    BlockPlan loops = plan_loops(statements, bars);
    const bool any_loop = std::any_of(loops.main.begin(), loops.main.end(),
                                      [](const BlockPlan::Piece& piece) { return piece.loop > 0; });
    if (!any_loop) {
        return std::move(best->plan);
    }
    const std::optional<PlanBytes> with_loops = bytes_of(loops);
    std::optional<std::size_t> without = best->music_bytes;
    if (!without) {
        const std::optional<PlanBytes> measured = bytes_of(best->plan);
        without = measured ? std::optional<std::size_t>(measured->music) : std::nullopt;
    }
    if (!with_loops || !without) {
        return std::nullopt;
    }
    return with_loops->music < *without ? std::move(loops) : std::move(best->plan);
}

}  // namespace bvxmidi
