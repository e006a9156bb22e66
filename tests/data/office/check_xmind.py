"""Checks the JSON parts of an XMind file and prints its outline.

usage: check_xmind.py FILE
Exits 1 with the problems when a part does not have the documented structure;
otherwise prints the outline as nested JSON: {"title": ..., "children": [...]}.
"""
import json
import re
import sys
import zipfile

UUID = re.compile(r"^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$")
COLORS = ["#0A7AF5", "#0FB37A", "#F08A2E", "#E5534B", "#8257E6", "#00A9C7"]
problems = []
ids = []


def expect(condition, message):
    if not condition:
        problems.append(message)


def topic(node, depth, branch):
    expect(node.get("class") == "topic", "topic class")
    expect(isinstance(node.get("title"), str), "topic title")
    ids.append(node.get("id"))
    if depth == 0:
        expect(node.get("structureClass") == "org.xmind.ui.logic.right", "root structureClass")
        expect(node.get("position") == {"x": 0, "y": 0}, "root position")
        expect(node.get("extensions") == [], "root extensions")
        expect("style" not in node, "root has no style")
    else:
        expect("structureClass" not in node, "only the root has a structureClass")
        style = node.get("style", {})
        ids.append(style.get("id"))
        color = COLORS[branch % 6]
        expect(style.get("properties") == {"line-color": color, "border-line-color": color},
               "branch colour of %r" % node.get("title"))
    children = []
    if "children" in node:
        attached = node["children"].get("attached")
        expect(isinstance(attached, list) and attached, "children.attached is a non-empty list")
        for index, child in enumerate(attached or []):
            children.append(topic(child, depth + 1, index if depth == 0 else branch))
    return {"title": node.get("title"), "children": children}


with zipfile.ZipFile(sys.argv[1]) as package:
    expect(package.namelist() == ["content.json", "metadata.json", "manifest.json"], "entry names and order")
    content = json.loads(package.read("content.json"))
    metadata = json.loads(package.read("metadata.json"))
    manifest = json.loads(package.read("manifest.json"))

expect(isinstance(content, list) and len(content) == 1, "content is one sheet")
sheet = content[0]
for key, value in {"class": "sheet", "coreVersion": "2.74.0", "topicPositioning": "free",
                   "topicOverlapping": "none", "floatingTopicFlexible": True,
                   "compactLayoutModeLevel": "Third", "relationships": [], "extensions": [],
                   "legend": {}}.items():
    expect(sheet.get(key) == value, "sheet " + key)
ids.append(sheet.get("id"))
ids.append(sheet.get("style", {}).get("id"))
expect(sheet.get("style", {}).get("properties") == {}, "sheet style")
theme = sheet.get("theme", {})
expect(theme.get("map", {}).get("properties", {}).get("color-list") == " ".join(COLORS), "theme colours")
for name, size, weight in (("centralTopic", "18pt", "600"), ("mainTopic", "16pt", "600"), ("subTopic", "15pt", "400")):
    properties = theme.get(name, {}).get("properties", {})
    ids.append(theme.get(name, {}).get("id"))
    expect(len(properties) == 17 and properties.get("fo:font-size") == size
           and properties.get("fo:font-weight") == weight, "theme " + name)
ids.append(theme.get("map", {}).get("id"))
outline = topic(sheet.get("rootTopic", {}), 0, 0)
expect(sheet.get("title") == outline["title"], "sheet title is the root title")
expect(all(isinstance(i, str) and UUID.match(i) for i in ids), "every id is a UUID")
expect(len(ids) == len(set(ids)), "every id is different")
expect(metadata.get("creator", {}).get("name") == "Vastel", "creator")
expect(re.match(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$", metadata.get("created", "")), "created time")
expect(metadata.get("layoutEngine") == {"name": "logic"}, "layout engine")
expect(manifest == {"file-entries": {"content.json": {}, "metadata.json": {}}}, "manifest")

if problems:
    print("\n".join(problems))
    sys.exit(1)
print(json.dumps(outline, ensure_ascii=False))
