// read_track: delta times, running status, channel, meta and SysEx events of one
// track chunk, and the pairing of note-ons with their note-offs.
#include "midi/chunk_reader.h"

#include <array>
#include <limits>

#include "midi/big_endian.h"

namespace midi {
namespace {

// Stands for an end not yet known, in Note::end. A successful read leaves none behind in its own
// notes, as end_sounding_notes replaces them.
constexpr uint64_t kSounding = std::numeric_limits<uint64_t>::max();

constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kSysExEscape = 0xF7;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kProgramChange = 0xC0;
constexpr uint8_t kChannelPressure = 0xD0;
constexpr uint8_t kPitchBend = 0xE0;
constexpr uint8_t kTrackName = 0x03;
constexpr uint8_t kEndOfTrack = 0x2F;
constexpr uint8_t kSetTempo = 0x51;
constexpr uint8_t kTimeSignature = 0x58;
constexpr uint8_t kKeySignature = 0x59;
constexpr int kMostSharpsOrFlats = 7;
// Seven bits from each of 4 bytes make 28, so a quantity is at most 0x0FFFFFFF.
constexpr int kMaxQuantityBytes = 4;
// 1 << 7 is 128, the largest power of two that the 8-bit denominator holds.
constexpr int kMaxDenominatorPower = 7;

// Reads one track chunk. `at` walks the chunk; every read checks it against the end.
class ChunkReader {
  public:
    ChunkReader(std::span<const uint8_t> file, const TrackChunk& chunk, Song& song,
                SoundingNotes& sounding)
        : file_(file),
          chunk_(chunk),
          at_(chunk.begin),
          song_(song),
          first_note_(song.notes.size()),
          sounding_(sounding) {}

    // Reads events until an end-of-track event or the first problem; bytes of the chunk after the
    // end-of-track event stay unread. Call it once, since it moves the track out. On failure,
    // whatever earlier events added to the song stays there.
    Expected<Track, Problem> read() {
        for (;;) {
            event_ = at_;
            // The check comes first, so read_event can count on at least one byte.
            const bool read =
                at_ == chunk_.end ? failed(Fault::missing_end_of_track, at_) : read_event();
            if (!read) {
                return Unexpected{*problem_};
            }
            if (ended_) {
                end_sounding_notes();
                return std::move(track_);
            }
        }
    }

  private:
    // Gives false every time, so that a caller can record the problem and return in one statement.
    // Each false that reaches read must have come through here, because read then dereferences
    // problem_.
    bool failed(Fault fault, std::size_t offset, uint64_t value = 0) {
        problem_ = Problem{fault, chunk_.index, offset, value};
        return false;
    }

    // Cannot wrap as long as at_ never passes the end of the chunk, which every step forward must
    // keep true.
    std::size_t left() const { return chunk_.end - at_; }

    // A variable-length quantity of at most 4 bytes.
    [[nodiscard]] bool read_quantity(uint64_t& value) {
        const std::size_t start = at_;
        value = 0;
        for (int count = 0; count < kMaxQuantityBytes; ++count) {
            if (at_ == chunk_.end) {
                return failed(Fault::truncated_event, event_);
            }
            const uint8_t byte = file_[at_++];
            // The high bit says that another byte follows, the low seven bits carry the value:
            // 0x81 0x48 gives 1 * 128 + 72 = 200.
            value = value << 7 | (byte & 0x7Fu);
            if (byte < 0x80) {
                return true;
            }
        }
        // The fourth byte still announced another. Lengths of meta and SysEx events are read here
        // too, so they report the same fault, at the start of the quantity and not of the event.
        return failed(Fault::bad_delta, start);
    }

    [[nodiscard]] bool read_event() {
        uint64_t delta = 0;
        if (!read_quantity(delta)) {
            return false;
        }
        // Deltas add up to an absolute tick, and every kind of event moves it, also those that are
        // skipped.
        tick_ += delta;
        if (at_ == chunk_.end) {
            return failed(Fault::truncated_event, event_);
        }
        const uint8_t first = file_[at_];
        if (first < 0x80) {
            // Zero can mean "none yet" because a real status is at least 0x80. The byte at at_ is
            // not consumed here: it is the first data byte of the event.
            if (running_status_ == 0) {
                return failed(Fault::running_status_without_status, at_, first);
            }
            return read_channel_event(running_status_);
        }
        ++at_;
        if (first == kMetaEvent) {
            return read_meta_event();
        }
        if (first == kSysEx || first == kSysExEscape) {
            return skip_sized_data();
        }
        // Left over here are 0xF1 to 0xF6 and 0xF8 to 0xFE. at_ has already moved on, hence the
        // offset one back.
        if (first >= 0xF0) {
            return failed(Fault::bad_status, at_ - 1, first);
        }
        // Only channel statuses, 0x80 to 0xEF, get this far. Meta and SysEx events leave the
        // running status as it was, so a data byte after one of them still resumes the last
        // channel status.
        running_status_ = first;
        return read_channel_event(first);
    }

    // The length and the bytes it announces; `data` is where they begin.
    [[nodiscard]] bool read_sized_data(std::size_t& data, uint64_t& length) {
        if (!read_quantity(length)) {
            return false;
        }
        // Checked before at_ moves, so the announced bytes lie within the chunk and the meta
        // readers need to check only the length itself.
        if (length > left()) {
            return failed(Fault::truncated_event, event_);
        }
        data = at_;
        at_ += static_cast<std::size_t>(length);
        return true;
    }

    [[nodiscard]] bool skip_sized_data() {
        std::size_t data = 0;
        uint64_t length = 0;
        return read_sized_data(data, length);
    }

    [[nodiscard]] bool read_meta_event() {
        if (at_ == chunk_.end) {
            return failed(Fault::truncated_event, event_);
        }
        const uint8_t type = file_[at_++];
        std::size_t data = 0;
        uint64_t length = 0;
        if (!read_sized_data(data, length)) {
            return false;
        }
        // at_ is already past the data, so a case may ignore its content, and an unknown type is
        // skipped whole, without disturbing where the next event begins.
        switch (type) {
            case kEndOfTrack:
                // The delta before this event is already in tick_, so silence after the last note
                // counts towards the track's length.
                track_.end = tick_;
                ended_ = true;
                return true;
            case kTrackName:
                // The first name in the track is kept; later ones are passed over.
                if (!named_) {
                    named_ = true;
                    track_.name.assign(reinterpret_cast<const char*>(&file_[data]),
                                       static_cast<std::size_t>(length));
                }
                return true;
            case kSetTempo:
                return read_tempo(data, length);
            case kTimeSignature:
                return read_time_signature(data, length);
            case kKeySignature:
                read_key_signature(data, length);
                return true;
            default:
                return true;
        }
    }

    [[nodiscard]] bool read_tempo(std::size_t data, uint64_t length) {
        if (length != 3) {
            return failed(Fault::bad_meta_length, event_, length);
        }
        // Microseconds per quarter note, in three bytes: 07 A1 20 is 500000, or 120 quarter notes
        // a minute.
        const uint32_t microseconds = big_endian(file_, data, 3);
        if (microseconds == 0) {
            return failed(Fault::bad_tempo, event_);
        }
        song_.tempos.push_back(Tempo{tick_, microseconds});
        return true;
    }

    [[nodiscard]] bool read_time_signature(std::size_t data, uint64_t length) {
        if (length != 4) {
            return failed(Fault::bad_meta_length, event_, length);
        }
        const uint8_t numerator = file_[data];
        // The denominator is stored as a power of two: bytes 6 and 3 mean 6/8. The two bytes after
        // it are not used.
        const uint8_t power = file_[data + 1];
        if (numerator == 0) {
            return failed(Fault::bad_time_signature, event_, numerator);
        }
        if (power > kMaxDenominatorPower) {
            return failed(Fault::bad_time_signature, event_, power);
        }
        song_.signatures.push_back(
            TimeSignature{tick_, numerator, static_cast<uint8_t>(1u << power)});
        return true;
    }

    // A key signature of another length than 2, or beyond 7 sharps or flats, is
    // passed over, not refused: only the spelling of the notes follows it.
    void read_key_signature(std::size_t data, uint64_t length) {
        if (length != 2) {
            return;
        }
        // The count is signed, with flats below zero: 0xFD is -3, three flats. The second byte,
        // major or minor, is not used.
        const auto sharps = static_cast<int8_t>(file_[data]);
        if (sharps >= -kMostSharpsOrFlats && sharps <= kMostSharpsOrFlats) {
            song_.keys.push_back(KeySignature{tick_, sharps});
        }
    }

    // A channel event of `status`; its data bytes begin at `at_`.
    [[nodiscard]] bool read_channel_event(uint8_t status) {
        const uint8_t kind = status & 0xF0;
        // Program change and channel pressure carry one data byte, the other channel events two.
        const std::size_t count = kind == kProgramChange || kind == kChannelPressure ? 1 : 2;
        if (left() < count) {
            return failed(Fault::truncated_event, event_);
        }
        std::array<uint8_t, 2> data{};
        for (std::size_t i = 0; i < count; ++i) {
            // at_ stays put until all data bytes have passed, so at_ + i is the offset of the bad
            // one.
            data[i] = file_[at_ + i];
            if (data[i] >= 0x80) {
                return failed(Fault::bad_data_byte, at_ + i, data[i]);
            }
        }
        at_ += count;
        const uint8_t channel = status & 0x0F;
        // A note-on of velocity 0 is a note-off by the MIDI convention, so it falls through to the
        // next branch.
        if (kind == kNoteOn && data[1] > 0) {
            start_note(channel, data[0], data[1]);
        } else if (kind == kNoteOn || kind == kNoteOff) {
            end_note(channel, data[0]);
        } else if (kind == kProgramChange) {
            song_.programs.push_back(ProgramChange{chunk_.index, channel, data[0], tick_});
        } else if (kind == kPitchBend) {
            // Pitch bends are only counted; kinds without a branch here, such as control changes,
            // are read past and leave no trace.
            ++song_.pitch_bends;
        }
        return true;
    }

    static std::size_t slot(uint8_t channel, uint8_t key) {
        // Gives 0 to 2047 for channels 0 to 15 and keys 0 to 127; channel 1, key 60 is 188.
        return static_cast<std::size_t>(channel) * 128 + key;
    }

    // A note begins, the newest of its key; one struck while the key sounds waits
    // behind the older notes for a note-off of its own.
    void start_note(uint8_t channel, uint8_t key, uint8_t velocity) {
        // Each key has a queue linked by note index. If notes 5 and 7 strike the same key, oldest
        // is 5, next[5] is 7 and newest is 7; the first note-off ends 5 and makes 7 the oldest.
        const std::size_t index = song_.notes.size();
        const std::size_t at = slot(channel, key);
        // newest means something only while oldest is sounding; otherwise it may be left from an
        // ended note and is overwritten below.
        if (sounding(sounding_.oldest[at])) {
            sounding_.next[sounding_.newest[at]] = index;
        } else {
            sounding_.oldest[at] = index;
        }
        sounding_.newest[at] = index;
        song_.notes.push_back(Note{chunk_.index, channel, key, velocity, tick_, kSounding});
        // next is indexed like song_.notes, so the two must grow together.
        sounding_.next.push_back(kNoNote);
    }

    // A note-off ends the oldest sounding note of its key.
    void end_note(uint8_t channel, uint8_t key) {
        const std::size_t at = slot(channel, key);
        const std::size_t note = sounding_.oldest[at];
        // A note-off for a key with nothing sounding is ignored.
        if (sounding(note)) {
            song_.notes[note].end = tick_;
            // After the last waiting note this is kNoNote, which empties the queue.
            sounding_.oldest[at] = sounding_.next[note];
        }
    }

    // True for a note of this track still sounding.
    bool sounding(std::size_t note) const { return note != kNoNote && note >= first_note_; }

    void end_sounding_notes() {
        // Needs track_.end, so it runs only after the end-of-track event has set it. Notes of
        // earlier tracks lie before first_note_ and are not touched.
        for (std::size_t i = first_note_; i < song_.notes.size(); ++i) {
            if (song_.notes[i].end == kSounding) {
                song_.notes[i].end = track_.end;
            }
        }
    }

    std::span<const uint8_t> file_;
    const TrackChunk& chunk_;
    std::size_t at_;
    std::size_t event_ = 0;  // where the event being read begins
    Song& song_;
    std::size_t first_note_;  // the track's first note in song_.notes
    // Handed in from outside and not cleared here: indices below first_note_ that it still holds
    // count as not sounding.
    SoundingNotes& sounding_;
    Track track_{"", 0};
    bool named_ = false;
    bool ended_ = false;
    uint64_t tick_ = 0;
    uint8_t running_status_ = 0;
    std::optional<Problem> problem_;
};

}  // namespace

Expected<Track, Problem> read_track(std::span<const uint8_t> file, const TrackChunk& chunk,
                                    Song& song, SoundingNotes& sounding) {
    // A new reader for each track starts the tick at 0 with no running status.
    return ChunkReader(file, chunk, song, sounding).read();
}

}  // namespace midi
