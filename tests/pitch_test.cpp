// Note names to frequencies and frequencies to timer settings.
#include <gtest/gtest.h>

#include <cmath>

#include "music/notes.h"
#include "tests/support.h"

namespace {

uint16_t setting_of(const std::string& note, double tuning = 2.0) {
    const std::optional<double> frequency = note_frequency(note);
    EXPECT_TRUE(frequency.has_value()) << "note '" << note << "'";
    return timer_setting(frequency.value_or(0.0), tuning);
}

TEST(Pitch, WorkedExamples) {
    const struct {
        std::string note;
        double tuning;
        uint16_t setting;
    } cases[] = {
        {"a.4", 2.0, 526},
        {"c.4", 2.0, 622},
        {"b.4", 2.0, 509},
        {"cb5", 2.0, 509},
        {"c.8", 2.0, 118},
        {"g.2", 2.0, 799},
        {"c.1", 2.0, 1006},
        {"a.0", 2.0, 1023},
        {"a.4", 1.0, 654},
        {"bs3", 2.0, 622},
        {"a.-1", 2.0, 1023},
        {"a.4x", 2.0, 526},
        {"a.+4", 2.0, 526},
        {"a.4", 0.0, 1023},
        // Octaves beyond 32 bits saturate; the semitone arithmetic never overflows.
        {"a.99999999999", 2.0, 0},
        {"a.99999999999", 0.0, 1023},
        {"a.-99999999999", 2.0, 1023},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(setting_of(c.note, c.tuning), c.setting)
            << "note '" << c.note << "' tuning " << c.tuning;
    }
    EXPECT_EQ(setting_of("es4"), setting_of("f.4"));
    EXPECT_EQ(setting_of("fb4"), setting_of("e.4"));
}

TEST(Pitch, Frequencies) {
    EXPECT_EQ(note_frequency("a.4"), 440.0);
    EXPECT_NEAR(note_frequency("c.4").value_or(0), 261.6256, 1e-4);
    EXPECT_NEAR(note_frequency("a.-1").value_or(0), 13.75, 1e-9);
}

// Common pitches come from a table: it must agree with the formula everywhere,
// including both sides of its edges.
TEST(Pitch, TabledPitchesMatchTheFormula) {
    for (int octave = -30; octave <= 30; ++octave) {
        const std::string note = "a." + std::to_string(octave);
        EXPECT_EQ(note_frequency(note), semitone_frequency(12 * int64_t{octave} - 48)) << note;
        EXPECT_EQ(note_frequency("cb" + std::to_string(octave)),
                  semitone_frequency(12 * int64_t{octave} - 58))
            << "octave " << octave;
    }
}

TEST(Pitch, NoteParseFailures) {
    for (const std::string note : {"a.", "a.x", "a", "x.4", "A.4", "", "h.4"}) {
        EXPECT_EQ(note_frequency(note), std::nullopt) << "note '" << note << "'";
    }
}

// The ranges meet at the driver's stored thresholds, compared strictly.
TEST(Pitch, Thresholds) {
    const struct {
        double b;
        uint16_t setting;
    } cases[] = {
        {2000000.0, 0},
        {1000000.0, 0},
        {3906.25, 256},
        {std::nextafter(3906.25, 1e9), 254},
        {1953.13, 383},
        {488.281, 640},
        {std::nextafter(488.281, 1e9), 640},
        {61.0352, 1023},
        {std::nextafter(61.0352, 1e9), 1023},
        {0.0, 1023},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timer_setting(c.b, 1.0), c.setting) << c.b;
    }
    // The whole mapping is monotone: a lower pitch never gets a smaller setting.
    uint16_t last = 0;
    for (double b = 1.1e6; b > 50; b *= 0.999) {
        const uint16_t setting = timer_setting(b, 1.0);
        EXPECT_GE(setting, last) << b;
        EXPECT_NE(setting, 255) << b;
        last = setting;
    }
}

}  // namespace
