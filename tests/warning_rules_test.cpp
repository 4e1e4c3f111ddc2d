// Where the warnings about numbers and empty sources apply, line by line: what each
// reports and what it leaves alone, run end to end with that warning alone on.
#include <gtest/gtest.h>

#include "tests/support.h"

namespace {

const std::string kLead = "lead\n{\n}\n";

// A song of one main block holding `statements` after `using lead`, its instruments
// `instruments`, built with `warning` on: what the run prints on standard error.
std::string song_err(const std::string& warning, const std::string& instruments,
                     const std::string& statements) {
    ScratchDir dir;
    write_file(dir.path() / "inst.txt", instruments);
    write_file(dir.path() / "trk.txt", "song 1\n{\nusing lead\n" + statements + "\nend\n}\n");
    return run_bvxc_binary(dir.path(), {warning, "0", "out.mus", "inst.txt", "trk.txt"}).err;
}

std::string fraction_warning(const std::string& token, char digit, const std::string& nearest,
                             const std::string& place) {
    const std::string tenths = std::string(1, digit) + "/10";
    return "Warning- Fraction of '" + token + "' is " + digit + "/256, not " + tenths +
           ": fractions count 256ths; '" + nearest + "' is nearest to " + tenths +
           " in : " + place + " [-Wfraction]\n";
}

// Only a decimal fraction of one digit, 1 to 9, where the output keeps the fraction byte.
TEST(FractionWarning, OneDecimalDigitWhereThe256thsAreKept) {
    const struct {
        std::string statement;  // a statement of the song's main block
        std::string err;
    } cases[] = {
        {"pitch 0.5", fraction_warning("0.5", '5', "0.128", "trk.txt,4")},
        {"pitch 0.1", fraction_warning("0.1", '1', "0.26", "trk.txt,4")},
        {"pitch 0.9", fraction_warning("0.9", '9', "0.230", "trk.txt,4")},
        {"pitch -0.5", fraction_warning("-0.5", '5', "-0.128", "trk.txt,4")},
        {"pitch +3.2", fraction_warning("+3.2", '2', "+3.51", "trk.txt,4")},
        // What follows the digit is the trailing warning's; the fraction is still 7/256.
        {"pitch 12.7x", fraction_warning("12.7x", '7', "12.179", "trk.txt,4")},
        {"pitch 1.64", ""},
        {"pitch -0.64", ""},
        {"pitch 0.05", ""},
        {"pitch 0.0", ""},
        {"pitch 5.", ""},
        {"pitch $0.5", ""},
        {"pitch %0.1", ""},
        {"pitch 0.5.3", fraction_warning("0.5.3", '5', "0.128", "trk.txt,4")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(song_err("-Wfraction", kLead, c.statement), c.err) << c.statement;
    }
}

TEST(FractionWarning, InstrumentCommandsThatKeepB256ths) {
    const struct {
        std::string line;  // a line of the instrument's header
        std::string err;
    } cases[] = {
        {"volume 15, 0.5", fraction_warning("0.5", '5', "0.128", "inst.txt,2")},
        {"frequency 100, 0.5", fraction_warning("0.5", '5', "0.128", "inst.txt,2")},
        {"frequency 100, 1.64", ""},
        {"waveform 1, 2", ""},
        // Where the command takes no fraction, a fraction fails instead.
        {"waveform 1, 0.5", "Error- Operand out of range.\n"},
        {"volume 0.5", "Error- Operand out of range.\n"},
        {"tuning 0.5", ""},  // a real number: 0.5 is a half
    };
    for (const auto& c : cases) {
        const std::string err = song_err("-Wfraction", "lead\n" + c.line + "\n{\n}\n", "c.4 4");
        EXPECT_EQ(err.substr(0, err.find('\n') + 1), c.err) << c.line;
    }
}

std::string digits_warning(const std::string& token, const std::string& place) {
    return "Warning- Number '" + token + "' has no digit after its '" + token.substr(0, 1) +
           "': it reads 0 in : " + place + " [-Wdigits]\n";
}

// Every operand, of both kinds of commands and of notes, reads '$' and '%' alone as 0.
TEST(DigitsWarning, ASignOfTheFormWithoutADigit) {
    const struct {
        std::string statement;
        std::string err;
    } cases[] = {
        {"wait $", digits_warning("$", "trk.txt,4")},
        {"c.4 %", digits_warning("%", "trk.txt,4")},
        {"pan %.", digits_warning("%.", "trk.txt,4")},
        {"pan %.1", digits_warning("%.1", "trk.txt,4")},
        {"sfx 4, $", digits_warning("$", "trk.txt,4")},
        {"wait $0", ""},
        {"wait %0", ""},
        {"wait 0", ""},
        {"wait $0x", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(song_err("-Wdigits", kLead, c.statement), c.err) << c.statement;
    }
    EXPECT_EQ(song_err("-Wdigits", "lead\nvolume $, 0\n{\nrest %\n}\n", "c.4 4"),
              digits_warning("$", "inst.txt,2") + digits_warning("%", "inst.txt,4"));
    // A sign before the '$' makes no number at all.
    EXPECT_NE(song_err("-Wdigits", kLead, "wait -$").find("Invalid command syntax"),
              std::string::npos);
}

// The track sources given, as t1.txt, t2.txt and so on, built with -Wempty.
std::string tracks_err(const std::vector<std::string>& tracks) {
    ScratchDir dir;
    write_file(dir.path() / "inst.txt", kLead);
    std::vector<std::string> args = {"-Wempty", "0", "out.mus", "inst.txt"};
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::string name = "t" + std::to_string(i + 1) + ".txt";
        write_file(dir.path() / name, tracks[i]);
        args.push_back(name);
    }
    return run_bvxc_binary(dir.path(), args).err;
}

TEST(EmptyWarning, TrackSourcesWithoutABlockAndBlocksWithoutAStatement) {
    const std::string song = "song 1\n{\nusing lead\nc.4 4\nend\n}\n";
    const struct {
        std::vector<std::string> tracks;
        std::string err;
    } cases[] = {
        {{song}, ""},
        {{""}, "Warning- Track source has no block in : t1.txt,1 [-Wempty]\n"},
        {{song, "; bass\n\n"}, "Warning- Track source has no block in : t2.txt,3 [-Wempty]\n"},
        {{"song 1\n{\n}\n"}, "Warning- Block 'song' has no statement in : t1.txt,1 [-Wempty]\n"},
        {{song + "; a pause\nrest_bar\n{\n; later\n\n}\n"},
         "Warning- Block 'rest_bar' has no statement in : t1.txt,8 [-Wempty]\n"},
        // A statement that adds no byte is a statement.
        {{"song 1\n{\nusing lead\n}\n"}, ""},
        {{song, "fill\n{\nwait 1\nreturn\n}\n"}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tracks_err(c.tracks), c.err) << c.tracks.back();
    }
}

}  // namespace
