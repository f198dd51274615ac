#!/usr/bin/python3
# Prints the texts of one program's widgets as its accessibility tree (AT-SPI) gives
# them: one line "WINDOW<TAB>ROLE<TAB>NAME" for each widget on the screen, WINDOW being
# the title of the top-level window that holds it, and a line break in a text written as
# "\n". Prints nothing while the program is not (yet) on the accessibility bus.
# Usage: widget_texts.py PROGRAM_NAME
import sys
import time

import pyatspi


def walk(node, window, depth):
    if depth > 30:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None or not child.getState().contains(pyatspi.STATE_SHOWING):
            continue
        name = child.name.replace("\n", "\\n")
        print(f"{window}\t{child.getRoleName()}\t{name}")
        walk(child, window, depth + 1)


def find_program(name):
    desktop = pyatspi.Registry.getDesktop(0)
    # The first look at the desktop may find it empty while the registry fills its cache.
    deadline = time.monotonic() + 2
    while True:
        for i in range(desktop.childCount):
            program = desktop.getChildAtIndex(i)
            if program is not None and program.name == name:
                return program
        if time.monotonic() > deadline:
            return None
        time.sleep(0.05)


def main():
    program = find_program(sys.argv[1])
    if program is None:
        return
    for k in range(program.childCount):
        window = program.getChildAtIndex(k)
        if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
            walk(window, window.name, 0)


main()
