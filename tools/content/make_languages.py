#!/usr/bin/env python3
"""Writes the localisation document both programs carry (UTF-8 with a byte-order mark) from the
translation table tools/content/localisation/languages.json.

    make_languages.py <languages.json> <out.xml>

The document: a "Root" element holding "Languages" (one "Language" a language: tag, Windows code page,
name) and one "TextBlock" a block, whose "Var" elements are keyed by the English source text and hold one
"String" a language. Each block ends with an entry whose source and translations are empty, so that
translating an empty window text finds it. Attribute values escape '&', '"' and line breaks; '<' and '>'
stay as they are (the link markup of the settings dialog), which the programs' XML reader accepts.
"""
import json
import sys


def attribute(text):
    return (text.replace('&', '&amp;').replace('"', '&quot;')
            .replace('\r', '&#xd;').replace('\n', '&#xa;').replace('\t', '&#x9;'))


def check(table):
    tags = [lang['tag'] for lang in table['languages']]
    for lang in table['languages']:
        'x'.encode('cp%d' % lang['codepage'])  # an unknown code page fails here
    for block in table['blocks']:
        seen = set()
        for entry in block['entries']:
            source = entry.get('en')
            if not source:
                raise SystemExit('block %r: an entry without its English text: %r' % (block['tag'], entry))
            if source in seen:
                raise SystemExit('block %r: %r is listed twice' % (block['tag'], source))
            seen.add(source)
            if sorted(entry) != sorted(tags):
                raise SystemExit('block %r, %r: languages %s, expected %s' % (block['tag'], source,
                                                                             sorted(entry), sorted(tags)))
            for lang in table['languages']:
                text = entry[lang['tag']]
                try:
                    text.encode('cp%d' % lang['codepage'])
                except UnicodeEncodeError as e:
                    raise SystemExit('block %r, %r: the %s text %r does not fit code page %d: %s'
                                     % (block['tag'], source, lang['tag'], text, lang['codepage'], e))
                if text.count('%') != source.count('%'):
                    raise SystemExit('block %r, %r: the %s text %r has other format fields'
                                     % (block['tag'], source, lang['tag'], text))


def document(table):
    tags = [lang['tag'] for lang in table['languages']]
    out = ['<?xml version="1.0" encoding="utf-8"?>', '<Root>', '  <Languages>']
    for lang in table['languages']:
        out.append('    <Language Tag="%s" Codepage="%d" Name="%s" />'
                   % (attribute(lang['tag']), lang['codepage'], attribute(lang['name'])))
    out.append('  </Languages>')
    for block in table['blocks']:
        out.append('  <TextBlock Tag="%s">' % attribute(block['tag']))
        for entry in block['entries'] + [{tag: '' for tag in tags}]:
            out.append('    <Var Tag="%s">' % attribute(entry['en']))
            for tag in tags:
                out.append('      <String Lang="%s" Text="%s" />' % (tag, attribute(entry[tag])))
            out.append('    </Var>')
        out.append('  </TextBlock>')
    out.append('</Root>')
    return '\ufeff' + '\r\n'.join(out) + '\r\n'


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    with open(sys.argv[1], encoding='utf-8') as f:
        table = json.load(f)
    check(table)
    with open(sys.argv[2], 'w', encoding='utf-8', newline='') as f:
        f.write(document(table))


if __name__ == '__main__':
    main()
