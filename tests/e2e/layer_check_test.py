"""The build's layer check on a small tree shaped like ours (core, platform with a
backend and its fakes, app with a feature, the shell and main.cpp, a module), built
with CMake and Ninja as the program is: a tree that keeps its layers builds; each way
of reaching past them, spelled as people do spell includes, stops the next
`cmake --build` after the edit with words that say what is wrong; undone, it builds."""

import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
CHECK = os.path.join(os.environ["VASTEL_SOURCE_DIR"], "cmake", "VastelLayers.cmake")

TREE = {
    "src/core/support/Text.h": "#pragma once\n",
    "src/core/text/Words.h": '#pragma once\n#include "support/Text.h"\n',
    "src/platform/Pasteboard.h": '#pragma once\n#include <support/Text.h>\n',
    "src/platform/x11/X11Pasteboard.h": '#pragma once\n#include "platform/Pasteboard.h"\n',
    "src/platform/fake/FakePasteboard.h": '#pragma once\n#include "platform/Pasteboard.h"\n',
    "src/app/store/Store.h": '#pragma once\n#include "platform/Pasteboard.h"\n#include "text/Words.h"\n',
    "src/app/history/History.h": '#pragma once\n#include "store/Store.h"\n#include <platform/Pasteboard.h>\n'
                                 '#include "History.h"\n#include <vector>\n',
    "src/app/shell/Shell.h": '#pragma once\n#include "history/History.h"\n#include "platform/x11/X11Pasteboard.h"\n',
    "src/app/main.cpp": '#include "shell/Shell.h"\n#include "platform/x11/X11Pasteboard.h"\n',
    "src/plugins/reader/Reader.h": '#pragma once\n#include "history/History.h"\n#include "support/Text.h"\n',
}

CMAKE = """cmake_minimum_required(VERSION 3.25)
project(layers NONE)
include(%(check)s)
function(tree name)
    add_custom_target(${name}_lib)
    set_property(TARGET ${name}_lib PROPERTY INCLUDE_DIRECTORIES ${ARGN})
endfunction()
set(src ${CMAKE_SOURCE_DIR}/src)
tree(core ${src}/core)
tree(platform ${src} ${src}/core)
tree(app ${src}/app ${src} ${src}/core)
tree(plugins ${src}/plugins/reader ${src}/core ${src}/app)
vastel_check_layers(${src}/core TARGETS core_lib LAYERS support text)
vastel_check_layers(${src}/platform TARGETS platform_lib LAYERS . "freedesktop|fake" x11 BELOW core/*)
vastel_check_layers(${src}/app TARGETS app_lib LAYERS store history shell .
    BELOW core/* platform platform/x11 BACKENDS platform/x11 COMPOSED_IN shell . TESTS_ONLY platform/fake)
vastel_check_layers(${src}/plugins TARGETS plugins_lib LAYERS reader BELOW core/* app/history)
add_custom_target(everything ALL)
add_dependencies(everything core_lib platform_lib app_lib plugins_lib)
""" % {"check": CHECK}

# (file, line added to it, words the build must say)
REFUSED = [
    ("src/app/history/History.h", "#include <platform/x11/X11Pasteboard.h>", "a desktop backend"),
    ("src/app/history/History.h", ' #include "shell/Shell.h"', "shell/, which is not below history/"),
    ("src/app/history/History.h", '#  include "shell/Shell.h"', "shell/, which is not below history/"),
    ("src/app/history/History.h", '#\tinclude\t<shell/Shell.h>', "shell/, which is not below history/"),
    ("src/app/history/History.h", '#/* a comment */include "shell/Shell.h"', "shell/, which is not below history/"),
    ("src/app/history/History.h", '#include "app/shell/Shell.h"', "app/shell/, which is not below history/"),
    ("src/app/history/History.h", '#include "history/../platform/x11/X11Pasteboard.h"', "reaches its file through"),
    ("src/app/history/History.h", '#include "../shell/Shell.h"', "reaches its file through"),
    ("src/app/history/History.h", "#include HEADER_OF(shell)", "names no file"),
    ("src/app/store/Store.h", '#include "platform/fake/FakePasteboard.h"', "only the tests use"),
    ("src/app/store/Store.h", '#include "plugins/reader/Reader.h"', "which is no folder src/app/ stands on"),
    ("src/platform/Pasteboard.h", '#include "x11/X11Pasteboard.h"', "which is not below the files at"),
    ("src/platform/fake/FakePasteboard.h", '#include "platform/x11/X11Pasteboard.h"', "x11/, which is not below fake/"),
    ("src/platform/x11/X11Pasteboard.h", '#include "app/store/Store.h"', "which is no folder src/platform/ stands on"),
    ("src/core/support/Text.h", '#include "text/Words.h"', "text/, which is not below support/"),
    # The core's include folders hold the core alone: only a path from where the file stands leaves it.
    ("src/core/support/Text.h", '#include "../../platform/Pasteboard.h"', "reaches its file through"),
    ("src/plugins/reader/Reader.h", '#include "shell/Shell.h"', "which is no folder src/plugins/ stands on"),
]


def build(folder):
    result = subprocess.run(["cmake", "--build", os.path.join(folder, "build")], capture_output=True, text=True,
                            timeout=300)
    return result.returncode, result.stdout + result.stderr


def main():
    if not shutil.which("cmake") or not shutil.which("ninja"):
        print("skipped: cmake or ninja missing")
        return SKIP
    with tempfile.TemporaryDirectory(prefix="vastel-layers-") as folder:
        for path, text in TREE.items():
            os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
            with open(os.path.join(folder, path), "w") as f:
                f.write(text)
        with open(os.path.join(folder, "CMakeLists.txt"), "w") as f:
            f.write(CMAKE)
        subprocess.run(["cmake", "-S", folder, "-B", os.path.join(folder, "build"), "-G", "Ninja"], check=True,
                       capture_output=True, timeout=300)
        status, output = build(folder)
        assert status == 0, "a tree that keeps its layers did not build:\n" + output

        failures = []
        for path, line, words in REFUSED:
            full = os.path.join(folder, path)
            with open(full) as f:
                kept = f.read()
            with open(full, "w") as f:
                f.write(kept + line + "\n")
            status, output = build(folder)
            if status == 0 or words not in output:
                failures.append("%s in %s: %s\n%s" % (line, path, "built" if status == 0 else "other words", output))
            else:
                print("refused: %-55s %s" % (line, path))
            with open(full, "w") as f:
                f.write(kept)
            status, output = build(folder)
            assert status == 0, "undone, %s still stops the build:\n%s" % (line, output)
        assert not failures, "\n\n".join(failures)

        # A folder the layers do not name stops the build too, once CMake has seen it.
        os.makedirs(os.path.join(folder, "src/app/stray"))
        with open(os.path.join(folder, "src/app/stray/Stray.h"), "w") as f:
            f.write("#pragma once\n")
        status, output = build(folder)
        assert status != 0 and "src/app/stray/ is in no layer" in output, output
        print("refused: a folder in no layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
