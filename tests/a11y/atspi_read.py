#!/usr/bin/python3
"""Reads one window of a running program through AT-SPI, as a screen reader does.

    atspi_read.py PID TITLE [--table NAME] [--walks N]

Finds the application of process PID on the accessibility bus, and in it the shown window
whose name is TITLE. Prints one JSON object on standard output:

    {"found": true,
     "controls": [{"role": ..., "name": ..., "path": ...}, ...],   every focusable control and
                                                                    every button shown
     "table": {"rows": [[cell, ...], ...], "childCounts": [...]}}  with --table: the named table,
                                                                    read N times (default 1)

The program answers these questions from its own event loop, so it must keep running it while
this script reads.
"""
import json
import sys
import time

import pyatspi

WAIT_SECONDS = 60  # a loaded machine starts the accessibility bus slowly
BUTTON_ROLES = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
                pyatspi.ROLE_RADIO_BUTTON)


def find_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away while listed
            continue
    return None


def find_window(pid, title):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        app = find_application(pid)
        if app is not None:
            for window in app:
                if window is not None and window.name == title and \
                        window.getState().contains(pyatspi.STATE_SHOWING):
                    return window
        time.sleep(0.2)
    return None


def describe(accessible):
    return "%s %r" % (accessible.getRoleName(), accessible.name)


def walk(accessible, path, out):
    """Every focusable control that is shown, depth first."""
    for child in accessible:
        if child is None:
            continue
        state = child.getState()
        if not state.contains(pyatspi.STATE_SHOWING):
            continue
        here = path + " > " + describe(child)
        # Table cells are read below; the table itself is the control. Buttons count although a
        # tool bar's take no focus.
        control = state.contains(pyatspi.STATE_FOCUSABLE) or child.getRole() in BUTTON_ROLES
        if control and child.getRole() != pyatspi.ROLE_TABLE_CELL:
            out.append({"role": child.getRoleName(), "name": child.name, "path": here})
        if child.getRole() not in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST,
                                   pyatspi.ROLE_TREE):
            walk(child, here, out)


def find_named(accessible, name):
    for child in accessible:
        if child is None:
            continue
        if child.name == name and child.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE,
                                                      pyatspi.ROLE_TREE, pyatspi.ROLE_LIST):
            return child
        found = find_named(child, name)
        if found is not None:
            return found
    return None


def read_table(table):
    """The cells row by row through the table interface, as a reader speaks a row."""
    cells = table.queryTable()
    rows = []
    for row in range(cells.nRows):
        texts = []
        for column in range(cells.nColumns):
            cell = cells.getAccessibleAt(row, column)
            texts.append(cell.name if cell is not None else None)
        rows.append(texts)
    # And child by child, as a reader walking the object tree does.
    for index in range(table.childCount):
        table.getChildAtIndex(index)
    return rows, table.childCount


def main():
    pid, title = int(sys.argv[1]), sys.argv[2]
    table_name = None
    walks = 1
    args = sys.argv[3:]
    while args:
        if args[0] == "--table":
            table_name, args = args[1], args[2:]
        elif args[0] == "--walks":
            walks, args = int(args[1]), args[2:]
        else:
            sys.exit("unknown argument " + args[0])
    window = find_window(pid, title)
    result = {"found": window is not None}
    if window is not None:
        result["window"] = describe(window)
        controls = []
        walk(window, describe(window), controls)
        result["controls"] = controls
        if table_name is not None:
            table = find_named(window, table_name)
            result["table"] = None
            if table is not None:
                counts = []
                rows = []
                for _ in range(walks):
                    rows, count = read_table(table)
                    counts.append(count)
                result["table"] = {"role": table.getRoleName(), "rows": rows, "childCounts": counts}
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
