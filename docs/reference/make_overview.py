#!/usr/bin/env python3
"""Writes docs/overview.md from the reference's Doxygen XML: every function of every subsystem
group, one line each (its brief text), subsystems in the order a newcomer meets them.
Usage: make_overview.py XML_DIR OUTPUT.md      writes the overview
       make_overview.py XML_DIR --check FILE.md fails when FILE.md is not what would be written"""
import re
import sys
import xml.etree.ElementTree as ET

# Group name, title, one line of orientation; the order is the order of the page.
SUBSYSTEMS = [
    ('shell', 'Application shell',
     'Your program is `GameMain`; the library owns `WinMain`, calls it once and tears everything '
     'down after it returns.'),
    ('graphics', 'Graphics device and 2D drawing',
     'Enter a display mode first; every frame is `PumpFrame`, drawing, `PresentFrame`.'),
    ('input', 'Keyboard, mouse and controllers',
     'Input is read once per frame by `PumpFrame`; the queries read what that frame recorded.'),
    ('time', 'Random numbers and time', ''),
    ('images', 'Images and buffers',
     'Images are integer handles; a handle that names no live image makes any call do nothing '
     'and return 0.'),
    ('fonts', 'Fonts and text',
     'Font 1 ("Courier", 12, bold) exists after entering a display mode.'),
    ('strings', 'Strings',
     '`EngineString` owns a copy of its bytes; the functions return new strings.'),
    ('packs', 'Resource packs',
     'Packs are made with the `ardelix-pack` tool (`ardelix-pack --help`).'),
    ('files', 'Files, banks and folders', ''),
    ('sound', 'Sound and music', ''),
    ('movies', 'Movies', ''),
    ('net', 'Networking', ''),
    ('scene3d', '3D scene', 'Enter the display mode with `InitDisplay3D`.'),
    ('shell_services', 'Debug log and special folders', ''),
    ('version', 'Library version', ''),
]

HEADER = [
    '# Ardelix overview', '',
    'Every function of the library, one line each, by subsystem, in the order a newcomer meets',
    'them: start with the shell (your `GameMain` and the frame loop), draw, read input, keep time,',
    'then load images, fonts and packs. The full text of each is in the API reference (the `docs`',
    'build target writes it to `build/<preset>/docs/html`), and every subsystem has a small',
    'example under `examples/`. This page is made from the reference by',
    '`docs/reference/make_overview.py`; the test command checks that it is up to date.', '']


def Text(element):
    if element is None:
        return ''
    return re.sub(r'\s+', ' ', ''.join(element.itertext())).strip()


def FirstSentence(text):
    return re.split(r'(?<=[^.][a-z0-9")\]])\. ', text + ' ')[0].strip().rstrip('.')


def Overview(xml_dir):
    lines = list(HEADER)
    for group, title, intro in SUBSYSTEMS:
        path = '%s/group__%s.xml' % (xml_dir, group.replace('_', '__'))
        root = ET.parse(path).getroot()
        lines += ['## %s (`ardelix/%s.h`)' % (title, group), '']
        if intro:
            lines += [intro, '']
        for member in root.iter('memberdef'):
            kind = member.get('kind')
            if kind not in ('function', 'define'):
                continue
            name = member.find('name').text
            brief = Text(member.find('briefdescription')) or Text(member.find('detaileddescription'))
            if kind == 'define':
                signature = name
            else:
                params = [p.find('declname').text for p in member.findall('param')
                          if p.find('declname') is not None]
                signature = '%s(%s)' % (name, ', '.join(params))
            lines.append('- `%s` — %s' % (signature, FirstSentence(brief)))
        lines.append('')
    return '\n'.join(lines).rstrip('\n') + '\n'


def main():
    if len(sys.argv) == 4 and sys.argv[2] == '--check':
        wanted = Overview(sys.argv[1])
        with open(sys.argv[3], encoding='utf-8') as f:
            if f.read() != wanted:
                sys.exit('%s is out of date: run docs/reference/make_overview.py %s %s'
                         % (sys.argv[3], sys.argv[1], sys.argv[3]))
        return
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[2], 'w', encoding='utf-8') as f:
        f.write(Overview(sys.argv[1]))


main()
