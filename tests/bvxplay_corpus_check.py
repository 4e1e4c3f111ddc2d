"""Every file of a MIDI corpus through three programs: bvxmidi writes its sources, bvxc
builds them with the command bvxmidi prints, and bvxplay --midi plays the image back;
mido (an independent reader) reads what bvxplay wrote. Each track gives back exactly
the notes of bvxmidi's track source, read here from the source's own text: each note
from its tick to the next note, note-off rest or the track's end (a wait goes on
sounding), loops played and calls followed. A note whose timer setting other keys share (the lowest
notes, all held at the slowest setting, and neighbours at the highest) is held to its
ticks alone.

Usage: python3 bvxplay_corpus_check.py BVXMIDI BVXC BVXPLAY CORPUS_DIR
Exits 77 (skipped) when the corpus or mido is absent, 1 on any difference."""
import os
import re
import shlex
import subprocess
import sys

from midi_corpus import check_every_file
from midi_roundtrip import played_notes

SEMITONES = {'c': 0, 'd': 2, 'e': 4, 'f': 5, 'g': 7, 'a': 9, 'b': 11}
NOTE = re.compile(r'^([a-g])([.sb])([+-]?\d+)')
# The timer's ranges: threshold, dividend, base.
RANGES = [(3906.25, 1000000.0, -1), (1953.13, 500000.0, 128), (976.563, 250000.0, 256),
          (488.281, 125000.0, 384), (244.141, 62500.0, 512), (122.07, 31250.0, 640),
          (61.0352, 15625.0, 768)]


def key_of(token):
    """The MIDI key of a note as the sources write it (a.4 is 69), or None."""
    found = NOTE.match(token)
    if not found:
        return None
    letter, sign, octave = found.groups()
    return SEMITONES[letter] + {'.': 0, 's': 1, 'b': -1}[sign] + 12 * (int(octave) + 1)


def setting(key):
    """The timer setting of a key at the default tuning, 2.0."""
    b = 440.0 * 2.0 ** ((key - 69) * 0.08333333333333333) * 2.0
    if b > 1000000.0:
        return 0
    for threshold, dividend, base in RANGES:
        if b > threshold:
            return base + int(dividend / b)
    return 1023


def shared_settings():
    counts = {}
    for key in range(128):
        counts[setting(key)] = counts.get(setting(key), 0) + 1
    return {s for s, n in counts.items() if n > 1}


def read_blocks(path):
    """The blocks of a track source: label -> statements, and the main block's label."""
    blocks, main, label = {}, None, None
    with open(path, encoding='latin-1') as source:
        for line in source:
            words = line.split(';')[0].split()
            if not words:
                continue
            if label is None:
                label = words[0]
                if len(words) > 1:
                    main = label
            elif words == ['{']:
                blocks[label] = []
            elif words == ['}']:
                label = None
            else:
                blocks[label].append(words)
    return blocks, main


def note_off_rests(statements):
    """Which statements of a block are rests in their note-off form: those the compiler,
    reading the block in order, finds right after a note (a `rest` or `sfx` clears it)."""
    after_note, flags = False, []
    for words in statements:
        command = words[0]
        flags.append(command in ('rest', 'r') and after_note)
        if key_of(command) is not None:
            after_note = True
        elif command in ('rest', 'r', 'sfx', 's'):
            after_note = False
    return flags


def written_notes(blocks, main):
    """The notes the track plays as (key, start, end), from its main block: loops played
    (`loop 0` 256 times, `break` leaving on the last pass), calls followed."""
    notes = []
    sounding = []  # the key and start of the note that sounds

    def stop(tick):
        if sounding and tick > sounding[0][1]:
            notes.append((sounding[0][0], sounding[0][1], tick))
        sounding.clear()

    def after_endloop(statements, at):
        nested = 0
        while at < len(statements):
            command = statements[at][0]
            at += 1
            if command in ('loop', 'l'):
                nested += 1
            elif command in ('endloop', 'el'):
                if nested == 0:
                    return at
                nested -= 1
        return at

    def play(label, tick):
        statements = blocks[label]
        note_off = note_off_rests(statements)
        loops = []  # [body, pass, passes]
        at = 0
        while at < len(statements):
            words = statements[at]
            command = words[0]
            at += 1
            if command in ('end', 'e'):
                return tick, True
            if command in ('return', 'rt'):
                return tick, False
            if command in ('call', 'c'):
                tick, ended = play(words[1], tick)
                if ended:
                    return tick, True
            elif command in ('loop', 'l'):
                passes = int(words[1]) % 256
                loops.append([at, 1, passes or 256])
            elif command in ('endloop', 'el'):
                if loops[-1][1] < loops[-1][2]:
                    loops[-1][1] += 1
                    at = loops[-1][0]
                else:
                    loops.pop()
            elif command in ('break', 'b'):
                if loops and loops[-1][1] == loops[-1][2]:
                    at = after_endloop(statements, at)
                    loops.pop()
            elif command in ('wait', 'w'):
                tick += int(words[1])
            elif command in ('rest', 'r'):
                if note_off[at - 1]:
                    stop(tick)
                tick += int(words[1])
            elif key_of(command) is not None:
                stop(tick)
                sounding.append((key_of(command), tick))
                tick += int(words[1])
        return tick, False

    tick, _ = play(main, 0)
    stop(tick)
    return sorted(notes, key=lambda n: (n[1], n[0]))


def check_file(path, tools, mido, work):
    bvxmidi, bvxc, bvxplay = tools
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    run = subprocess.run([bvxmidi, path], cwd=work, capture_output=True, encoding='latin-1')
    if run.returncode != 0:
        return ['bvxmidi failed: ' + run.stderr.strip()]
    command = shlex.split(run.stdout.splitlines()[-1])
    build = subprocess.run([bvxc] + command[1:], cwd=work, capture_output=True,
                           encoding='latin-1')
    if build.returncode != 0:
        # A song too long for the target: bvxmidi's summary says so.
        return [] if 'does not fit' in run.stdout else ['does not build: ' + build.stderr]
    played, failed = played_notes(bvxplay, command[2], work, mido)
    if failed:
        return [failed]
    shared = shared_settings()
    problems = []
    for number, source in enumerate(command[4:]):
        wanted = written_notes(*read_blocks(os.path.join(work, source)))
        got = played[number] if number < len(played) else []
        if len(got) != len(wanted):
            problems.append('%s: %d notes written, %d played back' % (source, len(wanted), len(got)))
            continue
        for want, back in zip(wanted, got):
            same_key = want[0] == back[0] or setting(want[0]) in shared
            if want[1:] != back[1:] or not same_key:
                problems.append('%s: note %s written, %s played back' % (source, want, back))
                break
    return problems


def main():
    tools, corpus = sys.argv[1:4], sys.argv[4]
    return check_every_file(corpus, lambda path, mido, work: check_file(path, tools, mido, work),
                            'played back')


if __name__ == '__main__':
    sys.exit(main())
