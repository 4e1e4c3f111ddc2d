"""The real MIDI files the corpus checks read, and the independent reader they are
held to: both come from Debian packages, so a machine may lack them."""
import glob
import os
import sys

SKIPPED = 77


def corpus_and_mido(corpus):
    """The corpus's MIDI files, sorted, and the mido module; None after saying why the
    check is skipped, when either is missing."""
    files = sorted(glob.glob(os.path.join(corpus, '*.mid')))
    if not files:
        print('skipped: no MIDI files under %s (install openttd-openmsx)' % corpus)
        return None
    try:
        import mido
    except ImportError:
        print('skipped: mido is not installed for %s (install python3-mido)' % sys.executable)
        return None
    return files, mido
