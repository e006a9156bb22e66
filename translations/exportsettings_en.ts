<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>深灰</source>
        <translation>Dark gray</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>浅灰</source>
        <translation>Light gray</translation>
    </message>
    <message>
        <source>青绿</source>
        <translation>Teal</translation>
    </message>
    <message>
        <source>通用表格</source>
        <translation>Tables</translation>
    </message>
    <message>
        <source>Word、Excel 与“复制为表格”共用</source>
        <translation>Shared by Word, Excel and “Copy as table”</translation>
    </message>
    <message>
        <source>Word 导出</source>
        <translation>Word export</translation>
    </message>
    <message>
        <source>DOCX 文件与 Word 富文本粘贴</source>
        <translation>DOCX files and rich text pasted into Word</translation>
    </message>
    <message>
        <source>粘贴与导出</source>
        <translation>Paste and export</translation>
    </message>
    <message>
        <source>当前模板用于 Word 富文本粘贴与 DOCX 导出。标题、列表、链接、代码块和表格保留为可编辑内容。</source>
        <translation>The current template is used for rich text pasted into Word and for DOCX exports. Headings, lists, links, code blocks and tables stay editable.</translation>
    </message>
    <message>
        <source>在 Word 中使用普通粘贴 Ctrl+V，并选择保留源格式。</source>
        <translation>In Word, paste with a plain Ctrl+V and choose Keep Source Formatting.</translation>
    </message>
    <message>
        <source>Excel 导出</source>
        <translation>Excel export</translation>
    </message>
    <message>
        <source>XLSX 文件与表格工作表</source>
        <translation>XLSX files and table sheets</translation>
    </message>
    <message>
        <source>正文工作表</source>
        <translation>Text sheet</translation>
    </message>
    <message>
        <source>“正文”工作表也加边框</source>
        <translation>Borders on the “Text” sheet too</translation>
    </message>
    <message>
        <source>默认只给表格加边框，正文保持普通段落。</source>
        <translation>By default only tables get borders; text stays in plain paragraphs.</translation>
    </message>
    <message>
        <source>图片导出</source>
        <translation>Image export</translation>
    </message>
    <message>
        <source>Markdown 渲染为分享图片</source>
        <translation>Markdown rendered as images to share</translation>
    </message>
    <message>
        <source>导出说明</source>
        <translation>How images are saved</translation>
    </message>
    <message>
        <source>内容较多时自动分页，多页会按「名称、名称-2、名称-3…」保存；以第一个标题作为封面标题。</source>
        <translation>Long content is split into pages, saved as “name, name-2, name-3…”; the first heading becomes the cover title.</translation>
    </message>
    <message>
        <source>表格边框</source>
        <translation>Table borders</translation>
    </message>
    <message>
        <source>显示表格边框</source>
        <translation>Show table borders</translation>
    </message>
    <message>
        <source>边框粗细</source>
        <translation>Border weight</translation>
    </message>
    <message>
        <source>细</source>
        <translation>Thin</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>粗</source>
        <translation>Thick</translation>
    </message>
    <message>
        <source>边框颜色</source>
        <translation>Border color</translation>
    </message>
    <message>
        <source>表头</source>
        <translation>Header row</translation>
    </message>
    <message>
        <source>表头加粗</source>
        <translation>Bold header</translation>
    </message>
    <message>
        <source>表头底纹</source>
        <translation>Shaded header</translation>
    </message>
    <message>
        <source>更多</source>
        <translation>More</translation>
    </message>
    <message>
        <source>当前模板</source>
        <translation>Template</translation>
    </message>
    <message>
        <source>新建模板</source>
        <translation>New template</translation>
    </message>
    <message>
        <source>复制模板</source>
        <translation>Duplicate template</translation>
    </message>
    <message>
        <source>设为默认</source>
        <translation>Make default</translation>
    </message>
    <message>
        <source>删除模板</source>
        <translation>Delete template</translation>
    </message>
    <message>
        <source>字体、字号及其他文档格式统一在模板中设置，可编辑当前模板或从 Word 文件导入样式。</source>
        <translation>Fonts, sizes and the rest of a document's format are set in its template: edit the current template or import the styles of a Word file.</translation>
    </message>
    <message>
        <source>当前风格</source>
        <translation>Style</translation>
    </message>
    <message>
        <source>新建风格</source>
        <translation>New style</translation>
    </message>
    <message>
        <source>复制风格</source>
        <translation>Duplicate style</translation>
    </message>
    <message>
        <source>删除风格</source>
        <translation>Delete style</translation>
    </message>
    <message>
        <source>风格定义封面标题、正文、配色与页面尺寸；导出图片时选择风格即按该配置渲染为 PNG。</source>
        <translation>A style sets the cover title, body text, colors and page size; images are rendered in the style chosen when they are exported.</translation>
    </message>
    <message>
        <source>默认</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>副本</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>删除当前模板？</source>
        <translation>Delete the current template?</translation>
    </message>
    <message>
        <source>删除后无法恢复模板文件。</source>
        <translation>The template file cannot be restored once deleted.</translation>
    </message>
    <message>
        <source>删除当前风格？</source>
        <translation>Delete the current style?</translation>
    </message>
    <message>
        <source>删除后无法恢复该风格。</source>
        <translation>The style cannot be restored once deleted.</translation>
    </message>
    <message>
        <source>请输入模板名称。</source>
        <translation>Enter a template name.</translation>
    </message>
    <message>
        <source>模板名称已存在，请使用其他名称。</source>
        <translation>A template with this name exists; choose another name.</translation>
    </message>
    <message>
        <source>颜色“%@”无效：请输入六位十六进制数字，如 1F6FEB。</source>
        <translation>The color “%@” is not valid: enter six hexadecimal digits, such as 1F6FEB.</translation>
    </message>
    <message>
        <source>编辑模板</source>
        <translation>Edit template</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>保存模板</source>
        <translation>Save template</translation>
    </message>
    <message>
        <source>保存并使用</source>
        <translation>Save and use</translation>
    </message>
    <message>
        <source>模板名称</source>
        <translation>Template name</translation>
    </message>
    <message>
        <source>从 Word 文件导入样式</source>
        <translation>Import styles from a Word file</translation>
    </message>
    <message>
        <source>正在读取…</source>
        <translation>Reading…</translation>
    </message>
    <message>
        <source>样式来自 %@</source>
        <translation>Styles from %@</translation>
    </message>
    <message>
        <source>页边距（cm）</source>
        <translation>Margins (cm)</translation>
    </message>
    <message>
        <source>页面背景</source>
        <translation>Page background</translation>
    </message>
    <message>
        <source>标题样式</source>
        <translation>Heading styles</translation>
    </message>
    <message>
        <source>正文</source>
        <translation>Body</translation>
    </message>
    <message>
        <source>正文样式</source>
        <translation>Body style</translation>
    </message>
    <message>
        <source>表格样式</source>
        <translation>Table style</translation>
    </message>
    <message>
        <source>页眉页脚</source>
        <translation>Header and footer</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>无背景</source>
        <translation>None</translation>
    </message>
    <message>
        <source>纯色</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>背景色</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>未选择图片</source>
        <translation>No picture chosen</translation>
    </message>
    <message>
        <source>选择图片…</source>
        <translation>Choose picture…</translation>
    </message>
    <message>
        <source>标题段落间距</source>
        <translation>Heading paragraph spacing</translation>
    </message>
    <message>
        <source>样式</source>
        <translation>Style</translation>
    </message>
    <message>
        <source>默认带边框</source>
        <translation>Bordered</translation>
    </message>
    <message>
        <source>简洁</source>
        <translation>Minimal</translation>
    </message>
    <message>
        <source>单元格边距</source>
        <translation>Cell padding</translation>
    </message>
    <message>
        <source>磅</source>
        <translation>pt</translation>
    </message>
    <message>
        <source>文字对齐</source>
        <translation>Text alignment</translation>
    </message>
    <message>
        <source>表格后间距</source>
        <translation>Space after</translation>
    </message>
    <message>
        <source>行</source>
        <translation>lines</translation>
    </message>
    <message>
        <source>AI 自动起表名</source>
        <translation>Name tables with AI</translation>
    </message>
    <message>
        <source>表名对齐</source>
        <translation>Caption alignment</translation>
    </message>
    <message>
        <source>中文字体</source>
        <translation>Chinese font</translation>
    </message>
    <message>
        <source>西文字体</source>
        <translation>Western font</translation>
    </message>
    <message>
        <source>字号</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>跟随正文</source>
        <translation>Follow body</translation>
    </message>
    <message>
        <source>页眉文字</source>
        <translation>Header text</translation>
    </message>
    <message>
        <source>页脚文字</source>
        <translation>Footer text</translation>
    </message>
    <message>
        <source>页码</source>
        <translation>Page number</translation>
    </message>
    <message>
        <source>不显示</source>
        <translation>None</translation>
    </message>
    <message>
        <source>左侧页码</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>居中页码</source>
        <translation>Centered</translation>
    </message>
    <message>
        <source>右侧页码</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>页码字号</source>
        <translation>Page number size</translation>
    </message>
    <message>
        <source>Word 文档</source>
        <translation>Word document</translation>
    </message>
    <message>
        <source>选择背景图片</source>
        <translation>Choose a background picture</translation>
    </message>
    <message>
        <source>编辑风格</source>
        <translation>Edit style</translation>
    </message>
    <message>
        <source>保存风格</source>
        <translation>Save style</translation>
    </message>
    <message>
        <source>风格名称</source>
        <translation>Style name</translation>
    </message>
    <message>
        <source>封面标题</source>
        <translation>Cover title</translation>
    </message>
    <message>
        <source>行高</source>
        <translation>Line height</translation>
    </message>
    <message>
        <source>标题色</source>
        <translation>Headings</translation>
    </message>
    <message>
        <source>加粗色</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>代码背景</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>边距</source>
        <translation>Margin</translation>
    </message>
    <message>
        <source>页面尺寸</source>
        <translation>Page size</translation>
    </message>
    <message>
        <source>页码位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>下中</source>
        <translation>Bottom center</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>页面线条</source>
        <translation>Ruled lines</translation>
    </message>
    <message>
        <source>分割线分页</source>
        <translation>New page at rules</translation>
    </message>
    <message>
        <source>排版选项</source>
        <translation>Layout</translation>
    </message>
    <message>
        <source>请输入风格名称。</source>
        <translation>Enter a style name.</translation>
    </message>
    <message>
        <source>同名风格已存在。</source>
        <translation>A style with this name exists.</translation>
    </message>
    <message>
        <source>苹方</source>
        <translation>PingFang SC</translation>
    </message>
    <message>
        <source>黑体</source>
        <translation>Heiti SC</translation>
    </message>
    <message>
        <source>楷体</source>
        <translation>Kaiti SC</translation>
    </message>
    <message>
        <source>仿宋</source>
        <translation>Songti SC</translation>
    </message>
    <message>
        <source>宋体</source>
        <translation>SimSun</translation>
    </message>
    <message>
        <source>请输入六位十六进制颜色，如 1F6FEB</source>
        <translation>Enter a color as six hexadecimal digits, such as 1F6FEB</translation>
    </message>
    <message>
        <source>对齐</source>
        <translation>Alignment</translation>
    </message>
    <message>
        <source>左对齐</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>居中</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>右对齐</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>两端对齐</source>
        <translation>Justified</translation>
    </message>
    <message>
        <source>行距</source>
        <translation>Line spacing</translation>
    </message>
    <message>
        <source>首行缩进</source>
        <translation>First-line indent</translation>
    </message>
    <message>
        <source>段前</source>
        <translation>Space before</translation>
    </message>
    <message>
        <source>段后</source>
        <translation>Space after</translation>
    </message>
    <message>
        <source>加粗</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>纯文本编号</source>
        <translation>Plain-text numbers</translation>
    </message>
    <message>
        <source>有序列表用顿号（1、2、3、）</source>
        <translation>Ideographic comma after list numbers</translation>
    </message>
    <message>
        <source>一级</source>
        <translation>Level 1</translation>
    </message>
    <message>
        <source>二级</source>
        <translation>Level 2</translation>
    </message>
    <message>
        <source>三级</source>
        <translation>Level 3</translation>
    </message>
    <message>
        <source>标题级别 %@</source>
        <translation>Heading level %@</translation>
    </message>
    <message>
        <source>级别</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>主标题</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>%@ 不是可用的图片：请选择 PNG、JPEG、GIF 或 WebP 图片。</source>
        <translation>%@ is not a usable picture: choose a PNG, JPEG, GIF or WebP picture.</translation>
    </message>
    <message>
        <source>背景图片不能超过 %@ MB，请选择较小的图片。</source>
        <translation>A background picture can be at most %@ MB; choose a smaller one.</translation>
    </message>
    <message>
        <source>无法读取图片 %@：%@</source>
        <translation>Could not read the picture %@: %@</translation>
    </message>
    <message>
        <source>未保存的更改</source>
        <translation>Unsaved changes</translation>
    </message>
    <message>
        <source>保存所做的更改？</source>
        <translation>Save your changes?</translation>
    </message>
    <message>
        <source>不保存就关闭，所做的更改将会丢失。</source>
        <translation>If you close without saving, your changes are lost.</translation>
    </message>
    <message>
        <source>不保存</source>
        <translation>Don’t save</translation>
    </message>
    <message>
        <source>新的 Word 模板</source>
        <translation>A new Word template</translation>
    </message>
    <message>
        <source>Word 模板“%@”</source>
        <translation>Word template “%@”</translation>
    </message>
    <message>
        <source>新的图片风格</source>
        <translation>A new image style</translation>
    </message>
    <message>
        <source>图片风格“%@”</source>
        <translation>Image style “%@”</translation>
    </message>
</context>
</TS>
