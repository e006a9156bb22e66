"""Prints what python-docx reads from a Word file, as JSON: the body's paragraphs in
order (style id, text, numbering id and level) with each table's cell texts at the
place where the table stands, plus the section's margins in twips."""
import json
import sys

import docx
from docx.table import Table
from docx.text.paragraph import Paragraph
from docx.oxml.ns import qn

document = docx.Document(sys.argv[1])
items = []
for child in document.element.body.iterchildren():
    if child.tag == qn("w:p"):
        paragraph = Paragraph(child, document)
        numbering = child.pPr.numPr if child.pPr is not None else None
        items.append({
            "style": paragraph.style.style_id,
            # paragraph.text skips runs inside hyperlinks; read every w:t instead.
            "text": "".join(node.text or "" for node in child.iter(qn("w:t"))),
            "numId": numbering.numId.val if numbering is not None else None,
            "ilvl": numbering.ilvl.val if numbering is not None else None,
        })
    elif child.tag == qn("w:tbl"):
        table = Table(child, document)
        items.append({"table": [[cell.text for cell in row.cells] for row in table.rows]})
section = document.sections[0]
print(json.dumps({
    "body": items,
    "margins": [section.top_margin.twips, section.right_margin.twips,
                section.bottom_margin.twips, section.left_margin.twips],
    "styles": sorted(s.style_id for s in document.styles),
    "title": document.core_properties.title,
}, ensure_ascii=False))
