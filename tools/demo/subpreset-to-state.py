#!/usr/bin/env python3
"""Puts a sub-preset file into a state chunk the plug-in saved, as loading it from the preset bar
would: the effect node's properties (keeping its bypass) and its parameters' values are replaced.
usage: subpreset-to-state.py STATE_IN SUB_PRESET.xml STATE_OUT [NAME=MAPPED:NORMALISED ...]
Each NAME=MAPPED:NORMALISED sets one parameter of the preset (by its name in the file) before it goes
in, both values given. Standard library only."""
import struct
import sys
import xml.etree.ElementTree as ET

MAGIC = 0x21324356  # the header of a binary-stored XML state
NODE = 'QXVOrbitoneNode_Main'


def read_state(path):
    data = open(path, 'rb').read()
    magic, size = struct.unpack_from('<iI', data)
    if magic != MAGIC:
        sys.exit(f'{path}: not a saved plug-in state')
    return ET.fromstring(data[8:8 + size].rstrip(b'\0').decode('utf-8'))


def write_state(root, path):
    text = ET.tostring(root, encoding='unicode').encode('utf-8') + b'\0'
    with open(path, 'wb') as out:
        out.write(struct.pack('<iI', MAGIC, len(text)) + text)


def main(state_in, sub_preset, state_out, *overrides):
    state = read_state(state_in)
    preset = ET.parse(sub_preset).getroot()
    for override in overrides:
        name, values = override.split('=')
        mapped, normalised = values.split(':')
        entry = preset.find(f'Parameters/{name}')
        if entry is None:
            sys.exit(f'{sub_preset}: no parameter {name}')
        entry.set('mapped_value', mapped)
        entry.set('unmapped_value', normalised)
    app = state.find('App_State')
    node = app.find('Node_Properties').find(NODE)
    properties = preset.find('Node_Properties')
    if node is None or properties is None:
        sys.exit(f'{sub_preset}: no node properties to load')

    bypassed = node.get('Bypassed')
    node.attrib.clear()
    node.attrib.update(properties.attrib)
    if bypassed is not None:
        node.set('Bypassed', bypassed)
    for child in list(node):
        node.remove(child)
    node.extend(list(properties))

    parameters = app.find('Parameters')
    values = preset.find('Parameters')
    for entry in (values if values is not None else []):
        target = parameters.find(f'{NODE}_{entry.tag}')
        if target is not None:
            target.attrib.update(entry.attrib)
    write_state(state, state_out)


if __name__ == '__main__':
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
