#!/usr/bin/env python3
"""Structural check of a built Tallisk.exe, read without running it.

    python3 tests/release/check_pe.py <path to Tallisk.exe> [--arch i386|amd64]

The release build is a 32-bit exe (the default, --arch i386); the 64-bit build
is checked with --arch amd64. The file is read by the small PE reader below
(standard library only) and checked for: image kind, machine and GUI
subsystem; imports from system DLLs only; dialog 102 field by field; icon
group 128; the manifest; the version block; the framework strings; English
(United States) on every resource. Each check prints one line, the last line
is "N passed, N failed", and the exit status is 1 when any check failed.

The reader and the resource decoders can be imported by other tests
(`PeFile`, `decode_dialog_ex`, `decode_version`, ...).
"""
import argparse
import fnmatch
import struct
import sys
import xml.etree.ElementTree as ET

# ---------------------------------------------------------------------------
# PE reader


class PeError(Exception):
    """The file is not a PE image this reader understands."""


RT_ICON, RT_DIALOG, RT_STRING, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 5, 6, 14, 16, 24
MACHINES = {"i386": (0x014C, 0x10B), "amd64": (0x8664, 0x20B)}  # machine, optional-header magic
IMAGE_FILE_EXECUTABLE_IMAGE, IMAGE_FILE_DLL = 0x0002, 0x2000


class PeFile:
    """Headers, imports and resources of a PE image held in memory."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise PeError("no MZ header")
        pe = self._unpack("<I", 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        (self.machine, sections, _, _, _, opt_size,
         self.characteristics) = self._unpack("<HHIIIHH", pe + 4)
        opt = pe + 24
        self.magic = self._unpack("<H", opt)[0]
        if self.magic not in (0x10B, 0x20B):
            raise PeError(f"unknown optional header magic {self.magic:#x}")
        self.subsystem = self._unpack("<H", opt + 68)[0]
        # The data directories follow the fixed part, which PE32+ widens.
        dirs = opt + (96 if self.magic == 0x10B else 112)
        count = self._unpack("<I", dirs - 4)[0]
        self.directories = [self._unpack("<II", dirs + 8 * i) for i in range(min(count, 16))]
        self.sections = []
        for i in range(sections):
            name, vsize, va, raw_size, raw = self._unpack("<8sIIII", opt + opt_size + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode("latin-1"), va,
                                  max(vsize, raw_size), raw, raw_size))

    def _unpack(self, fmt, offset):
        size = struct.calcsize(fmt)
        if offset < 0 or offset + size > len(self.data):
            raise PeError(f"read past the end of the file at {offset:#x}")
        return struct.unpack_from(fmt, self.data, offset)

    def offset(self, rva):
        for _, va, span, raw, raw_size in self.sections:
            if va <= rva < va + span:
                if rva - va >= raw_size:
                    raise PeError(f"RVA {rva:#x} lies in uninitialised data")
                return raw + rva - va
        raise PeError(f"RVA {rva:#x} is in no section")

    def read(self, rva, size):
        start = self.offset(rva)
        if start + size > len(self.data):
            raise PeError(f"{size} bytes at RVA {rva:#x} run past the end of the file")
        return self.data[start:start + size]

    def cstring(self, rva):
        start = self.offset(rva)
        end = self.data.find(b"\0", start)
        if end < 0:
            raise PeError(f"unterminated name at RVA {rva:#x}")
        return self.data[start:end].decode("latin-1")

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def imported_dlls(self):
        """Names of the DLLs in the import and the delay-load import tables."""
        names = []
        rva, _ = self.directory(1)
        while rva:
            descriptor = struct.unpack("<IIIII", self.read(rva, 20))
            if not any(descriptor):
                break
            names.append(self.cstring(descriptor[3]))
            rva += 20
        rva, _ = self.directory(13)
        while rva:
            descriptor = struct.unpack("<8I", self.read(rva, 32))
            if not any(descriptor):
                break
            names.append(self.cstring(descriptor[1]))
            rva += 32
        return names

    def resources(self):
        """{(type, name, language): bytes}; type and name are ints or strings."""
        base, _ = self.directory(2)
        found = {}
        if base:
            self._walk(base, 0, (), found)
        return found

    def _walk(self, base, offset, path, found):
        named, numbered = struct.unpack("<12xHH", self.read(base + offset, 16))
        for i in range(named + numbered):
            key, target = struct.unpack("<II", self.read(base + offset + 16 + 8 * i, 8))
            if key & 0x80000000:
                length = struct.unpack("<H", self.read(base + (key & 0x7FFFFFFF), 2))[0]
                key = self.read(base + (key & 0x7FFFFFFF) + 2, 2 * length).decode("utf-16-le")
            if target & 0x80000000:
                if len(path) >= 2:
                    raise PeError("resource tree deeper than type/name/language")
                self._walk(base, target & 0x7FFFFFFF, path + (key,), found)
            else:
                if len(path) != 2:
                    raise PeError("resource data outside a type/name/language leaf")
                rva, size = struct.unpack("<II", self.read(base + target, 8))
                found[path + (key,)] = self.read(rva, size)


# ---------------------------------------------------------------------------
# Resource decoders


class Cursor:
    """Sequential little-endian reads over one resource's bytes."""

    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            raise PeError(f"resource ends early at byte {self.pos}")
        values = struct.unpack_from("<" + fmt, self.data, self.pos)
        self.pos += size
        return values if len(values) > 1 else values[0]

    def wstring(self):
        chars = []
        while (c := self.take("H")) != 0:
            chars.append(c)
        return struct.pack(f"<{len(chars)}H", *chars).decode("utf-16-le", "surrogatepass")

    def sz_or_ord(self):
        """None, an ordinal (int) or a string, as dialog templates store them."""
        first = self.take("H")
        if first == 0:
            return None
        if first == 0xFFFF:
            return self.take("H")
        self.pos -= 2
        return self.wstring()

    def align(self, n):
        self.pos += -self.pos % n


def decode_dialog_ex(data):
    """An extended dialog template as a dict; 'items' holds its controls."""
    c = Cursor(data)
    d = {}
    d["version"], d["signature"], d["help_id"], d["exstyle"], d["style"], count = c.take("HHIIIH")
    d["x"], d["y"], d["cx"], d["cy"] = c.take("hhhh")
    d["menu"], d["class"], d["caption"] = c.sz_or_ord(), c.sz_or_ord(), c.wstring()
    if d["style"] & 0x40:  # DS_SETFONT (DS_SHELLFONT includes it)
        d["point_size"], d["weight"], d["italic"], d["charset"] = c.take("HHBB")
        d["typeface"] = c.wstring()
    d["items"] = []
    for _ in range(count):
        c.align(4)
        item = {}
        item["help_id"], item["exstyle"], item["style"] = c.take("III")
        item["x"], item["y"], item["cx"], item["cy"], item["id"] = c.take("hhhhi")
        item["class"], item["text"] = c.sz_or_ord(), c.sz_or_ord()
        item["extra"] = c.take("H")
        c.pos += item["extra"]
        d["items"].append(item)
    # Only alignment padding may follow the last control.
    d["trailing"] = data[c.pos:]
    return d


def decode_group_icon(data):
    """Entries of an icon group: (width, height, colours, planes, bpp, size, icon id)."""
    c = Cursor(data)
    reserved, kind, count = c.take("HHH")
    if (reserved, kind) != (0, 1):
        raise PeError("not an icon group")
    entries = []
    for _ in range(count):
        width, height, colours, _, planes, bpp, size, icon_id = c.take("BBBBHHIH")
        entries.append((width or 256, height or 256, colours, planes, bpp, size, icon_id))
    return entries


def decode_icon_image(data):
    """(width, height, bpp, expected size) from a device-independent icon image."""
    header, width, height, planes, bpp, compression = struct.unpack_from("<IiiHHI", data)
    if header != 40 or compression != 0 or planes != 1:
        raise PeError("icon image is not an uncompressed DIB")
    palette = 4 * (1 << bpp) if bpp <= 8 else 0
    rows = height // 2
    colour = (width * bpp + 31) // 32 * 4 * rows
    mask = (width + 31) // 32 * 4 * rows
    return width, height, bpp, 40 + palette + colour + mask


def decode_string_block(data):
    """The 16 length-prefixed strings of one string-table block."""
    c = Cursor(data)
    strings = []
    for _ in range(16):
        length = c.take("H")
        strings.append(data[c.pos:c.pos + 2 * length].decode("utf-16-le"))
        c.pos += 2 * length
    return strings


def decode_version(data):
    """A version block as nested (key, type, value bytes, children) nodes."""

    def node(start):
        length, value_length, kind = struct.unpack_from("<HHH", data, start)
        if length < 6 or start + length > len(data):
            raise PeError(f"bad version node length {length} at byte {start}")
        c = Cursor(data[:start + length])
        c.pos = start + 6
        key = c.wstring()
        c.align(4)
        # Text values count characters, binary values bytes.
        size = value_length * 2 if kind == 1 else value_length
        value = data[c.pos:c.pos + size]
        c.pos += size
        children = []
        while True:
            c.align(4)
            if c.pos >= start + length:
                break
            child, c.pos = node(c.pos)
            children.append(child)
        return (key, kind, value, children), start + length

    root, _ = node(0)
    return root


def version_text(value):
    text = value.decode("utf-16-le")
    return text[:-1] if text.endswith("\0") else text


# ---------------------------------------------------------------------------
# What the release must contain

BUTTON, EDIT, STATIC, COMBOBOX = 0x80, 0x81, 0x82, 0x85
CLASS_NAMES = {BUTTON: "button", EDIT: "edit", STATIC: "static", COMBOBOX: "combobox"}

DIALOG = {
    "signature": 0xFFFF, "version": 1, "style": 0x90C800C8, "exstyle": 0x00040000,
    "x": 0, "y": 0, "cx": 237, "cy": 222, "caption": "Verrin Systems - Tallisk",
    "point_size": 8, "typeface": "MS Shell Dlg", "weight": 400, "italic": 0, "charset": 1,
}
# id, class, text, x, y, cx, cy, style; in template (tab) order.
CONTROLS = [
    (1001, COMBOBOX, "", 7, 19, 113, 119, 0x50210103),
    (1000, BUTTON, "C&heck", 128, 18, 50, 14, 0x58010000),
    (1003, BUTTON, "&Copy", 180, 18, 50, 14, 0x58010000),
    (-1, STATIC, "Results", 7, 33, 60, 8, 0x50020000),
    (1002, EDIT, "", 7, 47, 223, 168, 0x50B10884),
    (-1, STATIC, "Aspen Version", 7, 9, 60, 8, 0x50020000),
    (1, BUTTON, "Exit", 7, 201, 50, 14, 0x40010001),
    (2, BUTTON, "Cancel", 61, 201, 50, 14, 0x40010000),
]

VERSION_STRINGS = {
    "CompanyName": "Verrin Systems, Inc.",
    "FileDescription": "Install requirements checker for Aspen Plus",
    "FileVersion": "1.0.3.0",
    "InternalName": "Tallisk.exe",
    "OriginalFilename": "Tallisk.exe",
    "ProductName": "Tallisk",
    "ProductVersion": "1.0.3.0",
}
FIXED_VERSION = (0x00010000, 0x00020000)  # 1.0.2.0 as most and least significant halves
VOS_NT_WINDOWS32, VOS__WINDOWS32, VFT_APP = 0x00040004, 0x00000004, 1

FRAMEWORK_STRINGS = {
    0xF100: "Out of memory.",
    0xF101: "Failed to launch help.",
    0xF102: "An unexpected error occurred.",
}

SYSTEM_DLLS = ["kernel32.dll", "user32.dll", "advapi32.dll", "gdi32.dll", "msvcrt.dll",
               "ucrtbase.dll", "shell32.dll", "comdlg32.dll", "api-ms-win-crt-*.dll"]
LANG_EN_US = 0x0409
MANIFEST_ELEMENTS = {"assembly", "trustInfo", "security", "requestedPrivileges",
                     "requestedExecutionLevel"}


# ---------------------------------------------------------------------------
# Checks


class Report:
    def __init__(self):
        self.passed = self.failed = 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            print(f"ok   {name}")
        else:
            self.failed += 1
            print(f"FAIL {name}" + (f": {detail}" if detail else ""))
        return ok


def differences(actual, expected):
    """'field: got X, want Y' for each expected field that differs."""
    wrong = []
    for key, want in expected.items():
        got = actual.get(key)
        if got != want:
            show = (lambda v: f"{v:#x}") if key.endswith("style") and isinstance(got, int) else repr
            wrong.append(f"{key}: got {show(got)}, want {show(want)}")
    return "; ".join(wrong)


def one_resource(res, kind, name):
    return {k: v for k, v in res.items() if k[0] == kind and k[1] == name}


def check_headers(r, pe, arch):
    machine, magic = MACHINES[arch]
    r.check(f"image is PE32{'+' if magic == 0x20B else ''} (magic {magic:#x})",
            pe.magic == magic, f"magic {pe.magic:#x}")
    r.check(f"machine is {arch} ({machine:#06x})", pe.machine == machine, f"machine {pe.machine:#06x}")
    r.check("image is an executable, not a DLL",
            pe.characteristics & IMAGE_FILE_EXECUTABLE_IMAGE and not pe.characteristics & IMAGE_FILE_DLL,
            f"characteristics {pe.characteristics:#06x}")
    r.check("subsystem is Windows GUI (2)", pe.subsystem == 2, f"subsystem {pe.subsystem}")


def check_imports(r, pe):
    dlls = pe.imported_dlls()
    foreign = [d for d in dlls if not any(fnmatch.fnmatch(d.lower(), p) for p in SYSTEM_DLLS)]
    r.check("imports come only from system DLLs", dlls and not foreign,
            f"not system DLLs: {foreign}" if foreign else "no imports found")


def check_dialog(r, res):
    found = one_resource(res, RT_DIALOG, 102)
    if not r.check("dialog 102 present once", len(found) == 1, f"found {sorted(found, key=str)}"):
        return
    d = decode_dialog_ex(next(iter(found.values())))
    r.check("dialog 102 header", not differences(d, DIALOG), differences(d, DIALOG))
    r.check("dialog 102 has no menu, class or help id",
            (d["menu"], d["class"], d["help_id"]) == (None, None, 0),
            f"menu {d['menu']!r}, class {d['class']!r}, help id {d['help_id']}")
    r.check(f"dialog 102 has {len(CONTROLS)} controls", len(d["items"]) == len(CONTROLS),
            f"has {len(d['items'])}")
    for index, (cid, cls, text, x, y, cx, cy, style) in enumerate(CONTROLS):
        if index >= len(d["items"]):
            break
        item = dict(d["items"][index])
        # A compiler may store the class as its atom or by name.
        if isinstance(item["class"], str) and item["class"].lower() == CLASS_NAMES[cls]:
            item["class"] = cls
        item["text"] = item["text"] if item["text"] is not None else ""
        want = {"id": cid, "class": cls, "text": text, "x": x, "y": y, "cx": cx, "cy": cy,
                "style": style, "exstyle": 0, "help_id": 0, "extra": 0}
        r.check(f"dialog 102 control {index + 1}: {cid} {CLASS_NAMES[cls]} {text!r} style {style:#010x}",
                not differences(item, want), differences(item, want))
    r.check("dialog 102 ends after its last control",
            len(d["trailing"]) < 4 and not d["trailing"].strip(b"\0"),
            f"{len(d['trailing'])} bytes follow")


def check_icon(r, res):
    found = one_resource(res, RT_GROUP_ICON, 128)
    if not r.check("icon group 128 present once", len(found) == 1, f"found {sorted(found, key=str)}"):
        return
    entries = decode_group_icon(next(iter(found.values())))
    shapes = [(w, h, colours, planes, bpp) for w, h, colours, planes, bpp, _, _ in entries]
    want = [(32, 32, 16, 1, 4), (16, 16, 16, 1, 4)]
    r.check("icon group 128 holds 32x32 and 16x16 at 16 colours (4 bpp)", shapes == want,
            f"entries (w, h, colours, planes, bpp): {shapes}")
    for w, h, _, _, bpp, size, icon_id in entries:
        images = one_resource(res, RT_ICON, icon_id)
        if not r.check(f"icon image {icon_id} ({w}x{h}) present", len(images) == 1,
                       f"found {sorted(images, key=str)}"):
            continue
        image = next(iter(images.values()))
        try:
            got = decode_icon_image(image)
        except (PeError, struct.error) as e:
            r.check(f"icon image {icon_id} is a {w}x{h} 4 bpp image with its mask", False, str(e))
            continue
        r.check(f"icon image {icon_id} is a {w}x{h} 4 bpp image with its mask",
                got[:3] == (w, 2 * h, 4) and got[3] == len(image) == size,
                f"width, height, bpp {got[:3]}, size {len(image)} (group says {size}, layout needs {got[3]})")


def local_name(tag):
    """An XML tag without its {namespace}."""
    return tag.rsplit("}", 1)[-1]


def check_manifest(r, res):
    found = {k: v for k, v in res.items() if k[0] == RT_MANIFEST}
    if not r.check("one manifest, id 1", list(k[1] for k in found) == [1], f"found {sorted(found, key=str)}"):
        return
    text = next(iter(found.values())).decode("utf-8-sig")
    try:
        root = ET.fromstring(text)
    except ET.ParseError as e:
        r.check("manifest is well-formed XML", False, str(e))
        return
    levels = [e.attrib for e in root.iter() if local_name(e.tag) == "requestedExecutionLevel"]
    r.check('manifest requests level "asInvoker" with uiAccess "false"',
            levels == [{"level": "asInvoker", "uiAccess": "false"}], f"requestedExecutionLevel {levels}")
    r.check("manifest has no common controls dependency",
            "Microsoft.Windows.Common-Controls" not in text)
    extra = sorted({local_name(e.tag) for e in root.iter()} - MANIFEST_ELEMENTS)
    r.check("manifest holds nothing beyond the execution level", not extra, f"extra elements {extra}")


def check_version(r, res):
    found = one_resource(res, RT_VERSION, 1)
    if not r.check("version block 1 present once", len(found) == 1, f"found {sorted(found, key=str)}"):
        return
    key, _, fixed, children = decode_version(next(iter(found.values())))
    ok = key == "VS_VERSION_INFO" and len(fixed) == 52 and struct.unpack_from("<I", fixed)[0] == 0xFEEF04BD
    if not r.check("version block has a fixed part", ok, f"key {key!r}, {len(fixed)} bytes"):
        return
    (_, _, file_ms, file_ls, prod_ms, prod_ls, _, _, os_, ftype, _, _, _) = struct.unpack("<13I", fixed)
    r.check("fixed file and product version 1.0.2.0",
            (file_ms, file_ls) == FIXED_VERSION and (prod_ms, prod_ls) == FIXED_VERSION,
            f"file {file_ms:#x}.{file_ls:#x}, product {prod_ms:#x}.{prod_ls:#x}")
    r.check("fixed file type VFT_APP, OS Win32",
            ftype == VFT_APP and os_ in (VOS_NT_WINDOWS32, VOS__WINDOWS32), f"type {ftype}, os {os_:#x}")
    blocks = {k: c for k, _, _, c in children}
    tables = {k.lower(): c for k, _, _, c in blocks.get("StringFileInfo", [])}
    r.check("one string table, 040904e4", list(tables) == ["040904e4"], f"tables {list(tables)}")
    strings = {k: version_text(v) for k, _, v, _ in tables.get("040904e4", [])}
    wrong = {k: strings.get(k) for k in VERSION_STRINGS.keys() | strings.keys()
             if strings.get(k) != VERSION_STRINGS.get(k)}
    r.check("version strings are exactly the seven expected", not wrong, f"differing {wrong}")
    variables = {k: v for k, _, v, _ in blocks.get("VarFileInfo", [])}
    r.check("Translation is 0x0409 / 1252",
            variables == {"Translation": struct.pack("<HH", LANG_EN_US, 1252)}, f"VarFileInfo {variables}")


def check_strings(r, res):
    for sid, want in FRAMEWORK_STRINGS.items():
        block = one_resource(res, RT_STRING, (sid >> 4) + 1)
        got = decode_string_block(next(iter(block.values())))[sid & 15] if len(block) == 1 else None
        r.check(f"string {sid:#06x} is {want!r}", got == want, f"got {got!r}")


def check_languages(r, res):
    other = sorted((k for k in res if k[2] != LANG_EN_US), key=str)
    r.check("every resource is English (United States)", not other, f"other languages: {other}")


def run(path, arch):
    r = Report()
    try:
        with open(path, "rb") as f:
            pe = PeFile(f.read())
        res = pe.resources()
    except (OSError, PeError, struct.error) as e:
        r.check("readable PE file", False, str(e))
        return r
    checks = [(check_headers, pe, arch), (check_imports, pe)]
    checks += [(part, res) for part in
               (check_dialog, check_icon, check_manifest, check_version, check_strings, check_languages)]
    for check, *args in checks:
        try:
            check(r, *args)
        except (PeError, struct.error, UnicodeDecodeError) as e:
            r.check(f"{check.__name__} decodes the file", False, str(e))
    return r


def main():
    parser = argparse.ArgumentParser(description="Structural check of a built Tallisk.exe.")
    parser.add_argument("exe")
    parser.add_argument("--arch", choices=sorted(MACHINES), default="i386")
    args = parser.parse_args()
    r = run(args.exe, args.arch)
    print(f"{r.passed} passed, {r.failed} failed")
    return 1 if r.failed else 0


if __name__ == "__main__":
    sys.exit(main())
