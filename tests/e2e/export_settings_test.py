"""The export page of the settings window on the running program, under Xvfb with
openbox, driven with xdotool: Word templates are copied, made default, created, edited
and deleted through the page and its menu, and each is the documented JSON file in
$XDG_DATA_HOME/Vastel/ExportTemplates, read back here; the last template cannot be
deleted. A Word file written by python-docx, and the same file saved again by
LibreOffice, are imported through the editor's open dialog and fill the editor with the
file's sizes, colours, margins and spacing. A clip exported as Word with the edited
template, converted to PDF by LibreOffice and drawn by pdftoppm, shows the edited colours,
margin, page colour and fonts. Image styles are copied, created, edited (numbers out of
range come back in range, also when saved without Return) and deleted down to the last,
which stays; each is its JSON file in ImageExportTemplates. The page and both editors are
shown in Chinese and light, and in English and dark.

Pictures go to $VASTEL_E2E_SHOTS when it is set, for a person to look at."""

import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

from e2e_support import on_private_display, wait_until
from history_window_support import Program, Window, save_word_export, visible_windows
from settings_window_support import SettingsWindow

NEEDED = ["Xvfb", "openbox", "xclip", "xdotool", "soffice", "pdftoppm", "pdffonts"]
MODULES = ["Xlib", "docx", "PIL"]

MARKDOWN = """# Quarterly Report

Revenue grew in every region this quarter, and the new offices opened on time.

# Results

Margins held steady while costs fell.

## Regions

Sales rose in the east and held in the south.
"""


def main():
    status = on_private_display(__file__, NEEDED, MODULES)
    if status is not None:
        return status
    with tempfile.TemporaryDirectory(prefix="vastel-export-settings-") as root:
        Scenario(root).run()
    print("ok")
    return 0


def has_cjk(text):
    return any(0x3000 <= ord(c) <= 0x9FFF for c in text)


class ExportPage(SettingsWindow):
    """The export page with the template editor on its card and the style sheet over it."""

    def editor(self, name):
        return self.in_form("editor", name)

    def sheet(self, name):
        return self.in_form("dialog", name)

    def fill(self, part, name, text):
        """Types `text` over what the field `name` of the template editor ("editor") or
        the style sheet ("dialog") holds. A spin box shows it as it takes it (clamped, with
        its separators): what it holds is for the test to check."""
        self.in_form(part, name)
        self.type_into(lambda s: s[part]["controls"][name], text, "the field " + name, exact=False)

    def choose_in(self, rect, keys, check, what):
        """Opens the pop-up at `rect` and picks with `keys` (then Return)."""
        self.click_until(lambda s: rect, lambda s: s["popup"], "the pop-up open")
        self.key_until(list(keys) + ["Return"], lambda s: not s["popup"], what + ": the pop-up closed")
        wait_until(check, 10, what)

    def menu(self, button, entry, enabled=True):
        """Opens the page's menu `button` and chooses `entry` (or only looks at it)."""
        self.control(button)  # scrolled into sight
        state = self.click_until(lambda s: s["controls"][button], lambda s: self.menu_entry(entry, s),
                                 "the menu entry " + entry)
        found = self.menu_entry(entry, state)
        assert found["enabled"] == enabled, (entry, found)
        if enabled:
            self.choose(entry)
        else:
            self.key_until("Escape", lambda s: not s["menus"], "the menu closed")


class Scenario:
    def __init__(self, root):
        self.root = root
        self.program = Program(root, {"hasOpened": True, "AppleLanguages": ["zh-Hans"], "theme": "light"})
        self.page = ExportPage(self.program)
        self.history = Window(self.program)
        self.templates = os.path.join(root, "data", "Vastel", "ExportTemplates")
        self.styles = os.path.join(root, "data", "Vastel", "ImageExportTemplates")
        self.files = os.path.join(root, "files")
        self.lo_profile = "file://" + os.path.join(root, "lo-profile")

    def run(self):
        try:
            self.program.start("--show-history")
            self.open_export_page()
            self.copy_default_and_delete_templates()
            self.create_template()
            self.import_and_edit_template()
            self.export_with_the_template()
            self.image_styles()
            self.english_and_dark()
        except BaseException:
            print(self.program.read_log())
            print("the settings window's last state:", json.dumps(self.page.state(), ensure_ascii=False)[:6000])
            self.program.shot("export-settings-failure")
            raise
        finally:
            self.program.stop()

    # --- files

    def stored(self, folder):
        """Every JSON file of `folder`, read back: {name: file contents}."""
        result = {}
        for path in glob.glob(os.path.join(folder, "*.json")):
            with open(path, encoding="utf-8") as f:
                entry = json.load(f)
            assert os.path.basename(path) == entry["id"] + ".json", path
            assert oct(os.stat(path).st_mode & 0o777) == oct(0o600), path
            result[entry["name"]] = entry
        return result

    def templates_named(self, *names):
        return wait_until(lambda: (lambda s: s if sorted(s) == sorted(names) else None)(self.stored(self.templates)),
                        10, "the templates %s on disk" % (names,))

    def soffice(self, target, source, out):
        os.makedirs(out, exist_ok=True)
        subprocess.run(["soffice", "-env:UserInstallation=" + self.lo_profile, "--headless", "--norestore",
                        "--convert-to", target, "--outdir", out, source], env=self.program.env, check=True,
                       capture_output=True, timeout=240)

    # --- the page

    def open_export_page(self):
        h, w = self.history, self.page
        h.wait(lambda s: s["window"]["visible"] and s["window"]["active"], "the history window", 20)
        wait_until(lambda: w.state().get("window", {}).get("visible") or h.key("ctrl+comma"), 15, "the settings window")
        state = w.open_page("export", "导出")
        assert state["controls"]["templatePicker"]["items"] == ["标准模板 · 默认"], state["controls"]["templatePicker"]
        assert len(state["controls"]["stylePicker"]["items"]) == 10
        self.program.shot("export-page-zh-light")
        self.lightness(state["content"], "the page", light=True)

    def copy_default_and_delete_templates(self):
        w, p = self.page, self.program
        (standard,) = self.templates_named("标准模板").values()
        assert standard["isDefault"] is True and "sourceDocument" not in standard
        style = standard["style"]
        assert set(style) == {"margins", "background", "title", "body", "headings", "table", "tableBorders",
                              "tableBorderWeight", "tableBorderColor", "tableHeaderBold", "tableHeaderShading",
                              "excelProseBorders", "headerFooter"}, sorted(style)
        assert len(style["headings"]) == 3

        # The only template is the default: it cannot be deleted.
        w.menu("templateMenuButton", "删除模板", enabled=False)

        w.menu("templateMenuButton", "复制模板")
        files = self.templates_named("标准模板", "标准模板 副本")
        copy = files["标准模板 副本"]
        assert copy["isDefault"] is False and copy["style"] == style
        wait_until(lambda: p.preferences().get("activeExportTemplateID") == copy["id"], 10, "the copy in use")
        w.wait(lambda s: s["controls"]["templatePicker"]["text"] == "标准模板 副本", "the picker on the copy")

        w.menu("templateMenuButton", "设为默认")
        wait_until(lambda: self.stored(self.templates)["标准模板 副本"]["isDefault"]
                 and not self.stored(self.templates)["标准模板"]["isDefault"], 10, "the copy the default on disk")
        state = w.wait(lambda s: s["controls"]["templatePicker"]["text"] == "标准模板 副本 · 默认",
                       "the default's mark on the copy")
        assert state["controls"]["templatePicker"]["items"] == ["标准模板", "标准模板 副本 · 默认"]
        w.menu("templateMenuButton", "删除模板", enabled=False)

        # The old standard template, no longer the default, goes once confirmed.
        w.choose_entry("templatePicker", -1, lambda: p.preferences().get("activeExportTemplateID") == standard["id"],
                       "the standard template in use")
        w.menu("templateMenuButton", "删除模板")
        state = w.question("deleteTemplateAlert")
        assert state["alert"]["text"] == "删除当前模板？" and state["alert"]["informative"] == "删除后无法恢复模板文件。"
        p.shot("export-delete-template")
        w.answer("deleteTemplateAlert", "取消")
        w.wait(lambda s: not s["alert"], "the confirmation closed")
        assert len(self.stored(self.templates)) == 2
        w.menu("templateMenuButton", "删除模板")
        w.answer("deleteTemplateAlert", "删除模板")
        self.templates_named("标准模板 副本")
        wait_until(lambda: p.preferences().get("activeExportTemplateID") == copy["id"], 10, "the default in use again")

    def create_template(self):
        w, p = self.page, self.program
        state = w.click_control("newTemplateButton", lambda s: s["editor"].get("controls", {}).get("editorTitle", {}).get("text") == "新建模板",
                                "the editor of a new template")
        self.lightness(state["content"], "the editor", light=True)
        assert state["modal"] is True and all(not item["enabled"] for item in state["toolbar"].values())
        assert state["editor"]["controls"]["templateName"]["text"] == "新建模板"
        p.shot("export-template-editor-new")
        w.fill("editor", "templateName", "Quarterly")
        w.click_in("editor", "saveButton", lambda s: not s["editor"] and not s["modal"], "the editor closed")
        files = self.templates_named("标准模板 副本", "Quarterly")
        assert files["Quarterly"]["isDefault"] is False
        # Saved without "use": the template in use stays.
        assert p.preferences().get("activeExportTemplateID") == files["标准模板 副本"]["id"]

        # A name in use (in other letters' case) is refused in place.
        w.click_control("newTemplateButton", lambda s: s["editor"].get("controls", {}).get("templateName"), "the editor again")
        w.fill("editor", "templateName", "quarterly ")
        w.click_in("editor", "saveButton", lambda s: s["editor"].get("error") == "模板名称已存在，请使用其他名称。",
                   "the name refused")
        assert len(self.stored(self.templates)) == 2
        # Escape with a changed name asks first; "不保存" drops the change.
        w.key_until("Escape", lambda s: s["alert"].get("name") == "unsavedChangesAlert", "the question")
        w.answer("unsavedChangesAlert", "不保存")
        w.wait(lambda s: not s["editor"], "the editor closed by Escape")
        assert len(self.stored(self.templates)) == 2

    def import_word(self, path, label):
        w = self.page
        w.click_in("editor", "importWordButton", lambda s: s["dialog"].get("title") == "从 Word 文件导入样式", "the open dialog")
        w.answer_file_dialog("从 Word 文件导入样式", path, 10)
        state = w.wait(lambda s: not s["dialog"] and not s["editor"]["reading"]
                       and s["editor"]["controls"].get("sourceDocument", {}).get("text") == "样式来自 "
                       + os.path.basename(path), "the styles of " + label, 30)
        controls = state["editor"]["controls"]
        # The values the file's styles were given (make_template_docx.py).
        expected = {"heading1.size": "20 pt", "heading2.size": "15 pt", "title.size": "28 pt", "body.size": "11 pt",
                    "body.colour": "112233", "body.westernFont": "Georgia", "body.chineseFont": "Noto Serif CJK SC",
                    "body.before": "3.0", "body.after": "9.0", "body.firstLineIndent": "2.0",
                    "body.alignment": "两端对齐", "title.alignment": "居中", "heading2.alignment": "右对齐",
                    "margin.top": "2.0", "margin.bottom": "3.0", "margin.left": "1.5", "margin.right": "2.5",
                    "background.colour": "FFF8E0"}
        shown = {name: controls[name]["text"] for name in expected}
        assert shown == expected, (label, shown)
        assert controls["body.lineSpacing"]["text"] in ("1.2", "1.3"), controls["body.lineSpacing"]  # 1.25
        assert controls["heading1.colour"]["toolTip"] == "AA0011" and controls["heading2.colour"]["toolTip"] == "226622"
        assert controls["heading1.bold"]["checked"] and not controls["heading2.bold"]["checked"]
        assert controls["backgroundKind.solid"]["checked"]
        # The paragraph spacing of the headings, behind their disclosure.
        if not controls["headingSpacingToggle"]["checked"]:
            w.click_in("editor", "headingSpacingToggle", lambda s: s["editor"]["controls"]["heading1.before"]["visible"],
                       "the heading spacing")
        state = w.wait(lambda s: s["editor"]["controls"]["heading1.before"]["visible"], "the heading spacing")
        assert state["editor"]["controls"]["heading1.before"]["text"] == "18.0"
        assert state["editor"]["controls"]["heading1.after"]["text"] == "6.0"
        assert state["editor"]["controls"]["templateName"]["text"] == "Quarterly"

    def import_and_edit_template(self):
        w, p = self.page, self.program
        made = os.path.join(self.files, "company.docx")
        subprocess.run([sys.executable, os.path.join(os.environ["VASTEL_SOURCE_DIR"], "tests", "data", "office",
                                                     "make_template_docx.py"), made], check=True, timeout=60)
        resaved = os.path.join(self.files, "libreoffice")
        self.soffice("docx:MS Word 2007 XML", made, resaved)

        w.choose_entry("templatePicker", 1, lambda: p.preferences().get("activeExportTemplateID")
                       == self.stored(self.templates)["Quarterly"]["id"], "Quarterly in use")
        state = w.click_control("editTemplateButton", lambda s: s["editor"].get("controls", {}).get("editorTitle", {}).get("text") == "编辑模板",
                                "the editor of Quarterly")
        assert state["editor"]["controls"]["templateName"]["text"] == "Quarterly"
        # A file whose styles declare entities is refused in our words, and the next good
        # file clears the message (it used to stay, with the XML reader's English in it).
        laughs = os.path.join(self.files, "laughs.docx")
        with zipfile.ZipFile(laughs, "w") as package:
            package.writestr("word/styles.xml", '<?xml version="1.0"?><!DOCTYPE w:styles [<!ENTITY a "aaaaaaaaaa">'
                             '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]><w:styles>&b;</w:styles>')
            package.writestr("word/document.xml", "<w:document/>")
        w.click_in("editor", "importWordButton", lambda s: s["dialog"].get("title") == "从 Word 文件导入样式", "the open dialog")
        w.answer_file_dialog("从 Word 文件导入样式", laughs, 10)
        w.wait(lambda s: not s["dialog"] and s["editor"].get("error")
               == "Word 文档中的 word/styles.xml 含有文档类型或实体声明，为安全起见没有读取。", "the entities refused", 30)
        p.shot("export-template-editor-refused")
        self.import_word(os.path.join(resaved, "company.docx"), "the file LibreOffice saved")
        assert not w.state()["editor"].get("error"), w.state()["editor"].get("error")
        self.import_word(made, "the file python-docx wrote")
        p.shot("export-template-editor-imported")

        # The body in blue, typed with a "#"; a colour that is none is refused at saving.
        w.fill("editor", "body.colour", "12 34 56")
        w.click_in("editor", "saveAndUseButton",
                   lambda s: s["editor"].get("error") == "颜色“12 34 56”无效：请输入六位十六进制数字，如 1F6FEB。",
                   "the colour refused")
        p.shot("export-template-editor-bad-colour")
        w.fill("editor", "body.colour", "#1f6feb")
        w.key_until("Tab", lambda s: s["editor"]["controls"]["body.colour"]["text"] == "1F6FEB", "the colour as stored")
        # A wide left margin, the first heading in Times New Roman, a header.
        w.fill("editor", "margin.left", "4.5")
        w.key_until("Tab", lambda s: s["editor"]["controls"]["margin.left"]["text"] == "4.5", "the left margin")
        w.choose_in(w.editor("heading1.westernFont"), ["End"],
                    lambda: w.state()["editor"]["controls"]["heading1.westernFont"]["text"] == "Times New Roman",
                    "Times New Roman for the first heading")
        w.fill("editor", "header.text", "Vastel <header> & co")
        w.click_in("editor", "saveAndUseButton", lambda s: not s["editor"], "the editor closed after saving")
        stored = self.stored(self.templates)["Quarterly"]
        style = stored["style"]
        assert stored["sourceDocument"] == "company.docx", stored.get("sourceDocument")
        assert style["body"]["colorHex"] == "1F6FEB" and style["body"]["westernFont"] == "Georgia"
        assert style["body"]["size"] == 11 and abs(style["body"]["afterSpacing"] - 9) < 0.05
        assert abs(style["margins"]["left"] - 4.5) < 1e-9 and abs(style["margins"]["top"] - 2.0) < 0.01
        assert style["headings"][0]["westernFont"] == "Times New Roman" and style["headings"][0]["size"] == 20
        assert style["headings"][0]["colorHex"] == "AA0011"
        assert style["background"] == {"kind": "solid", "colorHex": "FFF8E0"}, style["background"]
        assert style["headerFooter"]["headerText"] == "Vastel <header> & co"
        assert p.preferences().get("activeExportTemplateID") == stored["id"]
        # The template in use lends its body font and size to the preferences.
        assert p.preferences().get("font") == "Georgia" and p.preferences().get("fontSize") == 11

    def export_with_the_template(self):
        h, p = self.history, self.program
        p.copy(MARKDOWN.encode())
        wait_until(lambda: p.clip_by_text(MARKDOWN), 10, "the clip in history.json")
        title = h.wait(lambda s: s["window"]["visible"], "the history window")["window"]["title"]
        history_window = wait_until(lambda: visible_windows(p.env, "^%s$" % title), 10, "the history window's id")[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", history_window], env=p.env, timeout=10)
        h.wait(lambda s: s["window"]["active"], "the history window in front")
        row = h.row("Quarterly Report", h.select_row("Quarterly Report"))
        h.wait(lambda s: h.selected(s) == row["id"] and s["detail"]["applied"] > 0, "the clip in the detail")
        target = os.path.join(self.files, "quarterly.docx")
        save_word_export(h, p, target)
        wait_until(lambda: os.path.exists(target) and os.path.getsize(target) > 0, 20, "the Word file")

        import docx
        document = docx.Document(target)
        assert document.sections[0].header.paragraphs[0].text == "Vastel <header> & co"
        self.soffice("pdf", target, os.path.join(self.files, "pdf"))
        pdf = os.path.join(self.files, "pdf", "quarterly.pdf")
        fonts = subprocess.run(["pdffonts", pdf], capture_output=True, text=True, check=True, timeout=30).stdout
        subprocess.run(["pdftoppm", "-r", "50", "-f", "1", "-l", "1", "-png", pdf, os.path.join(self.files, "page")],
                       check=True, timeout=60)
        picture = glob.glob(os.path.join(self.files, "page*.png"))[0]
        if p.shots:
            os.makedirs(p.shots, exist_ok=True)
            shutil.copy(picture, os.path.join(p.shots, "export-docx-page.png"))
            with open(os.path.join(p.shots, "export-docx-fonts.txt"), "w") as f:
                f.write(fonts)
        self.check_page(picture, fonts)

    def check_page(self, picture, fonts):
        from PIL import Image
        image = Image.open(picture).convert("RGB")
        width, height = image.size
        pixels = image.load()

        def near(colour, target, tolerance):
            return all(abs(a - b) <= tolerance for a, b in zip(colour, target))

        # The page in the template's cream colour.
        for x, y in ((3, 3), (width - 4, height - 4), (width // 2, height - 10)):
            assert near(pixels[x, y], (0xFF, 0xF8, 0xE0), 6), (x, y, pixels[x, y])
        red = [(x, y) for y in range(height) for x in range(width) if near(pixels[x, y], (0xAA, 0x00, 0x11), 60)
               and pixels[x, y][0] > pixels[x, y][2] + 60]
        blue = [(x, y) for y in range(height) for x in range(width) if pixels[x, y][2] > pixels[x, y][0] + 80
                and pixels[x, y][2] > 150]
        assert len(red) > 20, "the headings in red: %d pixels" % len(red)
        assert len(blue) > 40, "the body in blue: %d pixels" % len(blue)
        # The text starts at the 4.5 cm left margin (50 dots an inch), not at the imported 1.5 cm.
        ink = [x for y in range(height) for x in range(width) if sum(pixels[x, y]) < 3 * 200]
        left = min(ink)
        assert abs(left - 4.5 / 2.54 * 50) <= 4, "text starts %d px from the left edge" % left
        # The first heading in the font the desktop gives for Times New Roman, the body in
        # the one it gives for Georgia (the imported body font).
        names = {line.split()[0].split("+")[-1].split("-")[0].lower() for line in fonts.splitlines()[2:] if line.strip()}
        for family in ("Times New Roman", "Georgia"):
            given = subprocess.run(["fc-match", "-f", "%{family[0]}", family], capture_output=True, text=True,
                                   timeout=10).stdout.replace(" ", "").lower()
            assert any(name.startswith(given) for name in names), (family, given, fonts)

    # --- image styles

    def styles_named(self, count):
        return wait_until(lambda: (lambda s: s if len(s) == count else None)(self.stored(self.styles)), 10,
                        "%d image styles on disk" % count)

    def image_styles(self):
        w, p = self.page, self.program
        settings = w.state()["window"]["window"]
        subprocess.run(["xdotool", "windowactivate", "--sync", str(settings)], env=p.env, timeout=10)
        w.wait(lambda s: s["window"]["active"], "the settings window in front")
        first = self.styles_named(10)["浅色"]
        assert set(first["style"]) == {"coverFont", "coverSize", "coverColor", "bodyFont", "bodySize", "bodyColor",
                                       "lineHeight", "theme", "backgroundColor", "headingColor", "boldColor",
                                       "codeBackground", "pageWidth", "pageHeight", "pageMargin", "showPageNumber",
                                       "pageNumberPosition", "pageLines", "pageBreakOnRule"}

        w.menu("styleMenuButton", "复制风格")
        copy = self.styles_named(11)["浅色 副本"]
        assert copy["style"] == first["style"]
        wait_until(lambda: p.preferences().get("activeImageExportTemplateID") == copy["id"], 10, "the copy in use")

        # A new style: numbers past their ranges come back on Return and on leaving.
        state = w.click_control("newStyleButton", lambda s: s["dialog"].get("name") == "imageStyleEditor", "the style sheet")
        assert state["dialog"]["title"] == "新建风格"
        assert state["dialog"]["controls"]["styleName"]["text"] == "新建风格"
        w.fill("dialog", "pageWidth", "5000")
        w.key_until("Return", lambda s: s["dialog"]["controls"]["pageWidth"]["text"] in ("2000", "2,000"),
                    "the width brought to 2000")
        w.fill("dialog", "pageMargin", "5")
        w.key_until("Tab", lambda s: s["dialog"]["controls"]["pageMargin"]["text"] == "12", "the margin brought to 12")
        p.shot("export-style-editor-new")
        w.click_in("dialog", "saveAndUseButton", lambda s: not s["dialog"], "the sheet closed")
        made = self.styles_named(12)["新建风格"]
        assert made["style"]["pageWidth"] == 2000 and made["style"]["pageMargin"] == 12
        wait_until(lambda: p.preferences().get("activeImageExportTemplateID") == made["id"], 10, "the new style in use")

        # Edited: renamed, without page numbers, and a height saved with Ctrl+S while typed.
        state = w.click_control("editStyleButton", lambda s: s["dialog"].get("title") == "编辑风格", "the sheet of the new style")
        w.fill("dialog", "styleName", "Poster")
        w.click_in("dialog", "showPageNumber", lambda s: not s["dialog"]["controls"]["pageNumberPosition"]["enabled"],
                   "the position out of reach")
        w.fill("dialog", "pageHeight", "9000")
        w.key_until("ctrl+s", lambda s: not s["dialog"], "the sheet closed after Ctrl+S")
        poster = self.styles_named(12)["Poster"]
        assert poster["id"] == made["id"] and poster["style"]["pageHeight"] == 4000
        assert poster["style"]["showPageNumber"] is False

        # Deleted down to the last style, which stays.
        w.menu("styleMenuButton", "删除风格")
        state = w.question("deleteStyleAlert")
        assert state["alert"]["text"] == "删除当前风格？" and state["alert"]["informative"] == "删除后无法恢复该风格。"
        w.answer("deleteStyleAlert", "删除风格")
        remaining = self.styles_named(11)
        assert "Poster" not in remaining
        for count in range(10, 0, -1):
            w.menu("styleMenuButton", "删除风格")
            w.answer("deleteStyleAlert", "删除风格")
            self.styles_named(count)
        (last,) = self.stored(self.styles).values()
        wait_until(lambda: p.preferences().get("activeImageExportTemplateID") == last["id"], 10, "the last in use")
        w.menu("styleMenuButton", "删除风格", enabled=False)
        state = w.wait(lambda s: len(s["controls"]["stylePicker"]["items"]) == 1, "one style left")

    # --- the other language and look

    def english_and_dark(self):
        p, w = self.program, self.page
        p.stop()
        old = p.process.pid
        prefs = p.preferences()
        prefs.update({"AppleLanguages": ["en"], "theme": "dark"})
        with open(p.preferences_path, "w") as f:
            json.dump(prefs, f)
        p.start("--show-settings=export")
        state = w.wait(lambda s: s.get("pid") not in (None, old) and s.get("page") == "export"
                       and s["window"]["visible"], "the export page in English", 20)
        assert state["window"]["title"] == "Export", state["window"]
        own = {"标准模板 副本", "Quarterly"} | set(self.stored(self.styles))
        texts = [c.get("text", "") for c in state["controls"].values()]
        left = [t for t in texts if has_cjk(t) and not any(t.startswith(name) for name in own)]
        assert not left, left
        p.shot("export-page-en-dark")
        self.lightness(state["content"], "the page", light=False)
        state = w.click_control("editTemplateButton", lambda s: s["editor"].get("controls", {}).get("editorTitle", {}).get("text") == "Edit template",
                                "the editor in English")
        left = [c["text"] for c in state["editor"]["controls"].values()
                if has_cjk(c.get("text", "")) and c["text"] not in own]
        assert not left, left
        p.shot("export-template-editor-en-dark")
        self.lightness(state["content"], "the editor", light=False)
        w.key_until("Escape", lambda s: not s["editor"], "the editor closed")
        state = w.click_control("newStyleButton", lambda s: s["dialog"].get("title") == "New style",
                                "the style sheet in English")
        left = [c["text"] for c in state["dialog"]["controls"].values() if has_cjk(c.get("text", ""))]
        assert not left, left
        p.shot("export-style-editor-en-dark")
        w.key_until("Escape", lambda s: not s["dialog"], "the sheet closed")

    def lightness(self, area, what, light):
        """The area on the screen is drawn light (or dark) as the theme says."""
        from xshot import screen_pixels, settled
        settled(area=(area["x"], area["y"], area["w"], area["h"]))
        width, height, rows = screen_pixels(area=(area["x"], area["y"], area["w"], area["h"]))
        mean = sum(sum(c) for row in rows for c in row) / (3 * 255 * width * height)
        assert (mean > 0.75) if light else (mean < 0.35), "%s: mean lightness %.2f" % (what, mean)


if __name__ == "__main__":
    sys.exit(main())
