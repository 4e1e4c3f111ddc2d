"""The notes an image plays, as bvxplay writes them into a MIDI file (one MIDI tick a
driver tick) and mido reads them, against the notes of the MIDI file the image was
converted from: shared by the bvxmidi corpus check and the bench."""
import os
import subprocess
from collections import Counter


def played_notes(bvxplay, image, work, mido):
    """Per track of the image, its notes as (key, start, end) in driver ticks; None
    with the reason where bvxplay fails."""
    back = os.path.join(work, 'played.mid')
    run = subprocess.run([bvxplay, '--no-wav', '--midi', back, image], cwd=work,
                         capture_output=True, encoding='latin-1')
    if run.returncode != 0:
        return None, 'bvxplay failed: ' + run.stderr.strip()
    tracks = []
    for track in mido.MidiFile(back).tracks:
        if not any(message.type == 'track_name' for message in track):
            continue  # the tempo track
        tick = 0
        sounding = {}
        notes = []
        for message in track:
            tick += message.time
            if message.type == 'note_on' and message.velocity > 0:
                sounding.setdefault(message.note, []).append(tick)
            elif message.type in ('note_on', 'note_off') and sounding.get(message.note):
                notes.append((message.note, sounding[message.note].pop(0), tick))
        tracks.append(sorted(notes, key=lambda n: (n[1], n[0])))
    return tracks, None


def exact_notes(played, file_notes):
    """How many of the notes played are notes of the file on their rounded ticks: the
    same key, start and end, each note of the file matched once."""
    left = Counter(file_notes)
    exact = 0
    for track in played:
        for note in track:
            if left[note] > 0:
                left[note] -= 1
                exact += 1
    return exact
