#!/usr/bin/env bash
# Builds the Release plug-in, installs it as ~/.vst/Orbitone.so and renders a short musical demo
# through the effect with the project's own VST2 host into build/demo/orbitone-demo.wav.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

source tools/build-env.sh
build=build/release

# The same compiler, flags and build type as the optimised test pass (test.sh), whose tests, golden
# renders among them, speak of this build.
orbitone_forget_other_compiler "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORBITONE_TESTS=OFF -DORBITONE_BENCH=OFF "${orbitone_compiler[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target Orbitone_VST vst2host

plugin="$build/Orbitone_artefacts/Release/VST/Orbitone.so"
host="$build/tools/vst2host/vst2host"
mkdir -p "$HOME/.vst" build/demo
install -m 0755 "$plugin" "$HOME/.vst/Orbitone.so"
# The embedded fonts' licence texts go beside the plug-in.
mkdir -p "$HOME/.vst/Orbitone-licences"
install -m 0644 "$(dirname "$plugin")"/Orbitone-licences/* "$HOME/.vst/Orbitone-licences/"
echo "installed: $HOME/.vst/Orbitone.so"

demo=build/demo/orbitone-demo.wav
python3 tools/demo/make-demo-input.py build/demo/input.wav

# The demo plays through one of the factory presets the plug-in carries (resources/subpresets).
preset_name="Feedback Echoes/Climbing Echoes"
preset_file="resources/subpresets/$preset_name.xml"
"$host" chunk-save "$HOME/.vst/Orbitone.so" --state-out build/demo/fresh.chunk >/dev/null
python3 tools/demo/subpreset-to-state.py build/demo/fresh.chunk "$preset_file" build/demo/preset.chunk
# The check tone's state: the same preset all wet, without the LFO and without feedback, so the output
# holds the shifted line alone. (Values set with --string2param right after a restored state can be
# overtaken by the restore, so they go into the state itself.)
python3 tools/demo/subpreset-to-state.py build/demo/fresh.chunk "$preset_file" build/demo/tone.chunk \
    DryWet=1.0:1.0 ModDepth=0.0:0.5 Feedback=0.0:0.0
shift_hz=$(python3 -c 'import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.find("Node_Properties").get("FrequencyCurrentMapping", "0") == "0", "the shift is not in hertz"
print(float(root.find("Parameters/Frequency").get("mapped_value")))' "$preset_file")

"$host" info "$HOME/.vst/Orbitone.so" >build/demo/info.txt
"$host" render "$HOME/.vst/Orbitone.so" --state-in build/demo/preset.chunk --settle-ms 300 --in wav:build/demo/input.wav --rate 48000 --block 512 \
    --seconds 4 --tempo 120 --playing --out "$demo" >build/demo/render.txt
# The check tone: a plain 440 Hz sine through the tone state, so its shifted frequency can be checked.
"$host" render "$HOME/.vst/Orbitone.so" --state-in build/demo/tone.chunk --settle-ms 300 --in sine:440:-12 --rate 48000 --block 512 \
    --seconds 2 --peak-hz --out build/demo/tone.wav >build/demo/tone.txt

value() { grep -m1 "^$1=" "$2" | cut -d= -f2-; }
hz() { printf '%.1f Hz' "$(value "$1" "$2")"; }
echo "plug-in:  $(value effect_name build/demo/info.txt) by $(value vendor build/demo/info.txt)," \
     "id $(value unique_id build/demo/info.txt), version $(value version_hex build/demo/info.txt)," \
     "$(value num_params build/demo/info.txt) parameters, $(value num_inputs build/demo/info.txt) in / $(value num_outputs build/demo/info.txt) out"
echo "latency:  $(value initial_delay.end build/demo/render.txt) samples"
echo "preset:   factory preset \"$preset_name\" (shift $(printf '%+.0f' "$shift_hz") Hz)"
echo "tone:     in $(hz in.peak_hz build/demo/tone.txt) -> out $(hz out.ch0.peak_hz build/demo/tone.txt)" \
     "(expected $(python3 -c "print('%.1f' % (440 + $shift_hz))") Hz; rendered without feedback)"
echo "output:   peak $(value out.peak_dbfs build/demo/render.txt) dBFS, RMS $(value out.rms_dbfs build/demo/render.txt) dBFS"
echo "demo:     $demo (input: build/demo/input.wav)"
