"""Writes a Word file with known style values for the template importer's test.

usage: make_template_docx.py OUT.docx
"""
import sys

from docx import Document
from docx.enum.text import WD_ALIGN_PARAGRAPH
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from docx.shared import Cm, Pt, RGBColor

document = Document()

normal = document.styles["Normal"]
normal.font.name = "Georgia"
normal.font.size = Pt(11)
normal.font.color.rgb = RGBColor(0x11, 0x22, 0x33)
normal.element.get_or_add_rPr().get_or_add_rFonts().set(qn("w:eastAsia"), "Noto Serif CJK SC")
normal.paragraph_format.space_before = Pt(3)
normal.paragraph_format.space_after = Pt(9)
normal.paragraph_format.line_spacing = 1.25
normal.paragraph_format.first_line_indent = Pt(22)
normal.paragraph_format.alignment = WD_ALIGN_PARAGRAPH.JUSTIFY

title = document.styles["Title"]
title.font.size = Pt(28)
title.font.color.rgb = RGBColor(0x00, 0x44, 0x88)
title.font.bold = True
title.paragraph_format.alignment = WD_ALIGN_PARAGRAPH.CENTER

heading1 = document.styles["Heading 1"]
heading1.font.size = Pt(20)
heading1.font.color.rgb = RGBColor(0xAA, 0x00, 0x11)
heading1.font.bold = True
heading1.paragraph_format.space_before = Pt(18)
heading1.paragraph_format.space_after = Pt(6)

heading2 = document.styles["Heading 2"]
heading2.font.size = Pt(15)
heading2.font.bold = False  # written as <w:b w:val="0"/>
heading2.font.color.rgb = RGBColor(0x22, 0x66, 0x22)
heading2.paragraph_format.alignment = WD_ALIGN_PARAGRAPH.RIGHT

section = document.sections[0]
section.top_margin = Cm(2)
section.bottom_margin = Cm(3)
section.left_margin = Cm(1.5)
section.right_margin = Cm(2.5)

background = OxmlElement("w:background")
background.set(qn("w:color"), "FFF8E0")
document.element.insert(0, background)
# Word and LibreOffice show (and keep) the page colour only with this setting on.
settings = document.settings.element
display = OxmlElement("w:displayBackgroundShape")
zoom = settings.find(qn("w:zoom"))
if zoom is not None:
    zoom.addnext(display)
else:
    settings.insert(0, display)

document.add_paragraph("Template", style="Title")
document.add_heading("Heading one", level=1)
document.add_heading("Heading two", level=2)
document.add_paragraph("Body text.")
document.save(sys.argv[1])
