#!/usr/bin/env python3
"""Structural check of a built Tallisk.exe, read without running it.

    python3 tests/release/check_pe.py <path to Tallisk.exe> [--arch i386|amd64]

The release build is a 32-bit exe (the default, --arch i386); the 64-bit build
is checked with --arch amd64. The file is read through pefile (pe_image.py)
and checked for: image kind, machine and GUI subsystem; the PE checksum
field (0, or the file's true checksum); imports from system DLLs only;
dialog 102 field by field; icon group 128; the manifest; the version block;
the framework strings; English (United States) on every resource. Each
check prints one line, the last line is "N passed, N failed", and the exit
status is 1 when any check failed.

Whether Windows XP can load the release executables is check_xp.py's part.
"""
import argparse
import fnmatch
import struct
import sys
import xml.etree.ElementTree as ET

from check_report import Report
from pe_image import (IMAGE_FILE_DLL, IMAGE_FILE_EXECUTABLE_IMAGE, RT_DIALOG, RT_GROUP_ICON, RT_ICON,
                      RT_MANIFEST, RT_VERSION, SUBSYSTEM_GUI, PeError, checksum, decode_dialog_ex,
                      decode_group_icon, decode_icon_image, imported_dlls, load, local_name, resources,
                      strings, version_info)

MACHINES = {"i386": (0x014C, 0x10B), "amd64": (0x8664, 0x20B)}  # machine, optional-header magic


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
    got_magic, got_machine = pe.OPTIONAL_HEADER.Magic, pe.FILE_HEADER.Machine
    characteristics, subsystem = pe.FILE_HEADER.Characteristics, pe.OPTIONAL_HEADER.Subsystem
    r.check(f"image is PE32{'+' if magic == 0x20B else ''} (magic {magic:#x})",
            got_magic == magic, f"magic {got_magic:#x}")
    r.check(f"machine is {arch} ({machine:#06x})", got_machine == machine, f"machine {got_machine:#06x}")
    r.check("image is an executable, not a DLL",
            characteristics & IMAGE_FILE_EXECUTABLE_IMAGE and not characteristics & IMAGE_FILE_DLL,
            f"characteristics {characteristics:#06x}")
    r.check("subsystem is Windows GUI (2)", subsystem == SUBSYSTEM_GUI, f"subsystem {subsystem}")


def check_checksum(r, pe):
    stored, computed = checksum(pe)
    # Windows checks the field only for drivers and boot files; a value that
    # is there must still be right, or tools that do check it refuse the file.
    state = "not set (0)" if stored == 0 else f"{stored:#010x}"
    r.check(f"PE checksum field {state} is 0 or the file's checksum",
            stored in (0, computed), f"field {stored:#010x}, file {computed:#010x}")


def check_imports(r, pe):
    dlls = imported_dlls(pe)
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


def check_version(r, pe, res):
    found = one_resource(res, RT_VERSION, 1)
    if not r.check("version block 1 present once", len(found) == 1, f"found {sorted(found, key=str)}"):
        return
    info = version_info(pe)
    ok = info is not None and info["key"] == "VS_VERSION_INFO" and info["fixed"]["Signature"] == 0xFEEF04BD
    if not r.check("version block has a fixed part", ok, f"read {info and info['key']!r}"):
        return
    fixed = info["fixed"]
    file_ms, file_ls = fixed["FileVersionMS"], fixed["FileVersionLS"]
    prod_ms, prod_ls = fixed["ProductVersionMS"], fixed["ProductVersionLS"]
    os_, ftype = fixed["FileOS"], fixed["FileType"]
    r.check("fixed file and product version 1.0.2.0",
            (file_ms, file_ls) == FIXED_VERSION and (prod_ms, prod_ls) == FIXED_VERSION,
            f"file {file_ms:#x}.{file_ls:#x}, product {prod_ms:#x}.{prod_ls:#x}")
    r.check("fixed file type VFT_APP, OS Win32",
            ftype == VFT_APP and os_ in (VOS_NT_WINDOWS32, VOS__WINDOWS32), f"type {ftype}, os {os_:#x}")
    tables = {k.lower(): v for k, v in info["tables"].items()}
    r.check("one string table, 040904e4", list(tables) == ["040904e4"], f"tables {list(tables)}")
    texts = tables.get("040904e4", {})
    wrong = {k: texts.get(k) for k in VERSION_STRINGS.keys() | texts.keys()
             if texts.get(k) != VERSION_STRINGS.get(k)}
    r.check("version strings are exactly the seven expected", not wrong, f"differing {wrong}")
    variables = {"Translation": info["translations"], **info.get("other_vars", {})}
    r.check("Translation is 0x0409 / 1252",
            variables == {"Translation": [(LANG_EN_US, 1252)]}, f"VarFileInfo {variables}")


def check_strings(r, pe):
    table = strings(pe)
    for sid, want in FRAMEWORK_STRINGS.items():
        got = table.get(sid)
        r.check(f"string {sid:#06x} is {want!r}", got == want, f"got {got!r}")


def check_languages(r, res):
    other = sorted((k for k in res if k[2] != LANG_EN_US), key=str)
    r.check("every resource is English (United States)", not other, f"other languages: {other}")


def run(path, arch):
    r = Report()
    try:
        pe = load(path)
        res = resources(pe)
    except PeError as e:
        r.check("readable PE file", False, str(e))
        return r
    checks = [(check_headers, pe, arch), (check_checksum, pe), (check_imports, pe)]
    checks += [(part, res) for part in (check_dialog, check_icon, check_manifest)]
    checks += [(check_version, pe, res), (check_strings, pe), (check_languages, res)]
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
