#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>

#include "bvxdis/disassembler.h"
#include "bvxdis/messages.h"
#include "files/output_file.h"
#include "files/output_name.h"
#include "report/exit_status.h"
#include "report/utf8.h"
#include "text/options.h"

namespace {

// The largest binary bvxc writes: a .sfx or .mus output.
constexpr std::size_t kMaxBinarySize = kMaxOutputSize;

// What reading a file gave: its bytes, or why there are none.
struct ReadFile {
    std::string bytes;
    const Message* failure = nullptr;
};

// Reads at most `limit` bytes of the file, and one more to tell that it is larger,
// whatever the file is (a device, a FIFO, a sparse file).
ReadFile read_bounded(const std::string& name, std::size_t limit) {
    ReadFile file;
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        file.failure = &dis_msg::cant_open;
        return file;
    }
    file.bytes.resize(limit + 1);
    in.read(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    if (in.bad()) {
        file.failure = &dis_msg::cant_open;
        return file;
    }
    file.bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (file.bytes.size() > limit) {
        file.failure = &dis_msg::too_large;
    }
    return file;
}

// True when `bytes` read as text, as a source given by mistake does: UTF-8 lines with no
// control character but tabs and carriage returns. An output of bvxc holds its tables'
// zero and small bytes, so this is asked of a file only once reading it as one failed.
bool reads_as_text(std::string_view bytes) {
    if (bytes.find('\n') == std::string_view::npos) {
        return false;
    }
    for (std::size_t at = 0; at < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[at]);
        if (c >= 0x80) {
            const std::size_t size = utf8_sequence(bytes, at);
            if (size == 0) {
                return false;
            }
            at += size;
            continue;
        }
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
            return false;
        }
        ++at;
    }
    return true;
}

int fail(Reporter& reporter, const Message& message,
         std::initializer_list<std::string_view> values) {
    reporter.report({}, message, values);
    return kExitFailure;
}

// A message about `file`, which is its place; `line` is the line of the file at fault,
// where there is one.
void report_about_file(Reporter& reporter, const Message& message, std::string_view file,
                       std::initializer_list<std::string_view> values = {}, std::size_t line = 0) {
    reporter.report({std::string(file), static_cast<int64_t>(line)}, message, values);
}

int fail_about_file(Reporter& reporter, const Message& message, std::string_view file,
                    std::initializer_list<std::string_view> values = {}) {
    report_about_file(reporter, message, file, values);
    return kExitFailure;
}

int fail_to_read(Reporter& reporter, const ReadFile& file, const std::string& name,
                 std::size_t limit) {
    return fail_about_file(reporter, *file.failure, name, {std::to_string(limit)});
}

// An equates or symbols file read with `parse` as a stream; none after reporting that it
// can't be read, is larger than bvxdis reads, or is no such file of bvxc.
template <typename T>
std::optional<T> read_text_file(Reporter& reporter, const std::string& name,
                                Decoded<T> (*parse)(TextLines&)) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        report_about_file(reporter, dis_msg::cant_open, name);
        return std::nullopt;
    }
    // A file the system can size is refused by its size before it is read: what it
    // holds past the bound would otherwise fail the reading first, for another reason.
    std::error_code error;
    if (std::filesystem::is_regular_file(name, error) &&
        std::filesystem::file_size(name, error) > TextLines::kMaxSize && !error) {
        report_about_file(reporter, dis_msg::text_too_large, name,
                          {std::to_string(TextLines::kMaxSize)});
        return std::nullopt;
    }
    TextLines lines(in);
    Decoded<T> parsed = parse(lines);
    switch (lines.stop()) {
        case TextLines::Stop::end_of_file:
            break;
        case TextLines::Stop::unreadable:
            report_about_file(reporter, dis_msg::cant_open, name);
            return std::nullopt;
        case TextLines::Stop::too_large:
            report_about_file(reporter, dis_msg::text_too_large, name,
                              {std::to_string(TextLines::kMaxSize)});
            return std::nullopt;
        case TextLines::Stop::line_too_long: {
            const std::size_t line = lines.number() + 1;
            report_about_file(reporter, dis_msg::bad_equates, name,
                              {message_text(dis_msg::line_too_long, {std::to_string(line)})}, line);
            return std::nullopt;
        }
    }
    if (!parsed) {
        report_about_file(reporter, dis_msg::bad_equates, name, {parsed.error().reason},
                          parsed.error().offset);
        return std::nullopt;
    }
    return std::move(*parsed);
}

// A name that ends with ".mus", in any case of letters, names a .mus file.
bool music_name(std::string_view name) {
    constexpr std::string_view kExtension = ".mus";
    if (name.size() < kExtension.size()) {
        return false;
    }
    const std::string_view end = name.substr(name.size() - kExtension.size());
    return std::equal(end.begin(), end.end(), kExtension.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

// The options before the files, a row each:
// X(enumerator, long name, letter, value, help, ends the run), which make the
// enumerators that name the rows and the table (text/options.h).
// clang-format off
#define BVXDIS_OPTIONS(X) \
    X(source, "source", '\0', "", dis_msg::option_source, false) \
    X(music, "music", '\0', "", dis_msg::option_music, false) \
    X(sfx, "sfx", '\0', "", dis_msg::option_sfx, false) \
    X(symbols, "symbols", 's', "FILE", dis_msg::option_symbols, false) \
    X(messages, "messages", '\0', "FORM", dis_msg::option_messages, false) \
    X(help, "help", 'h', "", dis_msg::option_help, true) \
    X(version, "version", '\0', "", dis_msg::option_version, true) \
    /* end of the list */
// clang-format on

enum Row : std::size_t { BVXDIS_OPTIONS(OPTION_ROW_ENUMERATOR) };
constexpr auto kOptions = std::to_array<OptionInfo>({BVXDIS_OPTIONS(OPTION_ROW_INFO)});

struct DisOptions {
    bool as_source = false;
    std::optional<bool> music;  // the kind forced by --music or --sfx
    bool kinds_together = false;
    bool help = false;
    bool version = false;
    std::optional<std::string> symbols;
    std::vector<std::string> files;
};

// The options and the files; none after reporting an unknown option or a missing value.
std::optional<DisOptions> read_command_line(const std::vector<std::string>& args,
                                            Reporter& reporter) {
    Expected<OptionsRead, OptionProblem> read = read_options(args, kOptions);
    // The message form given before a problem already applies to it.
    const std::vector<GivenOption>& given = read ? read->given : read.error().given_before;
    if (const std::optional<std::string> unknown = apply_message_forms(given, messages, reporter)) {
        reporter.report({}, dis_msg::unknown_option, {*unknown});
        reporter.report({}, dis_msg::usage);
        return std::nullopt;
    }
    if (!read) {
        reporter.report(
            {}, read.error().needs_value ? dis_msg::option_needs_value : dis_msg::unknown_option,
            {read.error().argument});
        reporter.report({}, dis_msg::usage);
        return std::nullopt;
    }
    DisOptions options;
    for (GivenOption& option : read->given) {
        switch (option.row) {
            case source:
                options.as_source = true;
                break;
            case music:
            case sfx:
                options.kinds_together = options.kinds_together ||
                                         (options.music && *options.music != (option.row == music));
                options.music = option.row == music;
                break;
            case symbols:
                options.symbols = std::move(option.value);
                break;
            case messages:
                break;
            case help:
                options.help = true;
                break;
            case version:
                options.version = true;
                break;
        }
    }
    options.files = std::move(read->arguments);
    return options;
}

// The run itself; running out of memory may end it anywhere.
int disassemble(const std::vector<std::string>& args, Reporter& reporter) {
    const std::optional<DisOptions> options = read_command_line(args, reporter);
    if (!options) {
        return kExitFailure;
    }
    if (options->help) {
        return reporter.answer(dis_msg::help, options_help(kOptions), dis_msg::cant_write_output);
    }
    if (options->version) {
        return reporter.answer(dis_msg::version, BVXC_VERSION, dis_msg::cant_write_output);
    }
    if (options->kinds_together) {
        reporter.report({}, dis_msg::kinds_together);
        reporter.report({}, dis_msg::usage);
        return kExitFailure;
    }
    const bool as_source = options->as_source;
    const bool music =
        options->music.value_or(!options->files.empty() && music_name(options->files[0]));
    if (options->files.empty() || options->files.size() > 2 ||
        (music && (options->files.size() > 1 || as_source)) || (!music && options->symbols)) {
        reporter.report({}, dis_msg::usage);
        return kExitFailure;
    }
    const std::vector<std::string>& files = options->files;
    const std::string& binary_name = files[0];
    const ReadFile binary = read_bounded(binary_name, kMaxBinarySize);
    if (binary.failure != nullptr) {
        return fail_to_read(reporter, binary, binary_name, kMaxBinarySize);
    }
    const std::vector<uint8_t> bytes(binary.bytes.begin(), binary.bytes.end());
    Decoded<std::string> listing = std::string();
    if (music) {
        std::optional<MusicSymbols> symbols;
        if (options->symbols) {
            symbols = read_text_file(reporter, *options->symbols, parse_symbols);
            if (!symbols) {
                return kExitFailure;
            }
            if (const std::optional<DisassemblyError> mismatch =
                    symbols_mismatch(bytes, *symbols)) {
                report_about_file(reporter, dis_msg::other_image, *options->symbols,
                                  {binary_name, mismatch->reason}, mismatch->offset);
                return kExitFailure;
            }
        }
        listing = disassemble_music(bytes, symbols ? &*symbols : nullptr);
    } else {
        const std::string equates_name =
            files.size() == 2 ? files[1] : replace_extension(binary_name, "equ");
        // A source given by mistake has no equates file beside it: say what it is instead.
        if (files.size() == 1 && !std::ifstream(equates_name) && reads_as_text(binary.bytes)) {
            return fail_about_file(reporter, dis_msg::text_input, binary_name);
        }
        const std::optional<Equates> equates =
            read_text_file(reporter, equates_name, parse_equates);
        if (!equates) {
            return kExitFailure;
        }
        listing = disassemble_sfx(bytes, *equates, as_source);
    }
    if (!listing && reads_as_text(binary.bytes)) {
        return fail_about_file(reporter, dis_msg::text_input, binary_name);
    }
    if (!listing) {
        return fail_about_file(reporter, dis_msg::bad_binary, binary_name,
                               {listing.error().reason, std::to_string(listing.error().offset)});
    }
    reporter.report({}, dis_msg::listing, {*listing});
    // A listing cut off by a full disk must not pass for a whole one.
    if (!reporter.flush()) {
        return fail(reporter, dis_msg::cant_write_listing, {});
    }
    return kExitSuccess;
}

}  // namespace

int run_bvxdis(const std::vector<std::string>& args, Reporter& reporter) {
    try {
        return disassemble(args, reporter);
    } catch (const std::bad_alloc&) {
        return fail(reporter, dis_msg::out_of_memory, {});
    }
}
