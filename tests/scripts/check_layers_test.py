#!/usr/bin/env python3
"""Runs scripts/check-layers on small trees: an include that points up fails
the check whether it is quoted or in angle brackets, one that points down
passes, and a library header in angle brackets is not the project's."""
import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]

CASES = [
    # (what the model's source includes, whether the check must pass)
    ('#include "app/shell/MainFrame.h"', False),
    ('#include <app/shell/MainFrame.h>', False),
    ('  #  include   <app/shell/MainFrame.h>', False),
    ('#include <tests/app/Helper.h>', False),
    ('#include "app/units/NumberText.h"', True),
    ('#include <app/units/NumberText.h>', True),
    ('#include <QtCore/QString>', True),
    ('#include <sys/stat.h>', True),
]

failures = []
for line, passes in CASES:
    with tempfile.TemporaryDirectory() as root:
        folder = os.path.join(root, "app", "model")
        os.makedirs(folder)
        with open(os.path.join(folder, "Record.cpp"), "w") as f:
            f.write(line + "\nint record;\n")
        run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        # The known pairs of the real tree are absent here; the check only
        # notes that, so the exit status alone says what it found.
        if (run.returncode == 0) != passes:
            failures.append(f"{line!r}: exit {run.returncode}, expected {'pass' if passes else 'failure'}\n"
                            f"{run.stderr}")
        elif not passes and "app/model/Record.cpp:1" not in run.stderr:
            failures.append(f"{line!r}: the failure does not name the file and line:\n{run.stderr}")

for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
