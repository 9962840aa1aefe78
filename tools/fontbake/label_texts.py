"""The characters the game's labels can show, collected from the C++ sources of the folders that make labels.

A label's text is either a string literal in those sources (the save notice in ja, en and zh, " / 5 ページ")
or a number the game formats at run time; so the set is every character of every string literal there, plus
printable ASCII for the numbers and the odd sign. Collecting from the sources, rather than keeping a list,
means a new text cannot miss its glyphs: the font bake subsets to this set and fails on what the font lacks.
Comments are skipped (they are not drawn), and so are character literals.
"""
import os

# The folders whose code makes labels, relative to the repository: the scenes, the shell and the state they show.
LABEL_FOLDERS = ('scenes', 'shell', 'state')
SOURCE_SUFFIXES = ('.cpp', '.h')

# Numbers, slashes and spaces are formatted at run time; all of printable ASCII costs a few kilobytes.
ALWAYS = frozenset(chr(c) for c in range(0x20, 0x7F))

_SIMPLE_ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', 'a': '\a', 'b': '\b', 'f': '\f', 'v': '\v', '0': '\0',
                   '\\': '\\', '"': '"', "'": "'", '?': '?'}


class SourceError(ValueError):
    pass


_RAW_PREFIXES = ('R', 'u8R', 'uR', 'UR', 'LR')


def _prefix_before(text, i):
    """The identifier-like run right before text[i]: a literal's encoding prefix, if any."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == '_'):
        j -= 1
    return text[j:i]


def _decode_escape(text, i):
    """The character of the escape starting at text[i] (just after the backslash) and the index after it."""
    c = text[i]
    if c == 'x':
        j = i + 1
        while j < len(text) and text[j] in '0123456789abcdefABCDEF':
            j += 1
        if j == i + 1:
            raise SourceError('\\x without hex digits')
        return chr(int(text[i + 1:j], 16)), j
    if c in 'uU':
        n = 4 if c == 'u' else 8
        digits = text[i + 1:i + 1 + n]
        if len(digits) != n:
            raise SourceError('short \\%s escape' % c)
        return chr(int(digits, 16)), i + 1 + n
    if c in '01234567':
        j = i
        while j < len(text) and j < i + 3 and text[j] in '01234567':
            j += 1
        return chr(int(text[i:j], 8)), j
    if c in _SIMPLE_ESCAPES:
        return _SIMPLE_ESCAPES[c], i + 1
    raise SourceError('unknown escape \\%s' % c)


def string_literals(text):
    """The decoded string literals of one C++ source text, in order (comments and character literals skipped;
    a u8/u/U/L prefix and raw strings understood)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            if j < 0:
                raise SourceError('unterminated comment')
            i = j + 2
        elif c == '"':
            raw = _prefix_before(text, i) in _RAW_PREFIXES
            if raw:
                open_paren = text.find('(', i)
                if open_paren < 0:
                    raise SourceError('raw string without (')
                delimiter = ')' + text[i + 1:open_paren] + '"'
                end = text.find(delimiter, open_paren)
                if end < 0:
                    raise SourceError('unterminated raw string')
                out.append(text[open_paren + 1:end])
                i = end + len(delimiter)
                continue
            j = i + 1
            chars = []
            while True:
                if j >= n or text[j] == '\n':
                    raise SourceError('unterminated string literal')
                if text[j] == '"':
                    break
                if text[j] == '\\':
                    ch, j = _decode_escape(text, j + 1)
                    chars.append(ch)
                else:
                    chars.append(text[j])
                    j += 1
            out.append(''.join(chars))
            i = j + 1
        elif c == "'":
            # A digit separator (1'000) follows a digit; a character literal is skipped whole.
            if i > 0 and text[i - 1].isalnum():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == '\\' else 1
            i = j + 1
        else:
            i += 1
    return out


def source_files(folders):
    for folder in folders:
        if not os.path.isdir(folder):  # a folder renamed away would otherwise take its texts out silently
            raise SourceError('%s: no such folder' % folder)
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(root, name)


def label_characters(repo):
    """ALWAYS plus every printable character of the string literals in the C++ files of LABEL_FOLDERS."""
    chars = set(ALWAYS)
    for path in source_files(os.path.join(repo, folder) for folder in LABEL_FOLDERS):
        with open(path, encoding='utf-8') as f:
            text = f.read()
        try:
            literals = string_literals(text)
        except SourceError as e:
            raise SourceError('%s: %s' % (path, e)) from None
        for literal in literals:
            chars.update(ch for ch in literal if ch.isprintable())
    return chars
