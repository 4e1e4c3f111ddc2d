/*
 * Runs the compiler's build inside the server's process, with its messages and output files held
 * in memory, and turns what comes out into data. check_song sets up the streams, the reporter and
 * the run, moves the tables out of the run, and after the reporter is gone has parse_records read
 * the JSON lines of the error stream. For a song that built, listed_lines then leads the listing's
 * text back to source lines. The streams and the memory files have to outlive the run and the
 * reporter that use them.
 */
#include "bvxlsp/song_check.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <nlohmann/json.hpp>

#include "bvxlsp/memory_files.h"
#include "bvxlsp/positions.h"
#include "report/messages.h"

namespace {

// A stream into memory, and the text written to it once it is closed.
class MemoryStream {
  public:
    MemoryStream() : stream_(open_memstream(&text_, &size_)) {
        if (stream_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    ~MemoryStream() {
        // The stream is closed before the buffer is freed: fclose can still write to the buffer or
        // move it, and sets the final text_.
        close();
        std::free(text_);
    }
    // A copy would close the same stream and free the same buffer a second time.
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    std::FILE* stream() const { return stream_; }
    // The text and size are settled by fclose, so the view is taken after it. A second call gives
    // the same view, which points into text_ and dies with this object.
    std::string_view close() {
        if (stream_ != nullptr) {
            std::fclose(stream_);
            stream_ = nullptr;
        }
        return text_ == nullptr ? std::string_view() : std::string_view(text_, size_);
    }

  private:
    char* text_ = nullptr;
    std::size_t size_ = 0;
    // Declared last, so that text_ and size_ are set to their defaults before open_memstream is
    // handed their addresses.
    std::FILE* stream_;
};

std::string string_or_empty(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : std::string();
}

int64_t number_or_zero(const nlohmann::json& value) {
    return value.is_number_integer() ? value.get<int64_t>() : 0;
}

std::vector<Record> parse_records(std::string_view text) {
    std::vector<Record> records;
    while (!text.empty()) {
        const std::string_view line = take_line(text);
        // With exceptions off, a line that is not JSON gives a discarded value, which is no
        // object, and is skipped below like any other stray line.
        const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
        if (!object.is_object()) {
            continue;
        }
        // A missing key gives null, which the two helpers turn into an empty string or 0, the
        // values a Record uses for none.
        records.push_back({string_or_empty(object.value("file", nlohmann::json())),
                           number_or_zero(object.value("line", nlohmann::json())),
                           number_or_zero(object.value("column", nlohmann::json())),
                           string_or_empty(object.value("severity", nlohmann::json())),
                           string_or_empty(object.value("name", nlohmann::json())),
                           string_or_empty(object.value("text", nlohmann::json())),
                           string_or_empty(object.value("hint", nlohmann::json()))});
    }
    return records;
}

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The columns of a listing line: the address, 16 bytes, two blanks, then what the bytes
// come from.
constexpr std::size_t kBytesColumn = 7;
// Sixteen pairs of digits with 15 blanks between them make 47 characters, so the tail starts at
// column 7 + 47 + 2 = 56.
constexpr std::size_t kBytesWidth = 16 * 3 - 1;
constexpr std::size_t kTailColumn = kBytesColumn + kBytesWidth + 2;

// The options the server builds with: the JSON records, every warning unless the run
// names some, and a listing for the addresses and bytes.
Invocation checking_invocation(const Song& song, const std::string& listing) {
    Invocation invocation = song.invocation;
    // A listing the run names itself is kept, so the listing's name has to be read back from the
    // invocation, not from `listing`.
    if (!invocation.options.listing) {
        invocation.options.listing = listing;
    }
    return invocation;
}

}  // namespace

std::map<std::pair<std::string, int64_t>, ListedLine, std::less<>> listed_lines(
    std::string_view listing, const std::vector<std::string>& sources) {
    std::map<std::pair<std::string, int64_t>, ListedLine, std::less<>> listed;
    // The entry that lines without a tail add their bytes to. It points into the map, whose
    // entries stay in place when others are added.
    ListedLine* last = nullptr;
    while (!listing.empty()) {
        const std::string_view line = take_line(listing);
        if (line.empty() || line.front() == ';' || line.size() < kBytesColumn) {
            last = nullptr;
            continue;
        }
        const std::string bytes = trimmed(line.substr(kBytesColumn, kBytesWidth));
        const std::string_view tail = line.size() > kTailColumn ? line.substr(kTailColumn) : "";
        if (tail.empty()) {
            if (last != nullptr && !bytes.empty()) {
                last->bytes += ' ' + bytes;  // the bytes beyond the first 16
            }
            continue;
        }
        // A line from a source that is not in `sources` leaves this null, so its further bytes are
        // not added to the entry before it.
        last = nullptr;
        for (const std::string& source : sources) {
            // The colon has to follow directly: the tail "a.txt2:5" starts with "a.txt" but is not
            // a line of it.
            if (!tail.starts_with(source) || tail.size() <= source.size() ||
                tail[source.size()] != ':') {
                continue;
            }
            const std::string_view number = tail.substr(source.size() + 1);
            // atoll stops at the first character that is no digit, so "12: x" gives 12, and a tail
            // without a number gives 0 and is dropped.
            const int64_t line_number = std::atoll(std::string(number.substr(0, 20)).c_str());
            if (line_number > 0) {
                ListedLine& entry = listed[{source, line_number}];
                // A source line listed again replaces its earlier address and bytes.
                entry = {trimmed(line.substr(0, kBytesColumn)), bytes};
                last = &entry;
            }
            break;
        }
    }
    return listed;
}

CheckedSong check_song(const Song& song, const SourceTexts& texts) {
    CheckedSong checked;
    checked.song = song;
    const std::string listing_name =
        (song.invocation.sfx_mode() ? song.invocation.instrument_source : song.invocation.image) +
        ".bvxlsp-listing";
    const Invocation invocation = checking_invocation(song, listing_name);
    MemoryStream out;
    MemoryStream err;
    MemoryFiles files;
    {
        // The reporter lives in a scope of its own, because err.close() below closes the stream it
        // writes to.
        Reporter reporter(out.stream(), err.stream(), "bvxc", &msg::stopped_after_errors);
        reporter.set_form(MessageForm::json);
        reporter.set_warnings(invocation.options.warnings, invocation.options.warnings_are_errors);
        reporter.set_max_errors(invocation.options.max_errors);
        std::optional<OutputSet> outputs = prepare_outputs(invocation, reporter, files);
        if (outputs) {
            Run run(reporter, invocation, std::move(*outputs));
            run.texts = &texts;
            try {
                switch (song.check) {
                    case SongCheck::build:
                        checked.built = compile_and_build(run);
                        break;
                    case SongCheck::instruments_only: {
                        std::optional<SourceFile> source =
                            open_source(run, invocation.instrument_source);
                        if (source && compile_instrument_source(false, *source, run.instruments,
                                                                reporter, run.line_record())) {
                            (void)lay_out_instruments(run.instruments, invocation.instrument_source,
                                                      false, invocation.block_base(), reporter);
                        }
                        break;
                    }
                    case SongCheck::tracks_only:
                        run.instruments.mark_names_unknown();
                        (void)build_music(run, false);
                        break;
                }
            } catch (const std::bad_alloc&) {
                // Running out of memory becomes a record like other errors; `built` stays false,
                // and the tables filled so far are still handed over.
                reporter.report({}, msg::out_of_memory);
            }
            reporter.flush();
            checked.instruments = std::move(run.instruments);
            checked.lists = std::move(run.lists);
            checked.record = std::move(run.record);
        }
        // The one flush that is reached when prepare_outputs gives nothing.
        reporter.flush();
    }
    checked.records = parse_records(err.close());
    // Just the full build sets `built`, so a check of instruments or tracks alone leaves `listed`
    // and `image` empty.
    if (checked.built) {
        const std::string leaf = std::filesystem::path(*invocation.options.listing).filename();
        if (const std::string* listing = files.find(leaf)) {
            checked.listed = listed_lines(*listing, song.sources());
        }
        if (!invocation.sfx_mode()) {
            const std::string image = std::filesystem::path(invocation.image).filename();
            if (const std::string* bytes = files.find(image)) {
                checked.image = *bytes;
            }
        }
    }
    return checked;
}
