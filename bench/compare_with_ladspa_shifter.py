#!/usr/bin/env python3
"""What the plug-in costs a host, side by side with a plain LADSPA frequency shifter.

Orbitone runs through its VST2 entry in tools/vst2host ("render"; the processor time spent inside
the process calls, render.process_ms), 48 kHz, 512-sample blocks, 60 s of stereo noise at
-12 dBFS: at its defaults, at its defaults over digital silence, and in the full setting (shift
200 Hz, LFO, FM 50 % at ratio 2, feedback 90 % at 300 ms) with each of the seven FM sources. The
LADSPA Bode shifter (bode_shifter_1431.so, mono) runs through applyplugin on 60 s of mono noise;
its cost is the run's time minus that of a run through the no-op amp_mono plug-in, twice for
stereo. Times are on the clock (processor time is counted in whole ticks on some kernels): pin the
script to a quiet core (taskset). Each figure is the best of REPEATS runs.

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
        best = None
        for _ in range(repeats):
            text = run([host, 'render', plugin, '--state-in', chunk, '--settle-ms', '200', '--in', signal, '--sidechain', 'noise:-12',
                        '--rate', str(RATE), '--block', '512', '--seconds', str(SECONDS), '--out', os.path.join(folder, 'o.wav')])
            seconds = float(re.search(r'render\.process_ms=([0-9.e+-]+)', text).group(1)) / 1000.0
            best = seconds if best is None else min(best, seconds)
        return best

    settings = [('defaults', state_chunk(host, plugin, folder, 'defaults', []), 'noise:-12')]
    settings.append(('defaults, silence', settings[0][1], 'silence'))
    for source, label in enumerate(FM_SOURCES):
        settings.append(('full, %s FM' % label, state_chunk(host, plugin, folder, 'full%d' % source, FULL, source), 'noise:-12'))

    # The two sides alternate, so a machine that slows down meanwhile slows both.
    bode = noop = None
    results = {}
    for name, chunk, signal in settings:
        b = run_seconds(['applyplugin', mono, out, LADSPA + 'bode_shifter_1431.so', 'bodeShifter', '200'])
        n = run_seconds(['applyplugin', mono, out, LADSPA + 'amp.so', 'amp_mono', '1'])
        bode = b if bode is None else min(bode, b)
        noop = n if noop is None else min(noop, n)
        results[name] = orbitone_seconds(chunk, signal)
    stereo_bode = 2.0 * (bode - noop)

    print('Bode shifter, stereo: %.3f s for 60 s (applyplugin %.3f s, no-op %.3f s, twice)' % (stereo_bode, bode, noop))
    print('%-22s %9s %10s %11s %10s' % ('Orbitone', 'seconds', 'ns/frame', 'x Bode', 'x sine FM'))
    for name, seconds in results.items():
        versus_sine = '%.2f' % (seconds / results['full, sine FM']) if name.startswith('full') else ''
        print('%-22s %9.3f %10.1f %11.2f %10s' % (name, seconds, seconds / FRAMES * 1e9, seconds / stereo_bode, versus_sine))
    print('silence / noise at the defaults: %.2f' % (results['defaults, silence'] / results['defaults']))


if __name__ == '__main__':
    main()
