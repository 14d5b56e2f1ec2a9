"""A built executable read through pefile, in the shapes the structural
checks compare: imports, resources, the version block and the checksum.

pefile (Debian's python3-pefile) parses the PE itself. What it leaves as
bytes, the dialog template and the icon group, is decoded here.
"""
import struct
import sys

try:
    import pefile
except ImportError:
    # Debian's package installs for Debian's python3; an interpreter of
    # another origin found first on PATH (pyenv, a virtual environment) does
    # not look there.
    sys.path.append('/usr/lib/python3/dist-packages')
    try:
        import pefile
    except ImportError:
        sys.exit('pe_image: python3-pefile is not installed (scripts/install-deps.sh installs it)')

RT_ICON, RT_DIALOG, RT_STRING, RT_MESSAGETABLE, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 5, 6, 11, 14, 16, 24
IMAGE_FILE_EXECUTABLE_IMAGE, IMAGE_FILE_DLL = 0x0002, 0x2000
SUBSYSTEM_GUI, SUBSYSTEM_CONSOLE = 2, 3


class PeError(Exception):
    """The file or one of its resources is not what a PE image holds."""


def load(path):
    """The parsed image; PeError when pefile cannot read it as a PE."""
    try:
        return pefile.PE(str(path))
    except (OSError, pefile.PEFormatError) as e:
        raise PeError(str(e)) from e


def imports(pe):
    """[(dll, function name or ordinal number, delay-loaded)] in table order."""
    found = []
    for attribute, delayed in (('DIRECTORY_ENTRY_IMPORT', False), ('DIRECTORY_ENTRY_DELAY_IMPORT', True)):
        for entry in getattr(pe, attribute, []):
            dll = entry.dll.decode('latin-1')
            for symbol in entry.imports:
                name = symbol.name.decode('latin-1') if symbol.name is not None else symbol.ordinal
                found.append((dll, name, delayed))
    return found


def imported_dlls(pe):
    """Names of the DLLs in the import and the delay-load import tables."""
    names = []
    for attribute in ('DIRECTORY_ENTRY_IMPORT', 'DIRECTORY_ENTRY_DELAY_IMPORT'):
        names += [entry.dll.decode('latin-1') for entry in getattr(pe, attribute, [])]
    return names


def resources(pe):
    """{(type, name, language): bytes}; type and name are ints or strings."""
    found = {}
    root = getattr(pe, 'DIRECTORY_ENTRY_RESOURCE', None)
    if root is None:
        return found

    def key(entry):
        return entry.id if entry.name is None else str(entry.name)

    for kind in root.entries:
        if not hasattr(kind, 'directory'):
            raise PeError(f'resource type {key(kind)} has no name level')
        for name in kind.directory.entries:
            if not hasattr(name, 'directory'):
                raise PeError(f'resource {key(kind)}/{key(name)} has no language level')
            for language in name.directory.entries:
                if not hasattr(language, 'data'):
                    raise PeError('resource tree deeper than type/name/language')
                found[(key(kind), key(name), language.id)] = pe.get_data(
                    language.data.struct.OffsetToData, language.data.struct.Size)
    return found


def strings(pe):
    """{string id: text} of every string table."""
    found = {}
    root = getattr(pe, 'DIRECTORY_ENTRY_RESOURCE', None)
    for kind in root.entries if root else []:
        if kind.id == RT_STRING:
            for block in kind.directory.entries:
                found.update(block.directory.strings)
    return found


def decode_message_table(data):
    """[(message ID, text)] of a message table resource, in block order;
    each text as stored, its padding and trailing line end taken off."""
    (blocks,) = struct.unpack_from('<I', data, 0)
    found = []
    for block in range(blocks):
        low, high, offset = struct.unpack_from('<III', data, 4 + 12 * block)
        for message_id in range(low, high + 1):
            length, flags = struct.unpack_from('<HH', data, offset)
            if length < 4 or offset + length > len(data):
                raise PeError(f'message {message_id} runs past its table')
            raw = data[offset + 4:offset + length]
            text = raw.decode('utf-16-le') if flags & 1 else raw.decode('latin-1')
            found.append((message_id, text.rstrip('\0').rstrip('\r\n')))
            offset += length
    return found


def version_info(pe):
    """The version block as {'fixed': {field: int}, 'tables': {table key:
    {name: text}}, 'translations': [(language, code page)]}, or None."""
    if not getattr(pe, 'VS_FIXEDFILEINFO', None):
        return None
    fixed = pe.VS_FIXEDFILEINFO[0]
    info = {'key': pe.VS_VERSIONINFO[0].Key.decode('latin-1'),
            'fixed': {field: getattr(fixed, field) for field in _FIXED_FIELDS},
            'tables': {}, 'translations': []}
    for block in (pe.FileInfo[0] if pe.FileInfo else []):
        for table in getattr(block, 'StringTable', []):
            info['tables'][table.LangID.decode('latin-1')] = {
                name.decode('utf-8'): value.decode('utf-8') for name, value in table.entries.items()}
        for var in getattr(block, 'Var', []):
            for name, value in var.entry.items():
                if name == b'Translation':
                    # pefile renders each pair as "0xLLLL 0xCCCC".
                    words = [int(word, 16) for word in value.split()]
                    info['translations'] += list(zip(words[0::2], words[1::2]))
                else:
                    info.setdefault('other_vars', {})[name.decode('latin-1')] = value
    return info


_FIXED_FIELDS = ('Signature', 'StrucVersion', 'FileVersionMS', 'FileVersionLS', 'ProductVersionMS',
                 'ProductVersionLS', 'FileFlagsMask', 'FileFlags', 'FileOS', 'FileType', 'FileSubtype',
                 'FileDateMS', 'FileDateLS')


def checksum(pe):
    """(checksum stored in the optional header, checksum of the file)."""
    return pe.OPTIONAL_HEADER.CheckSum, pe.generate_checksum()


def local_name(tag):
    """An XML tag without its {namespace}."""
    return tag.rsplit('}', 1)[-1]


# ---------------------------------------------------------------------------
# Resource formats pefile hands over as bytes


class Cursor:
    """Sequential little-endian reads over one resource's bytes."""

    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            raise PeError(f'resource ends early at byte {self.pos}')
        values = struct.unpack_from('<' + fmt, self.data, self.pos)
        self.pos += size
        return values if len(values) > 1 else values[0]

    def wstring(self):
        chars = []
        while (c := self.take('H')) != 0:
            chars.append(c)
        return struct.pack(f'<{len(chars)}H', *chars).decode('utf-16-le', 'surrogatepass')

    def sz_or_ord(self):
        """None, an ordinal (int) or a string, as dialog templates store them."""
        first = self.take('H')
        if first == 0:
            return None
        if first == 0xFFFF:
            return self.take('H')
        self.pos -= 2
        return self.wstring()

    def align(self, n):
        self.pos += -self.pos % n


def decode_dialog_ex(data):
    """An extended dialog template as a dict; 'items' holds its controls."""
    c = Cursor(data)
    d = {}
    d['version'], d['signature'], d['help_id'], d['exstyle'], d['style'], count = c.take('HHIIIH')
    d['x'], d['y'], d['cx'], d['cy'] = c.take('hhhh')
    d['menu'], d['class'], d['caption'] = c.sz_or_ord(), c.sz_or_ord(), c.wstring()
    if d['style'] & 0x40:  # DS_SETFONT (DS_SHELLFONT includes it)
        d['point_size'], d['weight'], d['italic'], d['charset'] = c.take('HHBB')
        d['typeface'] = c.wstring()
    d['items'] = []
    for _ in range(count):
        c.align(4)
        item = {}
        item['help_id'], item['exstyle'], item['style'] = c.take('III')
        item['x'], item['y'], item['cx'], item['cy'], item['id'] = c.take('hhhhi')
        item['class'], item['text'] = c.sz_or_ord(), c.sz_or_ord()
        item['extra'] = c.take('H')
        c.pos += item['extra']
        d['items'].append(item)
    # Only alignment padding may follow the last control.
    d['trailing'] = data[c.pos:]
    return d


def decode_group_icon(data):
    """Entries of an icon group: (width, height, colours, planes, bpp, size, icon id)."""
    c = Cursor(data)
    reserved, kind, count = c.take('HHH')
    if (reserved, kind) != (0, 1):
        raise PeError('not an icon group')
    entries = []
    for _ in range(count):
        width, height, colours, _, planes, bpp, size, icon_id = c.take('BBBBHHIH')
        entries.append((width or 256, height or 256, colours, planes, bpp, size, icon_id))
    return entries


def decode_icon_image(data):
    """(width, height, bpp, expected size) from a device-independent icon image."""
    header, width, height, planes, bpp, compression = Cursor(data).take('IiiHHI')
    if header != 40 or compression != 0 or planes != 1:
        raise PeError('icon image is not an uncompressed DIB')
    palette = 4 * (1 << bpp) if bpp <= 8 else 0
    rows = height // 2
    colour = (width * bpp + 31) // 32 * 4 * rows
    mask = (width + 31) // 32 * 4 * rows
    return width, height, bpp, 40 + palette + colour + mask
