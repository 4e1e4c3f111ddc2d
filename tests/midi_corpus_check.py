"""Reads every MIDI file of a corpus with midi_summary (the project's reader) and with
mido (an independent one), and compares per track the note count, the end of the last
note, the end tick and a digest of every note's pairing, and the song's length in
seconds.

Usage: python3 midi_corpus_check.py MIDI_SUMMARY CORPUS_DIR
Exits 77 (skipped) when the corpus or mido is absent, 1 on any difference."""
import subprocess
import sys

from midi_corpus import SKIPPED, corpus_and_mido



def summary_by_mido(path, mido):
    """The lines midi_summary prints, from mido's reading of the file. A note is a
    note-on of velocity above 0; each note-off (or note-on of velocity 0) ends the
    oldest sounding note of its key and channel; notes sounding at the end-of-track
    end there."""
    song = mido.MidiFile(path)
    lines = ['file %s format %d tracks %d' % (path, song.type, len(song.tracks))]
    for index, track in enumerate(song.tracks):
        tick = 0
        count = 0
        last_end = 0
        digest = 0
        sounding = {}
        end = None

        def pair(channel, key, start, stop):
            return ((start * 1000003 + stop) * 257 + key * 16 + channel) % 2**64
        for message in track:
            tick += message.time
            if message.type == 'end_of_track':
                end = tick
                break
            if message.type not in ('note_on', 'note_off'):
                continue
            key = (message.channel, message.note)
            if message.type == 'note_on' and message.velocity > 0:
                count += 1
                sounding.setdefault(key, []).append(tick)
            elif sounding.get(key):
                last_end = max(last_end, tick)
                digest += pair(message.channel, message.note, sounding[key].pop(0), tick)
        if end is None:
            return lines + ['track %d has no end-of-track event' % index], None
        for (channel, note), starts in sounding.items():
            for start in starts:
                last_end = max(last_end, end)
                digest += pair(channel, note, start, end)
        lines.append('track %d notes %d last_note_end %d end %d pairs %d'
                     % (index, count, last_end, end, digest % 2**64))
    return lines, song.length


def main():
    summary, corpus = sys.argv[1], sys.argv[2]
    found = corpus_and_mido(corpus)
    if found is None:
        return SKIPPED
    files, mido = found
    failures = 0
    for path in files:
        ours = subprocess.run([summary, path], capture_output=True, text=True).stdout
        ours = ours.splitlines()
        try:
            theirs, seconds = summary_by_mido(path, mido)
        except (OSError, EOFError, ValueError) as error:
            theirs, seconds = ['mido refuses the file: %s' % error], None
        our_seconds = None
        if ours and ours[-1].startswith('seconds '):
            our_seconds = float(ours[-1].split()[1])
        same_length = our_seconds is not None and seconds is not None and \
            abs(our_seconds - seconds) <= 1e-6
        if ours[:-1] != theirs or not same_length:
            failures += 1
            print('differs: %s' % path)
            print('  read_song: ' + '\n  read_song: '.join(ours))
            print('  mido:      ' + '\n  mido:      '.join(theirs + ['seconds %s' % seconds]))
    print('%d files read, %d differ' % (len(files), failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
