#!/usr/bin/python3
"""Draws a small PNG picture of one colour with cairo, for the Word files the import tests embed it in.

    draw_png.py OUT_FILE WIDTH HEIGHT RED GREEN BLUE   (colour parts from 0 to 1)
"""
import sys

import cairo


def main(arguments):
    if len(arguments) != 6:
        sys.exit(__doc__)
    path, width, height = arguments[0], int(arguments[1]), int(arguments[2])
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    context = cairo.Context(surface)
    context.set_source_rgb(*(float(part) for part in arguments[3:]))
    context.paint()
    surface.write_to_png(path)


if __name__ == "__main__":
    main(sys.argv[1:])
