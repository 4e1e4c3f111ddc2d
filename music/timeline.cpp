/*
 * Plays a track's bytes without sound, to learn how long it lasts, what it contains and where it
 * fails. The walker decodes one event at a time, adds its duration to a running tick, and keeps
 * open loops and calls together on one stack of frames, so that an endloop or return acts on the
 * innermost one. Events are told to the visitor as they are met, and the totals gather in one
 * Walk, which finish or fail completes. The counters are never reset, so a walker serves a single
 * run; both entry points build a new one.
 */
#include "music/timeline.h"

#include <array>
#include <optional>

namespace {

// An open loop or a call being played.
struct Frame {
    bool is_call = false;
    std::size_t resume = 0;  // a loop's body, or where a call returns to
    std::size_t block = 0;   // a call: the block offset the caller was entered at
    // Passes count from 1 in a loop; a call leaves both counts at 0.
    uint32_t pass = 0;
    uint32_t passes = 0;
};

class Walker {
  public:
    Walker(const MusicImage& image, const WalkLimits& limits, TimelineVisitor* visitor)
        : image_(image), limits_(limits), visitor_(visitor) {}

    // `end` set: one pass through the block that ends there.
    Walk run(std::size_t start, std::optional<std::size_t> end) {
        std::size_t at = start;
        block_ = start;
        const std::span<const uint8_t> bytes = image_.bytes;
        for (;;) {
            // The position is compared with `end` only outside calls, since a called block may
            // well lie after it in the image. The test is >= because a break can jump beyond
            // `end`.
            if (end && calls_ == 0 && at >= *end) {
                return finish(WalkEnd::block_end);
            }
            if (at >= bytes.size()) {
                walk_.ran_from = block_;
                return finish(WalkEnd::past_image);
            }
            // Counted before decoding, so a budget of 10 follows ten events and fails on the
            // eleventh. Loops whose body takes no ticks never reach the tick limit, and this is
            // what stops them.
            if (++events_ > limits_.events) {
                return fail(WalkFault::event_budget, at);
            }
            const Expected<MusicEvent, EventFault> decoded = decode_music_event(bytes, at);
            if (!decoded) {
                return fail(decoded.error() == EventFault::unknown_opcode
                                ? WalkFault::unknown_opcode
                                : WalkFault::cut_off,
                            at);
            }
            const MusicEvent& event = *decoded;
            // An `end` exactly at the limit still counts as the track's end. With a limit of 100,
            // a note from 90 lasting 10 and then `end` finishes as `end`; followed by another
            // note, it is a length cut.
            if (tick_ > limits_.ticks || (tick_ == limits_.ticks && !event.is_end())) {
                return finish(WalkEnd::length_cut);
            }
            TimelineEvent told;
            told.offset = at;
            told.block = block_;
            told.tick = tick_;
            told.event = event;
            // The default way on. A case that moves elsewhere either changes `next` and falls
            // through to the shared tell, or sets `at` itself and continues, which skips that
            // tell.
            std::size_t next = at + event.size;
            // `end` is written as a priority of 0, so it must be caught before the switch would
            // count it as a setting.
            if (event.is_end()) {
                told.kind = TimelineEvent::Kind::end;
                tell(told);
                return finish(WalkEnd::end);
            }
            const TrackOpcodeInfo& info = track_opcodes[static_cast<std::size_t>(event.opcode)];
            switch (info.flow) {
                case TrackFlow::setting:
                    ++walk_.settings[static_cast<std::size_t>(event.opcode)];
                    told.kind = TimelineEvent::Kind::unsounded;
                    break;
                case TrackFlow::event:
                    // Only this form carries an instrument byte. The other form sounds with the
                    // last one read, which is kept across loops and calls, just as the bytes are
                    // played.
                    if (info.operands == TrackOperands::instrument_event) {
                        instrument_ = event.value;
                    }
                    told.instrument = instrument_;
                    told.pitch = event.word;
                    told.ticks = event.duration;
                    if (is_note_pitch(event.word)) {
                        told.kind = TimelineEvent::Kind::note;
                        ++walk_.notes;
                    } else {
                        told.kind = TimelineEvent::Kind::noise;
                        ++walk_.noises;
                    }
                    // The tick moves on after `told` took its copy, so the visitor gets the tick
                    // the event starts at.
                    tick_ += event.duration;
                    break;
                case TrackFlow::rest:
                    told.kind = TimelineEvent::Kind::rest;
                    told.ticks = event.duration;
                    ++walk_.rests;
                    tick_ += event.duration;
                    break;
                case TrackFlow::wait:
                    told.kind = TimelineEvent::Kind::wait;
                    told.ticks = event.word;
                    tick_ += event.word;
                    break;
                case TrackFlow::loop: {
                    // This check and the one for calls keep push within frames_, which has room
                    // for exactly both limits together.
                    if (loops_ == kMaxOpenLoops) {
                        return fail(WalkFault::loops_too_deep, at);
                    }
                    Frame& loop = push();
                    ++loops_;
                    loop.resume = next;
                    loop.pass = 1;
                    loop.passes = event.value == 0 ? 256 : event.value;
                    told.kind = TimelineEvent::Kind::loop_pass;
                    told.pass = 1;
                    told.passes = loop.passes;
                    ++walk_.loop_passes;
                    break;
                }
                case TrackFlow::endloop: {
                    // A call on top of the stack means the open loops belong to a caller, and a
                    // called block can't close those.
                    if (depth_ == 0 || frames_[depth_ - 1].is_call) {
                        return fail(WalkFault::stray_endloop, at);
                    }
                    Frame& loop = frames_[depth_ - 1];
                    // The body has already played once when its first endloop is met. With a count
                    // of 2, the first endloop starts pass 2 and jumps back, and the second finds
                    // pass equal to passes and drops the frame.
                    if (loop.pass < loop.passes) {
                        ++loop.pass;
                        next = loop.resume;
                        told.kind = TimelineEvent::Kind::loop_pass;
                        told.pass = loop.pass;
                        told.passes = loop.passes;
                        ++walk_.loop_passes;
                        break;
                    }
                    --depth_;
                    --loops_;
                    // The endloop that closes a loop is not told to the visitor: no pass begins
                    // and no tick passes.
                    at = next;
                    continue;
                }
                case TrackFlow::break_: {
                    // Before the last pass, or with no loop open in this block, a break does
                    // nothing and the walk goes on with the next event.
                    if (depth_ == 0 || frames_[depth_ - 1].is_call ||
                        frames_[depth_ - 1].pass < frames_[depth_ - 1].passes) {
                        at = next;
                        continue;
                    }
                    // The last pass: on after the loop's endloop.
                    const std::optional<std::size_t> after = after_endloop(next);
                    if (!after) {
                        // after_endloop has already set walk_.end. A fault is complete as it
                        // stands, while running off the image still needs finish to fill in the
                        // ticks and events.
                        return walk_.end == WalkEnd::fault ? walk_ : finish(WalkEnd::past_image);
                    }
                    --depth_;
                    --loops_;
                    at = *after;
                    continue;
                }
                case TrackFlow::call: {
                    // Addresses are 16-bit, so the difference wraps: with base 0x2000, the word
                    // 0x2345 gives offset 0x345, and 0x1FFF gives 0xFFFF. A target equal to the
                    // image's size is let through and ends the walk as past_image on the next
                    // turn.
                    const std::size_t target = (event.word - image_.base) & 0xFFFFU;
                    if (target < image_.music_from || target > bytes.size()) {
                        return fail(WalkFault::call_outside, at);
                    }
                    if (calls_ == kMaxCallDepth) {
                        // The target is passed so that the fault names the block being called, not
                        // the caller.
                        return fail(WalkFault::calls_too_deep, at, target);
                    }
                    Frame& call = push();
                    ++calls_;
                    call.is_call = true;
                    call.resume = next;
                    call.block = block_;
                    told.kind = TimelineEvent::Kind::call;
                    told.target = target;
                    ++walk_.calls;
                    tell(told);
                    block_ = target;
                    at = target;
                    continue;
                }
                case TrackFlow::return_: {
                    // With no call open, a return closes a single block pass but is a fault in a
                    // whole track, which has nowhere to return to.
                    if (calls_ == 0) {
                        if (end) {
                            return finish(WalkEnd::block_end);
                        }
                        return fail(WalkFault::stray_return, at);
                    }
                    // Loops left open in the called block end with it.
                    while (!frames_[depth_ - 1].is_call) {
                        --depth_;
                        --loops_;
                    }
                    // The frame is read after it is popped, which holds because its slot is not
                    // reused until the next push.
                    const Frame& call = frames_[--depth_];
                    --calls_;
                    told.kind = TimelineEvent::Kind::return_;
                    tell(told);
                    block_ = call.block;
                    at = call.resume;
                    continue;
                }
            }
            tell(told);
            at = next;
        }
    }

  private:
    // Clears the slot, which may hold an earlier frame. The caller raises loops_ or calls_ itself;
    // depth_ must stay the sum of the two.
    Frame& push() {
        Frame& frame = frames_[depth_++];
        frame = Frame{};
        return frame;
    }

    void tell(const TimelineEvent& event) {
        if (visitor_ != nullptr) {
            visitor_->on_event(event);
        }
    }

    // The offset after the endloop that closes the loop open at `from`, skipping the
    // loops nested in it; none when the walk ends first (walk_.end says how).
    std::optional<std::size_t> after_endloop(std::size_t from) {
        // The scan goes through the bytes in order: calls are stepped over, not followed, no ticks
        // are added and the visitor hears nothing. Its events do count against the same budget.
        uint32_t nested = 0;
        for (std::size_t at = from;;) {
            if (at >= image_.bytes.size()) {
                walk_.ran_from = block_;
                walk_.end = WalkEnd::past_image;
                return std::nullopt;
            }
            if (++events_ > limits_.events) {
                fail(WalkFault::event_budget, at);
                return std::nullopt;
            }
            const Expected<MusicEvent, EventFault> decoded = decode_music_event(image_.bytes, at);
            if (!decoded) {
                fail(decoded.error() == EventFault::unknown_opcode ? WalkFault::unknown_opcode
                                                                   : WalkFault::cut_off,
                     at);
                return std::nullopt;
            }
            at += decoded->size;
            const TrackFlow flow = track_opcodes[static_cast<std::size_t>(decoded->opcode)].flow;
            if (flow == TrackFlow::loop) {
                ++nested;
            } else if (flow == TrackFlow::endloop) {
                // For a break followed by loop, endloop, endloop, `nested` goes to 1, back to 0,
                // and the second endloop is the one that closes the loop being left.
                if (nested == 0) {
                    return at;
                }
                --nested;
            }
        }
    }

    Walk finish(WalkEnd end) {
        walk_.end = end;
        walk_.events = events_;
        // The last event may overshoot the limit: a note of 20 ticks from tick 90 brings tick_ to
        // 110, but with a limit of 100 the walk reports 100.
        walk_.ticks = end == WalkEnd::length_cut ? limits_.ticks : tick_;
        return walk_;
    }

    // The block defaults to the one being played; the results gathered up to the fault stay in the
    // Walk.
    Walk fail(WalkFault fault, std::size_t at, std::optional<std::size_t> block = std::nullopt) {
        walk_.fault = fault;
        walk_.fault_at = at;
        walk_.fault_block = block.value_or(block_);
        walk_.end = WalkEnd::fault;
        walk_.ticks = tick_;
        walk_.events = events_;
        return walk_;
    }

    // Held by reference, as are the limits, so both must outlive the walker.
    const MusicImage& image_;
    const WalkLimits& limits_;
    TimelineVisitor* visitor_;
    Walk walk_;
    std::array<Frame, kMaxCallDepth + kMaxOpenLoops> frames_{};
    std::size_t depth_ = 0;
    std::size_t calls_ = 0;
    std::size_t loops_ = 0;
    std::size_t block_ = 0;
    uint64_t tick_ = 0;
    uint64_t events_ = 0;
    uint8_t instrument_ = 0;
};

}  // namespace

// Without an `end` offset the walk does not stop at a block's last byte but runs on into the next
// block.
Walk walk_track(const MusicImage& image, std::size_t start, const WalkLimits& limits,
                TimelineVisitor* visitor) {
    return Walker(image, limits, visitor).run(start, std::nullopt);
}

// A pass tells no visitor; its result is the totals alone.
Walk block_pass(const MusicImage& image, std::size_t start, std::size_t end,
                const WalkLimits& limits) {
    return Walker(image, limits, nullptr).run(start, end);
}
