#!/usr/bin/env python3
"""What the plug-in costs a host, side by side with a plain LADSPA frequency shifter.

Orbitone runs through its VST2 entry in tools/vst2host ("render"; the processor time spent inside
the process calls, render.process_ms), 48 kHz, 512-sample blocks, 60 s of stereo noise at
-12 dBFS: at its defaults, at its defaults over digital silence, and in the full setting (shift
200 Hz, LFO, FM 50 % at ratio 2, feedback 90 % at 300 ms) with each of the seven FM sources. The
LADSPA Bode shifter (bode_shifter_1431.so, mono) runs through applyplugin on 60 s of mono noise;
its cost is the run's time minus that of a run through the no-op amp_mono plug-in, twice for
stereo. Times are on the clock (processor time is counted in whole ticks on some kernels): pin the
script to a quiet core (taskset). Each figure is the best of REPEATS runs, and every ratio is
taken between runs made in turn ("x compared": silence against noise at the defaults, each FM
source against the sine source).

Needs Debian's ladspa-sdk and swh-plugins (apt-get install ladspa-sdk swh-plugins).
usage: compare_with_ladspa_shifter.py VST2HOST ORBITONE.so [REPEATS]
"""
import os
import random
import re
import struct
import subprocess
import sys
import tempfile
import time

RATE = 48000
SECONDS = 60
FRAMES = RATE * SECONDS
LADSPA = '/usr/lib/ladspa/'
FM_SOURCES = ['sine', 'even', 'dirty', 'noise', 'input', 'output', 'side-chain']
# Parameter index and text (effString2Parameter) of the full setting.
FULL = [(8, '200'), (2, '100'), (3, '50'), (11, '50'), (12, '2'), (15, '90'), (16, '300')]


def run(args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def run_seconds(args):
    start = time.perf_counter()
    subprocess.run(args, check=True, capture_output=True)
    return time.perf_counter() - start


def write_mono_noise(path):
    rng = random.Random(1)
    peak = 0.251 * 3 ** 0.5 * 32767  # uniform noise at -12 dBFS RMS
    samples = [int(max(-32767, min(32767, rng.uniform(-peak, peak)))) for _ in range(FRAMES)]
    data = struct.pack('<%dh' % FRAMES, *samples)
    with open(path, 'wb') as out:
        out.write(b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVEfmt '
                  + struct.pack('<IHHIIHH', 16, 1, 1, RATE, RATE * 2, 2, 16) + b'data' + struct.pack('<I', len(data)) + data)


def state_chunk(host, plugin, folder, name, sets, fm_source=None):
    """A state saved after the given parameter texts, with the FM source property set in it."""
    path = os.path.join(folder, name + '.chunk')
    args = [host, 'param', plugin, '--state-out', path]
    for index, text in sets:
        args += ['--string2param', str(index), text]
    run(args)
    if fm_source is not None:
        raw = open(path, 'rb').read()
        magic, size = struct.unpack_from('<iI', raw)
        text = raw[8:8 + size].rstrip(b'\0').decode()
        text = text.replace('FMSource="0"', 'FMSource="%d"' % fm_source).encode() + b'\0'
        with open(path, 'wb') as out:
            out.write(struct.pack('<iI', magic, len(text)) + text)
    return path


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    host, plugin = sys.argv[1], sys.argv[2]
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    folder = tempfile.mkdtemp()
    mono = os.path.join(folder, 'noise.wav')
    write_mono_noise(mono)
    out = os.path.join(folder, 'out.wav')

    def orbitone_seconds(chunk, signal):
        text = run([host, 'render', plugin, '--state-in', chunk, '--settle-ms', '200', '--in', signal, '--sidechain', 'noise:-12',
                    '--rate', str(RATE), '--block', '512', '--seconds', str(SECONDS), '--out', os.path.join(folder, 'o.wav')])
        return float(re.search(r'render\.process_ms=([0-9.e+-]+)', text).group(1)) / 1000.0

    defaults = state_chunk(host, plugin, folder, 'defaults', [])
    sine = state_chunk(host, plugin, folder, 'full0', FULL, 0)
    # Each setting with the setting it is compared with (silence with noise, each FM source with
    # the sine source).
    settings = [('defaults', defaults, 'noise:-12', None), ('defaults, silence', defaults, 'silence', (defaults, 'noise:-12'))]
    for source, label in enumerate(FM_SOURCES):
        chunk = sine if source == 0 else state_chunk(host, plugin, folder, 'full%d' % source, FULL, source)
        settings.append(('full, %s FM' % label, chunk, 'noise:-12', None if source == 0 else (sine, 'noise:-12')))

    # Every figure of a setting comes from runs taken in turn with the Bode shifter's, the no-op's
    # and those of the setting it is compared with, so a machine that slows down meanwhile slows
    # all of them alike; each is the best of REPEATS runs.
    print('Bode shifter, stereo: twice (applyplugin bodeShifter - applyplugin amp_mono), beside each setting')
    print('%-22s %9s %10s %8s %11s %13s' % ('Orbitone', 'seconds', 'ns/frame', 'Bode s', 'x Bode', 'x compared'))
    for name, chunk, signal, compared in settings:
        best = {}
        for _ in range(repeats):
            times = {'bode': run_seconds(['applyplugin', mono, out, LADSPA + 'bode_shifter_1431.so', 'bodeShifter', '200']),
                     'noop': run_seconds(['applyplugin', mono, out, LADSPA + 'amp.so', 'amp_mono', '1']),
                     'setting': orbitone_seconds(chunk, signal)}
            if compared is not None:
                times['compared'] = orbitone_seconds(*compared)
            for key, value in times.items():
                best[key] = min(best.get(key, value), value)
        stereo_bode = 2.0 * (best['bode'] - best['noop'])
        versus = '%.2f' % (best['setting'] / best['compared']) if compared is not None else ''
        print('%-22s %9.3f %10.1f %8.3f %11.2f %13s' % (name, best['setting'], best['setting'] / FRAMES * 1e9, stereo_bode,
                                                       best['setting'] / stereo_bode, versus))
        sys.stdout.flush()


if __name__ == '__main__':
    main()
