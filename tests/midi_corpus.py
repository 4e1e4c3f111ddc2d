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


def check_every_file(corpus, check, done):
    """Runs `check(path, mido, work)` over every file of the corpus, in one temporary
    folder, printing the problems of each file that differs and a last line of the
    files `done` and how many differ; the exit status of the check (SKIPPED where the
    corpus or mido is missing)."""
    import tempfile
    found = corpus_and_mido(corpus)
    if found is None:
        return SKIPPED
    files, mido = found
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for path in files:
            problems = check(path, mido, work)
            if problems:
                failures += 1
                print('differs: %s\n  %s' % (path, '\n  '.join(problems)))
    print('%d files %s, %d differ' % (len(files), done, failures))
    return 1 if failures else 0
