"""The layer check finds an upward include, an include of an unlinked library, an include of
another library's internal/ header and an upward link, and nothing else."""

import pathlib
import subprocess
import sys
import tempfile

TREE = {
    "src/platform/engine/CMakeLists.txt": "pitlane_library(pl_engine DEPS glm::glm)\n",
    "src/platform/engine/Engine.h": "#pragma once\n",
    "src/platform/engine/internal/Pool.h": "#pragma once\n",
    "src/platform/engine/Engine.cpp": '#include "platform/engine/internal/Pool.h"\n',
    "src/progress/CMakeLists.txt": "pitlane_library(pl_progress DEPS pl_engine)\n",
    "src/progress/Wallet.h": '#include "platform/engine/Engine.h"\n',
    "src/car/CMakeLists.txt": "pitlane_library(pl_car\n  DEPS pl_engine)  # not progress\n",
    "src/car/Car.cpp": ('#include "car/Car.h"\n#include <vector>\n#include "garage/Garage.h"\n'
                        '#include "progress/Wallet.h"\n#include "platform/engine/internal/Pool.h"\n'),
    "src/car/Car.h": '#include "platform/engine/Engine.h"\n',
    "src/garage/CMakeLists.txt": "pitlane_library(pl_garage DEPS pl_car pl_progress)\n",
    "src/garage/Garage.h": '#include "car/Car.h"\n#include "progress/Wallet.h"\n',
    "src/shell/CMakeLists.txt": "pitlane_library(pl_shell DEPS pl_garage)\n",
    "src/shell/Shell.h": "#pragma once\n",
}

EXPECTED = [
    "shell/CMakeLists.txt: links garage, which is not below shell",
    'car/Car.cpp:3: includes "garage/Garage.h", but garage is not below car',
    'car/Car.cpp:4: includes "progress/Wallet.h", but car does not link progress',
    'car/Car.cpp:5: includes "platform/engine/internal/Pool.h", a private header of platform/engine',
]


def main():
    script = sys.argv[1]
    with tempfile.TemporaryDirectory() as root:
        for name, text in TREE.items():
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        run = subprocess.run([sys.executable, script, root], capture_output=True, text=True)
    found = run.stdout.splitlines()[:-1]
    if run.returncode != 1 or sorted(found) != sorted(EXPECTED):
        print("expected exit 1 and:\n  " + "\n  ".join(EXPECTED))
        print(f"got exit {run.returncode} and:\n  " + "\n  ".join(found) + "\n" + run.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
