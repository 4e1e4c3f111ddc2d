"""Converts every MIDI file of a corpus with bvxmidi, builds each with the command it
prints, and holds the summary to mido (an independent reader): each voice's number
of notes in the file and its length in driver ticks at the default 60 a second. The
notes the image plays (read back with bvxdis, calls followed) are the notes the
summary says were written; a song either builds or its summary says it does not fit.

Usage: python3 bvxmidi_corpus_check.py BVXMIDI BVXC BVXDIS CORPUS_DIR
Exits 77 (skipped) when the corpus or mido is absent, 1 on any difference."""
import math
import re
import shlex
import subprocess
import sys
import tempfile

from midi_corpus import SKIPPED, corpus_and_mido

TICK_RATE = 60
PERCUSSION = 9

VOICE = re.compile(r'^Voice (\d+) in (\S+), track (\d+)(?: ".*?")?: (\d+) of (\d+) notes '
                   r'written, (\d+) chords reduced, (\d+) dropped, timing error at most '
                   r'([0-9.]+) MIDI ticks, (\d+) driver ticks, (\d+) bytes$')


def mido_notes(song, track):
    """Notes of a track as bvxmidi chooses voices: note-ons above velocity 0, the
    percussion channel left out."""
    return sum(1 for m in song.tracks[track]
               if m.type == 'note_on' and m.velocity > 0 and m.channel != PERCUSSION)


def notes_played(listing, track):
    """The notes the listing's track plays from its main block, calls followed."""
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
        for event in order[events[address]:]:
            if event.startswith('event, '):
                count += 1
            elif event.startswith('call $'):
                count += play(int(event[6:10], 16), depth + 1)
            elif event in ('return', 'end'):
                return count
        return count
    return play(mains[track], 0)


def check_file(path, tools, mido, work):
    bvxmidi, bvxc, bvxdis = tools
    problems = []
    run = subprocess.run([bvxmidi, '--force', path], cwd=work, capture_output=True, encoding='latin-1')
    if run.returncode != 0:
        return ['bvxmidi failed: ' + run.stderr.strip()]
    lines = run.stdout.splitlines()
    song = mido.MidiFile(path)
    length = math.floor(song.length * TICK_RATE + 0.5)
    voices = [VOICE.match(line) for line in lines if line.startswith('Voice ')]
    if not voices or None in voices:
        return ['summary lines do not read: ' + run.stdout]
    command = shlex.split(lines[-1])
    build = subprocess.run([bvxc] + command[1:], cwd=work, capture_output=True, encoding='latin-1')
    fits = any(line.startswith('Music image: ') and 'does not fit' not in line
               for line in lines)
    if fits and build.returncode != 0:
        problems.append('does not build: ' + build.stderr.strip())
    if not fits:
        return problems
    listing = subprocess.run([bvxdis, command[2]], cwd=work, capture_output=True,
                             encoding='latin-1').stdout
    for number, voice in enumerate(voices):
        track = int(voice.group(3)) - 1
        written, in_file, ticks = int(voice.group(4)), int(voice.group(5)), int(voice.group(9))
        if in_file != mido_notes(song, track):
            problems.append('voice %d: %d notes, mido reads %d'
                            % (number + 1, in_file, mido_notes(song, track)))
        if ticks != length:
            problems.append('voice %d: %d driver ticks, mido gives %d' % (number + 1, ticks, length))
        played = notes_played(listing, number)
        if played != written:
            problems.append('voice %d: %d notes written, the image plays %d'
                            % (number + 1, written, played))
    return problems


def main():
    tools, corpus = sys.argv[1:4], sys.argv[4]
    found = corpus_and_mido(corpus)
    if found is None:
        return SKIPPED
    files, mido = found
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for path in files:
            problems = check_file(path, tools, mido, work)
            if problems:
                failures += 1
                print('differs: %s\n  %s' % (path, '\n  '.join(problems)))
    print('%d files converted, %d differ' % (len(files), failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
