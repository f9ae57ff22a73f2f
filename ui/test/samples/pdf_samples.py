#!/usr/bin/python3
"""Writes the PDF files that the import tests and the benchmark read, with cairo's PDF writer.

    pdf_samples.py OUT_DIR               the layout samples, one file per kind of layout, and two
                                         unreadable files: a damaged one and one locked by a password
    pdf_samples.py --book PAGES OUT_FILE a long text document of PAGES pages

Lines of a paragraph but its last are justified to the column's right edge, as a typesetter sets them, so
that the import can tell wrapped lines from lines that stop early. Line breaks are written out here, never
left to chance: each sample shows the rules its test names.
"""
import os
import subprocess
import sys

import cairo

PAGE = (595, 842)
LEFT = 72
RIGHT = 523
TOP = 80
BODY = 11
LEADING = 1.3  # baseline distance per point of size: well under the 1.7 that separates paragraphs


class Writer:
    def __init__(self, path, size=PAGE, font="DejaVu Sans"):
        self.surface = cairo.PDFSurface(path, *size)
        self.ctx = cairo.Context(self.surface)
        self.ctx.select_font_face(font)
        self.y = TOP

    def _advance(self, text, size):
        self.ctx.set_font_size(size)
        return self.ctx.text_extents(text).x_advance

    def line(self, text, size=BODY, x=LEFT, after=None):
        """One line set at its natural width."""
        self.ctx.set_font_size(size)
        self.ctx.move_to(x, self.y)
        self.ctx.show_text(text)
        self.y += after if after is not None else size * LEADING

    def full_line(self, text, size=BODY, x=LEFT, right=RIGHT, after=None):
        """One line whose words are spread so that it ends exactly at the right edge."""
        words = text.split(" ")
        natural = sum(self._advance(word, size) for word in words)
        space = self._advance(" ", size)
        gap = (right - x - natural) / (len(words) - 1)
        if gap < space * 0.9 or gap > space * 4:
            raise ValueError(f"line does not fit the column well: {text!r} (gap {gap:.1f})")
        position = x
        self.ctx.set_font_size(size)
        for word in words:
            self.ctx.move_to(position, self.y)
            self.ctx.show_text(word)
            position += self._advance(word, size) + gap
        self.y += after if after is not None else size * LEADING

    def paragraph(self, lines, size=BODY, x=LEFT, after=None):
        """Wrapped lines: all but the last reach the right edge."""
        for text in lines[:-1]:
            self.full_line(text, size, x)
        self.line(lines[-1], size, x, after)

    def skip(self, distance):
        self.y += distance

    def next_page(self):
        self.surface.show_page()
        self.y = TOP

    def close(self):
        self.surface.finish()


def headings(path):
    # A wider page, so that a large line of more than 120 characters fits on it.
    w = Writer(path, size=(1000, 842))
    w.line("Annual Report", size=18, after=28)
    w.paragraph([
        "The year brought steady work on every part of the product and the team grew by",
        "four people.",
    ])
    w.line("Background", size=14, after=22)
    w.paragraph([
        "Most of the new work came from customers who asked for better import of their",
        "old files and for a faster search over large folders of pages and notes.",
        "Both were done.",
    ])
    w.line("Method", size=13, after=20)
    w.line("Slightly larger text", size=12.5)
    w.line("Results in detail:", size=16, after=24)
    w.paragraph([
        "Every result was checked twice by two people who did not see each other's notes",
        "before the numbers were written down.",
    ])
    w.line("Outlook", size=17.5, after=26)
    w.line("A large line that runs on and on across the whole wide page without ever stopping for "
           "breath so that it is longer than any heading", size=13, after=30)
    w.paragraph(["The end."])
    w.close()


def paragraphs(path):
    w = Writer(path)
    w.paragraph([
        "Body text in eleven points runs across the whole column and wraps at the",
        "right edge of the page, line after line, for as long as the paragraph goes",
        "on, and every wrapped line ends right at the edge of the column where the",
        "last line stops early.",
    ])
    w.paragraph([
        "The next line starts a new paragraph although it follows at the same distance",
        "as the lines before.",
    ])
    w.full_line("A line that reaches the right edge is followed by a wide gap below it here,",
                after=BODY * 2.2)
    w.paragraph([
        "so the line after the gap begins a paragraph of its own even though the line",
        "before it was wrapped.",
    ])
    w.paragraph([
        "Hyphenated words are joined again when a small letter follows, as in the exam-",
        "ple text of this line, while a capital letter keeps the hyphen as in Nord-",
        "Süd and in similar names.",
    ])
    w.close()


def lists(path):
    w = Writer(path)
    w.paragraph([
        "Lists in a document come with marks, with numbers, or only with an indent that",
        "sets them apart.",
    ])
    w.line("• apples")
    w.line("– pears")
    w.line("* plums")
    w.line("12) first step")
    w.line("3. second step")
    w.line("2024. A year of growth")
    w.line("Steps:")
    w.full_line("Open the lid of the box and pour the water in slowly until it", x=LEFT + 20)
    w.line("reaches the line", x=LEFT + 20)
    w.line("Close the lid", x=LEFT + 20)
    w.line("• marked item")
    w.line("an indented line after it", x=LEFT + 20)
    w.paragraph([
        "After the lists the text goes on as plain body text at the left margin of the",
        "page.",
    ])
    w.close()


def two_pages(path):
    # Body text in ten points: a twelve-point line is a heading only because the body size is found.
    w = Writer(path)
    w.line("First page", size=12, after=18)
    for text in [
        "This paragraph is set in ten points and it runs on to the very bottom of the",
        "first page, where its last line still reaches the right edge of the column as",
    ]:
        w.full_line(text, size=10)
    w.next_page()
    w.paragraph([
        "if the text went on, but a paragraph never runs across the break between two",
        "pages.",
    ], size=10)
    w.line("Second page", size=12, after=18)
    w.paragraph(["The second page ends here."], size=10)
    w.close()


def scan(path):
    # A page that holds only a picture, as a scanner writes it.
    picture = cairo.ImageSurface(cairo.FORMAT_RGB24, 200, 100)
    painter = cairo.Context(picture)
    painter.set_source_rgb(0.9, 0.9, 0.8)
    painter.paint()
    painter.set_source_rgb(0.1, 0.1, 0.1)
    painter.rectangle(20, 20, 160, 10)
    painter.fill()
    surface = cairo.PDFSurface(path, *PAGE)
    ctx = cairo.Context(surface)
    ctx.scale(2, 2)
    ctx.set_source_surface(picture, 50, 50)
    ctx.paint()
    surface.finish()


WORDS = ("the quick report on every page holds plain words of text that wrap at the column and go on "
         "without end so that a long document can be read line by line for as long as it takes").split(" ")


def book(path, pages):
    """A long text document: per page a heading and paragraphs of justified lines."""
    w = Writer(path)
    index = 0
    for page in range(pages):
        if page:
            w.next_page()
        w.line(f"Chapter {page + 1}", size=16, after=24)
        while w.y < PAGE[1] - 80:
            lines = []
            for _ in range(5):
                words = []
                while True:
                    word = WORDS[index % len(WORDS)]
                    if w._advance(" ".join(words + [word]), BODY) > RIGHT - LEFT:
                        break
                    words.append(word)
                    index += 1
                lines.append(" ".join(words))
            lines[-1] = " ".join(lines[-1].split(" ")[:4])
            w.paragraph(lines, after=BODY * LEADING * 1.6)
    w.close()


SAMPLES = {
    "headings.pdf": headings,
    "paragraphs.pdf": paragraphs,
    "lists.pdf": lists,
    "two-pages.pdf": two_pages,
    "scan.pdf": scan,
}


def damaged(source, path):
    # The first bytes of a real file, as an interrupted download leaves it.
    with open(source, "rb") as whole, open(path, "wb") as cut:
        cut.write(whole.read(700))


def locked(source, path):
    # Ghostscript's PDF writer encrypts with a user password that is needed to open the file.
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-sOwnerPassword=owner",
                    "-sUserPassword=secret", f"-sOutputFile={path}", source], check=True)


def main(arguments):
    if len(arguments) == 3 and arguments[0] == "--book":
        book(arguments[2], int(arguments[1]))
        return
    if len(arguments) != 1:
        sys.exit(__doc__)
    folder = arguments[0]
    for name, write in SAMPLES.items():
        write(os.path.join(folder, name))
    damaged(os.path.join(folder, "paragraphs.pdf"), os.path.join(folder, "damaged.pdf"))
    locked(os.path.join(folder, "paragraphs.pdf"), os.path.join(folder, "locked.pdf"))


if __name__ == "__main__":
    main(sys.argv[1:])
