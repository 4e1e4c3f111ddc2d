"""Converts every MIDI file of a corpus with bvxmidi, builds each with the command it
prints, and holds the summary to mido (an independent reader): the file's notes, the
bound of what four one-note voices can hold (the notes paired first in, first out per
key and channel, put on the exact time line at the default 60 driver ticks a second,
halves up), and each voice's length in driver ticks. The notes the image plays (read
back with bvxdis, calls followed) are the notes the summary says were written; a song
either builds or its summary says it does not fit. With BVXPLAY, the notes bvxplay
--midi reads back from each image are, voice by voice, as many as the summary says
were written, and each is a note of the file: its key and its rounded start.

Usage: python3 bvxmidi_corpus_check.py BVXMIDI BVXC BVXDIS CORPUS_DIR [BVXPLAY]
Exits 77 (skipped) when the corpus or mido is absent, 1 on any difference."""
import re
import shlex
import subprocess
import sys
from fractions import Fraction

from collections import Counter

from midi_corpus import check_every_file
from midi_roundtrip import played_notes

TICK_RATE = 60
PERCUSSION = 9
VOICES = 4

VOICE = re.compile(r'^Voice (\d+) in (\S+), (.*?): (\d+) notes, timing error at most '
                   r'([0-9.]+) MIDI ticks, (\d+) driver ticks, (\d+) bytes$')
WRITTEN = re.compile(r"^(\d+) of the file's (\d+) notes written; four voices can hold at "
                     r"most (\d+)$")


def driver_clock(song):
    """MIDI ticks to driver ticks along the tempo map, in exact fractions: the last
    tempo of a tick in file order holds, 120 quarter notes a minute before the first."""
    tempos = {}
    for track in song.tracks:
        tick = 0
        for message in track:
            tick += message.time
            if message.type == 'set_tempo':
                tempos[tick] = message.tempo
    changes = sorted(tempos.items())
    division = song.ticks_per_beat

    def at(tick):
        time, last, tempo = Fraction(0), 0, 500000
        for change, microseconds in changes:
            if change > tick:
                break
            time += Fraction((change - last) * tempo, division)
            last, tempo = change, microseconds
        time += Fraction((tick - last) * tempo, division)
        ticks = time * TICK_RATE / 1000000
        return (2 * ticks.numerator + ticks.denominator) // (2 * ticks.denominator)
    return at


def mido_notes(song):
    """Every note as (track, channel, key, start, end) in MIDI ticks: each note-off (or
    note-on of velocity 0) ends the oldest sounding note of its key and channel; notes
    sounding at the end-of-track end there."""
    notes = []
    for index, track in enumerate(song.tracks):
        tick = 0
        sounding = {}
        for message in track:
            tick += message.time
            if message.type == 'end_of_track':
                break
            if message.type not in ('note_on', 'note_off'):
                continue
            key = (message.channel, message.note)
            if message.type == 'note_on' and message.velocity > 0:
                sounding.setdefault(key, []).append(len(notes))
                notes.append([index, message.channel, message.note, tick, None])
            elif sounding.get(key):
                notes[sounding[key].pop(0)][4] = tick
        for note in notes:
            if note[0] == index and note[4] is None:
                note[4] = tick
    return notes


def bound(song):
    """The most notes outside channel 10 four one-note voices hold whole: a key struck
    again cuts its earlier note; taken by end, each to the voice free latest."""
    at = driver_clock(song)
    timed = [[n[0], n[1], n[2], at(n[3]), at(n[4])] for n in mido_notes(song)]
    timed.sort(key=lambda n: n[3])
    last = {}
    for note in timed:
        key = (note[0], note[1], note[2])
        if key in last and last[key][4] > note[3]:
            last[key][4] = max(last[key][3], note[3])
        last[key] = note
    held = [n for n in timed if n[1] != PERCUSSION and n[4] > n[3]]
    held.sort(key=lambda n: n[4])
    free = [0] * VOICES
    count = 0
    for note in held:
        ready = [v for v in range(VOICES) if free[v] <= note[3]]
        if ready:
            free[max(ready, key=lambda v: free[v])] = note[4]
            count += 1
    return count, timed, at


def out_of_range(lines):
    """Per voice, the notes the summary says the timer can't play: bvxplay reads them
    back at the nearest pitch the timer plays."""
    counts = []
    for line in lines:
        if line.startswith('Voice '):
            counts.append(0)
        found = re.match(r"^  notes out of the timer's range at their instrument's tuning: (\d+)",
                         line)
        if found:
            counts[-1] = int(found.group(1))
    return counts


def notes_played(listing, track):
    """The notes the listing's track plays from its main block, calls followed and
    loops counted their number of times (loops are not nested in what bvxmidi writes)."""
    events = {}
    order = []
    mains = []
    for line in listing.splitlines():
        found = re.match(r'^; track \d: main block at \$([0-9A-F]{4})', line)
        if found:
            mains.append(int(found.group(1), 16))
            continue
        found = re.match(r'^  \$([0-9A-F]{4})  (?:[0-9A-F]{2} )*[0-9A-F]{2}\s+(.*)$', line)
        if found:
            events[int(found.group(1), 16)] = len(order)
            order.append(found.group(2).strip())

    def play(address, depth):
        count = 0
        passes = 1
        for event in order[events[address]:]:
            if event.startswith('event, '):
                count += passes
            elif event.startswith('call $'):
                count += passes * play(int(event[6:10], 16), depth + 1)
            elif event.startswith('loop '):
                passes = int(event.split()[1]) or 256
            elif event == 'endloop':
                passes = 1
            elif event in ('return', 'end'):
                return count
        return count
    return play(mains[track], 0)


def check_played(bvxplay, image, voices, summary, timed, work, mido):
    """The notes bvxplay reads back from the image against the summary's voices and the
    file's notes on their rounded ticks."""
    played, failed = played_notes(bvxplay, image, work, mido)
    if failed:
        return [failed]
    problems = []
    counts = [len(track) for track in played]
    if counts != [int(voice.group(4)) for voice in voices]:
        problems.append('bvxplay reads back %s notes, the summary says %s'
                        % (counts, [int(voice.group(4)) for voice in voices]))
    starts = Counter((n[2], n[3]) for n in timed)
    for number, (track, unplayable) in enumerate(zip(played, out_of_range(summary))):
        strays = [(key, start) for key, start, _ in track if starts[(key, start)] == 0]
        starts.subtract((key, start) for key, start, _ in track)
        if len(strays) > unplayable:
            problems.append('voice %d: key %d at %d is no note of the file'
                            % ((number + 1,) + strays[0]))
    return problems


def check_file(path, tools, mido, work):
    bvxmidi, bvxc, bvxdis = tools[:3]
    problems = []
    run = subprocess.run([bvxmidi, '--force', path], cwd=work, capture_output=True,
                         encoding='latin-1')
    if run.returncode != 0:
        return ['bvxmidi failed: ' + run.stderr.strip()]
    lines = run.stdout.splitlines()
    song = mido.MidiFile(path)
    voices = [VOICE.match(line) for line in lines if line.startswith('Voice ')]
    totals = [WRITTEN.match(line) for line in lines if WRITTEN.match(line)]
    if not voices or None in voices or len(totals) != 1:
        return ['summary lines do not read: ' + run.stdout]
    held, timed, at = bound(song)
    in_file = len(timed)
    end = max(sum(m.time for m in track) for track in song.tracks)
    length = at(end)
    written, file_notes, most = (int(g) for g in totals[0].groups())
    if (file_notes, most) != (in_file, held):
        problems.append('the file\'s %d notes, at most %d held; mido reads %d, at most %d'
                        % (file_notes, most, in_file, held))
    command = shlex.split(lines[-1])
    build = subprocess.run([bvxc] + command[1:], cwd=work, capture_output=True,
                           encoding='latin-1')
    fits = any(line.startswith('Music image: ') and 'does not fit' not in line
               for line in lines)
    if fits and build.returncode != 0:
        problems.append('does not build: ' + build.stderr.strip())
    if not fits:
        return problems
    listing = subprocess.run([bvxdis, command[2]], cwd=work, capture_output=True,
                             encoding='latin-1').stdout
    for number, voice in enumerate(voices):
        notes, ticks = int(voice.group(4)), int(voice.group(6))
        if ticks != length:
            problems.append('voice %d: %d driver ticks, mido gives %d' % (number + 1, ticks, length))
        played = notes_played(listing, number)
        if played != notes:
            problems.append('voice %d: %d notes written, the image plays %d'
                            % (number + 1, notes, played))
    if len(tools) > 3:
        problems += check_played(tools[3], command[2], voices, lines, timed, work, mido)
    return problems


def main():
    tools, corpus = sys.argv[1:4] + sys.argv[5:6], sys.argv[4]
    return check_every_file(corpus, lambda path, mido, work: check_file(path, tools, mido, work),
                            'converted')


if __name__ == '__main__':
    sys.exit(main())
