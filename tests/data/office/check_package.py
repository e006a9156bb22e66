"""Checks an Office Open XML or XMind package the way a strict reader would.

usage: check_package.py FILE
Prints "ok" and exits 0, or prints the problems and exits 1: the archive must test
clean, hold no folder entries and no duplicate names, give every part a content type
(when it has a content-types part), and every internal relationship target must name
a part that exists.
"""
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

CT = "{http://schemas.openxmlformats.org/package/2006/content-types}"
REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"

problems = []
with zipfile.ZipFile(sys.argv[1]) as package:
    bad = package.testzip()
    if bad is not None:
        problems.append("bad CRC in " + bad)
    names = package.namelist()
    if len(names) != len(set(names)):
        problems.append("duplicate entry names")
    for name in names:
        if name.endswith("/"):
            problems.append("folder entry " + name)
    for info in package.infolist():
        if info.compress_type != zipfile.ZIP_STORED:
            problems.append("compressed entry " + info.filename)
        if not info.flag_bits & 0x800:
            problems.append("name not flagged UTF-8: " + info.filename)
    parts = set(names)
    # Every XML part must be well-formed.
    for name in names:
        if name.endswith(".xml") or name.endswith(".rels"):
            try:
                ET.fromstring(package.read(name))
            except ET.ParseError as error:
                problems.append("malformed %s: %s" % (name, error))
    if "[Content_Types].xml" in parts:
        types = ET.fromstring(package.read("[Content_Types].xml"))
        defaults = {d.get("Extension") for d in types.iter(CT + "Default")}
        overrides = {o.get("PartName") for o in types.iter(CT + "Override")}
        for override in overrides:
            if override.lstrip("/") not in parts:
                problems.append("content type for missing part " + override)
        for name in names:
            if name == "[Content_Types].xml":
                continue
            if "/" + name not in overrides and name.rsplit(".", 1)[-1] not in defaults:
                problems.append("no content type for " + name)
    for name in names:
        if not name.endswith(".rels"):
            continue
        folder, rels = posixpath.split(name)
        source_folder = posixpath.dirname(folder)  # "_rels" sits beside its source part
        for rel in ET.fromstring(package.read(name)).iter(REL + "Relationship"):
            if rel.get("TargetMode") == "External":
                continue
            target = rel.get("Target")
            resolved = posixpath.normpath(posixpath.join(source_folder, target)).lstrip("/")
            if target.startswith("/"):
                resolved = target.lstrip("/")
            if resolved not in parts:
                problems.append("%s: target %s does not resolve" % (name, target))

if problems:
    print("\n".join(problems))
    sys.exit(1)
print("ok")
