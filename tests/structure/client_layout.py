#!/usr/bin/env python3
"""Holds the trading client's house rules on its include lines.

- Nothing under a feature folder or common/ includes window/ or startup/ (the window and its
  start-up are the only units that know every area).
- No feature includes another feature's area header, and common/ includes none (an area
  header declares a Q_OBJECT class: an area, a frame or a dialog).
- The value units include no widget header (QtWidgets, our widget layers) and not the string
  grid: they are value in, value out, and tested without widgets.

Usage: client_layout.py CLIENT_DIR QTWIDGETS_INCLUDE_DIR
       client_layout.py --self-test CLIENT_DIR QTWIDGETS_INCLUDE_DIR
The self-test plants one violation of each rule in a copy of the tree and fails unless each
one is reported.
"""
import os
import re
import shutil
import sys
import tempfile

FEATURES = ("staff", "demands", "deals", "traders", "messages", "deposit")
BELOW_THE_WINDOW = FEATURES + ("common",)
VALUE_UNITS = (
    "demands/SaleDemandsList", "demands/OwnDemandsList", "demands/BuyDemand", "demands/DemandCorrection",
    "demands/PriceStep", "demands/DemandData", "demands/GoodsSums", "traders/TradersList", "deals/DealsPage",
    "common/Paging", "common/ViewByRolePeriod", "common/SessionContext",
)
# Our own widget headers beside Qt's.
OWN_WIDGET_HEADERS = ("platform/StringGrid.h", "platform/PanelButton.h", "platform/MessageBox.h")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def includes(path):
    with open(path, encoding="utf-8") as f:
        return [(m.group(1), m.group(2)) for m in INCLUDE.finditer(f.read())]


def sources(client):
    for folder, _, files in os.walk(client):
        for name in sorted(files):
            if name.endswith((".h", ".cpp")):
                full = os.path.join(folder, name)
                yield os.path.relpath(full, client).replace(os.sep, "/"), full


def area_headers(client):
    """Feature headers that declare a Q_OBJECT class, as 'client/<feature>/<name>.h'."""
    found = set()
    for rel, full in sources(client):
        if rel.split("/")[0] in FEATURES and rel.endswith(".h"):
            with open(full, encoding="utf-8") as f:
                if "Q_OBJECT" in f.read():
                    found.add("client/" + rel)
    return found


def widget_header(kind, name, qt_widgets):
    if kind == '"':
        return name in OWN_WIDGET_HEADERS
    if name == "QtWidgets" or name.startswith("QtWidgets/"):
        return True
    return "/" not in name and os.path.isfile(os.path.join(qt_widgets, name))


def check(client, qt_widgets):
    areas = area_headers(client)
    problems = []
    for rel, full in sources(client):
        folder = rel.split("/")[0]
        if folder not in BELOW_THE_WINDOW:
            continue
        unit = rel.rsplit(".", 1)[0]
        for kind, name in includes(full):
            if kind == '"' and name.startswith(("client/window/", "client/startup/")):
                problems.append(f"{rel}: includes {name}: only the window knows the window")
            elif kind == '"' and name in areas and name.split("/")[1] != folder:
                problems.append(f"{rel}: includes {name}: an area header of another feature: areas talk through the wiring")
            elif unit in VALUE_UNITS and widget_header(kind, name, qt_widgets):
                problems.append(f"{rel}: includes {name}: a value unit includes no widget header")
    return problems


def self_test(client, qt_widgets):
    plants = [
        ("traders/TradersList.cpp", '#include "client/window/UMain.h"', "client/window/UMain.h"),
        ("deals/UMainDeals.cpp", '#include "client/demands/UMainBuy.h"', "client/demands/UMainBuy.h"),
        ("common/UMisc.cpp", '#include "client/staff/UMainStaff.h"', "client/staff/UMainStaff.h"),
        ("common/Paging.h", "#include <QLabel>", "QLabel"),
        ("demands/PriceStep.cpp", '#include "platform/StringGrid.h"', "platform/StringGrid.h"),
    ]
    failures = 0
    clean = check(client, qt_widgets)
    if clean:
        print("self-test: the tree itself breaks the rules:\n  " + "\n  ".join(clean))
        return 1
    for rel, line, name in plants:
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, "client")
            shutil.copytree(client, copy)
            with open(os.path.join(copy, rel), "a", encoding="utf-8") as f:
                f.write("\n" + line + "\n")
            found = [p for p in check(copy, qt_widgets) if p.startswith(rel + ":") and name in p]
            print(f"planted {line!r} in {rel}: " + (found[0] if found else "NOT REPORTED"))
            failures += not found
    return 1 if failures else 0


def main(argv):
    if len(argv) == 4 and argv[1] == "--self-test":
        return self_test(argv[2], argv[3])
    if len(argv) != 3:
        print(__doc__)
        return 2
    problems = check(argv[1], argv[2])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
