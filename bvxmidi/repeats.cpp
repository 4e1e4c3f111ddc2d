#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "bvxmidi/bvxmidi.h"

namespace bvxmidi {

namespace {

// Appends a statement, joining a rest to a rest before it: one rest plays as both.
void append_statement(std::vector<Statement>& to, const Statement& statement) {
    if (!statement.is_note && !to.empty() && !to.back().is_note) {
        to.back().duration += statement.duration;
        return;
    }
    to.push_back(statement);
}

// The places a voice is cut at: each bar line inside a rest after a note that ended
// before it, or where a note begins. Where a note ends on a bar line and a rest
// follows, the cut comes after the rest instead, so that the rest that ends the
// note stays in the note's block (a rest at the start of a block ends no note).
std::vector<int64_t> cut_times(const std::vector<Statement>& statements,
                               const std::vector<int64_t>& bars) {
    std::vector<int64_t> cuts;
    std::size_t i = 0;
    int64_t start = 0;  // of statement i
    for (const int64_t bar : bars) {
        while (i < statements.size() && start + statements[i].duration <= bar) {
            start += statements[i++].duration;
        }
        if (i == statements.size()) {
            break;
        }
        const Statement& here = statements[i];
        const bool after_note = i > 0 && statements[i - 1].is_note;
        int64_t cut = -1;
        if (start == bar) {
            cut = here.is_note || !after_note ? bar : start + here.duration;
        } else if (!here.is_note) {
            cut = bar;
        }
        if (cut > 0 && (cuts.empty() || cut > cuts.back())) {
            cuts.push_back(cut);
        }
    }
    return cuts;
}

// The statements between the cuts, a rest split where a cut falls inside it.
void cut_pieces(const std::vector<Statement>& statements, const std::vector<int64_t>& cuts,
                VoicePieces& pieces) {
    std::vector<Statement>& flat = pieces.statements;
    std::vector<std::size_t>& begin = pieces.begin;
    flat.reserve(statements.size() + cuts.size());
    begin.reserve(cuts.size() + 2);
    begin.push_back(0);
    std::size_t next = 0;
    int64_t now = 0;
    for (Statement statement : statements) {
        while (next < cuts.size() && cuts[next] < now + statement.duration) {
            if (cuts[next] > now) {
                Statement part = statement;
                part.duration = cuts[next] - now;
                flat.push_back(part);
                statement.duration -= part.duration;
                now = cuts[next];
            }
            if (flat.size() > begin.back()) {
                begin.push_back(flat.size());
            }
            ++next;
        }
        flat.push_back(statement);
        now += statement.duration;
    }
    if (flat.size() == begin.back()) {
        begin.pop_back();
    }
    begin.push_back(flat.size());
}

// A hash of a piece's statements, of every field that tells two apart.
struct PieceHash {
    const VoicePieces* pieces;
    std::size_t operator()(std::size_t piece) const {
        uint64_t hash = 0xcbf29ce484222325U;
        const auto mix = [&hash](uint64_t value) { hash = (hash ^ value) * 0x100000001b3U; };
        for (const Statement& s : pieces->piece(piece)) {
            mix(s.is_note ? 1 : 0);
            mix(static_cast<uint64_t>(static_cast<int64_t>(s.key)));
            mix(s.instrument);
            mix(static_cast<uint64_t>(s.duration));
            mix(s.flat ? 1 : 0);
        }
        return static_cast<std::size_t>(hash);
    }
};

struct SamePiece {
    const VoicePieces* pieces;
    bool operator()(std::size_t a, std::size_t b) const {
        const std::span<const Statement> x = pieces->piece(a);
        const std::span<const Statement> y = pieces->piece(b);
        return std::equal(x.begin(), x.end(), y.begin(), y.end());
    }
};

// A number for each piece, the same for pieces of the same statements.
void number_pieces(VoicePieces& pieces) {
    const std::size_t count = pieces.size();
    pieces.ids.resize(count);
    std::unordered_map<std::size_t, int32_t, PieceHash, SamePiece> by_statements(
        count, PieceHash{&pieces}, SamePiece{&pieces});
    for (std::size_t u = 0; u < count; ++u) {
        pieces.ids[u] =
            by_statements.try_emplace(u, static_cast<int32_t>(by_statements.size())).first->second;
    }
}

// The longest runs of units tried first; a bounded set, so the search stays linear.
constexpr std::array<std::size_t, 8> kRunLengths = {16, 12, 8, 6, 4, 3, 2, 1};

}  // namespace

BlockPlan plan_without_calls(const std::vector<Statement>& statements) {
    BlockPlan plan;
    plan.main.push_back({statements, -1});
    return plan;
}

namespace {

// The runs of units called as blocks: for each unit, the block its run is called as
// (at the run's first unit), or -1; the run's other units -2; and each run's length.
struct ClaimedRuns {
    std::vector<int32_t> claimed;
    std::vector<std::size_t> run_length;
    int32_t blocks = 0;
};

// The runs of one length seen in a voice, each once, found by its pieces' numbers: a
// table of open addressing over the first place each run occurs.
class RunTable {
  public:
    struct Seen {
        std::size_t first = 0;  // where the run first occurs
        std::size_t count = 0;  // occurrences that don't overlap, counted left to right
        std::size_t last = 0;   // the last of them
        std::size_t claims = 0;
        std::size_t first_claim = 0;
    };

    RunTable(const std::vector<int32_t>& ids, std::size_t length) : ids_(ids), length_(length) {
        std::size_t size = 16;
        while (size < 2 * ids.size()) {
            size *= 2;
        }
        slots_.assign(size, kEmpty);
        seen_.reserve(ids.size());
    }

    // The place among the entries of the run at `at`, made an entry where it is new.
    std::size_t at(std::size_t at) {
        uint64_t hash = 0xcbf29ce484222325U;
        for (std::size_t u = at; u < at + length_; ++u) {
            hash = (hash ^ static_cast<uint32_t>(ids_[u])) * 0x100000001b3U;
        }
        const std::size_t mask = slots_.size() - 1;
        for (auto slot = static_cast<std::size_t>(hash ^ (hash >> 29)) & mask;;
             slot = (slot + 1) & mask) {
            if (slots_[slot] == kEmpty) {
                slots_[slot] = seen_.size();
                seen_.push_back({at, 0, 0, 0, 0});
                return slots_[slot];
            }
            const auto from = ids_.begin() + static_cast<std::ptrdiff_t>(seen_[slots_[slot]].first);
            if (std::equal(from, from + static_cast<std::ptrdiff_t>(length_),
                           ids_.begin() + static_cast<std::ptrdiff_t>(at))) {
                return slots_[slot];
            }
        }
    }

    std::vector<Seen>& seen() { return seen_; }

    static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);

  private:
    const std::vector<int32_t>& ids_;
    std::size_t length_;
    std::vector<std::size_t> slots_;  // positions in `seen_`, or kEmpty
    std::vector<Seen> seen_;
};

// Claims the runs of `length` units that occur twice or more without overlapping, in
// units no longer run claimed yet, left to right.
void claim_runs_of(std::size_t length, const std::vector<int32_t>& ids, ClaimedRuns& runs) {
    std::vector<int32_t>& claimed = runs.claimed;
    // For each unit, the first claimed at or after it: a run is free where none lies
    // within it. The claims of this length are made left to right, each passed over
    // at once, so that none lies ahead of a run asked about.
    std::vector<std::size_t> next_claimed(ids.size() + 1, ids.size());
    for (std::size_t u = ids.size(); u-- > 0;) {
        next_claimed[u] = claimed[u] != -1 ? u : next_claimed[u + 1];
    }
    const auto free_run = [&](std::size_t at) { return next_claimed[at] >= at + length; };
    RunTable table(ids, length);
    std::vector<std::size_t> entry(ids.size(), RunTable::kEmpty);  // of each free run
    for (std::size_t at = 0; at + length <= ids.size(); ++at) {
        if (!free_run(at)) {
            continue;
        }
        entry[at] = table.at(at);
        RunTable::Seen& s = table.seen()[entry[at]];
        if (s.count == 0 || at >= s.last + length) {
            ++s.count;
            s.last = at;
        }
    }
    // Each claim, with the place in the table of its run.
    std::vector<std::pair<std::size_t, std::size_t>> claims;
    for (std::size_t at = 0; at + length <= ids.size();) {
        if (!free_run(at) || table.seen()[entry[at]].count < 2) {
            ++at;
            continue;
        }
        RunTable::Seen& s = table.seen()[entry[at]];
        s.first_claim = s.claims++ == 0 ? at : s.first_claim;
        claims.emplace_back(at, entry[at]);
        for (std::size_t u = at; u < at + length; ++u) {
            claimed[u] = -2;
        }
        at += length;
    }
    // A run claimed once is no repeat: it goes back to the main block. The others are
    // blocks, numbered here in any order: the plan numbers them as the main block
    // first calls them.
    std::vector<int32_t> block_of(table.seen().size(), -1);
    for (std::size_t e = 0; e < table.seen().size(); ++e) {
        const RunTable::Seen& s = table.seen()[e];
        if (s.claims == 1) {
            for (std::size_t u = s.first_claim; u < s.first_claim + length; ++u) {
                claimed[u] = -1;
            }
        } else if (s.claims > 1) {
            block_of[e] = runs.blocks++;
        }
    }
    for (const auto& [at, e] : claims) {
        if (block_of[e] >= 0) {
            claimed[at] = block_of[e];
            runs.run_length[at] = length;
        }
    }
}

// The plan of the units: each claimed run a call of its block, the rest in the main
// block.
BlockPlan plan_of_runs(const VoicePieces& units, const ClaimedRuns& runs) {
    BlockPlan plan;
    plan.blocks.resize(static_cast<std::size_t>(runs.blocks));
    std::vector<bool> filled(plan.blocks.size(), false);
    plan.main.emplace_back();
    for (std::size_t u = 0; u < units.size();) {
        if (runs.claimed[u] < 0) {
            for (const Statement& s : units.piece(u)) {
                append_statement(plan.main.back().statements, s);
            }
            ++u;
            continue;
        }
        const auto block = static_cast<std::size_t>(runs.claimed[u]);
        if (!filled[block]) {
            for (std::size_t v = u; v < u + runs.run_length[u]; ++v) {
                for (const Statement& s : units.piece(v)) {
                    append_statement(plan.blocks[block], s);
                }
            }
            filled[block] = true;
        }
        plan.main.push_back({{}, runs.claimed[u]});
        plan.main.emplace_back();
        u += runs.run_length[u];
    }
    return plan;
}

}  // namespace

VoicePieces cut_voice(const std::vector<Statement>& statements, const std::vector<int64_t>& bars) {
    VoicePieces pieces;
    cut_pieces(statements, cut_times(statements, bars), pieces);
    number_pieces(pieces);
    return pieces;
}

BlockPlan plan_repeats(const VoicePieces& units) {
    const std::vector<int32_t>& ids = units.ids;
    ClaimedRuns runs{std::vector<int32_t>(units.size(), -1),
                     std::vector<std::size_t>(units.size(), 0), 0};
    for (const std::size_t length : kRunLengths) {
        if (units.size() >= 2 * length) {
            claim_runs_of(length, ids, runs);
        }
    }
    const BlockPlan plan = plan_of_runs(units, runs);
    return renumber_blocks(plan, std::vector<bool>(plan.blocks.size(), true));
}

BlockPlan plan_repeats(const std::vector<Statement>& statements, const std::vector<int64_t>& bars) {
    return plan_repeats(cut_voice(statements, bars));
}

BlockPlan plan_loops(const std::vector<Statement>& statements, const std::vector<int64_t>& bars) {
    return plan_loops(cut_voice(statements, bars));
}

BlockPlan plan_loops(const VoicePieces& units) {
    constexpr std::size_t kLongestRun = 16;
    constexpr std::size_t kMostPasses = 255;
    const std::vector<int32_t>& ids = units.ids;
    // How often the run of `length` units at `at` follows itself.
    const auto passes = [&](std::size_t at, std::size_t length) {
        std::size_t count = 1;
        while (count < kMostPasses && at + (count + 1) * length <= ids.size() &&
               std::equal(ids.begin() + static_cast<long>(at),
                          ids.begin() + static_cast<long>(at + length),
                          ids.begin() + static_cast<long>(at + count * length))) {
            ++count;
        }
        return count;
    };
    BlockPlan plan;
    plan.main.emplace_back();
    for (std::size_t u = 0; u < units.size();) {
        std::size_t best_length = 0;
        std::size_t best_count = 1;
        for (std::size_t length = 1; length <= kLongestRun && u + 2 * length <= units.size();
             ++length) {
            const std::size_t count = passes(u, length);
            if (count >= 2 && length * (count - 1) > best_length * (best_count - 1)) {
                best_length = length;
                best_count = count;
            }
        }
        if (best_length == 0) {
            for (const Statement& s : units.piece(u)) {
                append_statement(plan.main.back().statements, s);
            }
            ++u;
            continue;
        }
        BlockPlan::Piece loop{{}, -1, static_cast<int>(best_count)};
        for (std::size_t v = u; v < u + best_length; ++v) {
            for (const Statement& s : units.piece(v)) {
                append_statement(loop.statements, s);
            }
        }
        plan.main.push_back(std::move(loop));
        plan.main.emplace_back();
        u += best_length * best_count;
    }
    return plan;
}

BlockPlan renumber_blocks(const BlockPlan& plan, const std::vector<bool>& keep) {
    BlockPlan kept;
    std::vector<int> number(plan.blocks.size(), -1);
    kept.main.emplace_back();
    for (const BlockPlan::Piece& piece : plan.main) {
        if (piece.call < 0) {
            for (const Statement& s : piece.statements) {
                append_statement(kept.main.back().statements, s);
            }
            continue;
        }
        const auto block = static_cast<std::size_t>(piece.call);
        if (!keep[block]) {
            for (const Statement& s : plan.blocks[block]) {
                append_statement(kept.main.back().statements, s);
            }
            continue;
        }
        // Blocks are numbered in the order the main block first calls them.
        if (number[block] < 0) {
            number[block] = static_cast<int>(kept.blocks.size());
            kept.blocks.push_back(plan.blocks[block]);
        }
        kept.main.push_back({{}, number[block]});
        kept.main.emplace_back();
    }
    return kept;
}

}  // namespace bvxmidi
