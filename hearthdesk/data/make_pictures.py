#!/usr/bin/env python3
"""Draws the pictures of the sample launcher configuration into Images/.

Every picture is made here from simple shapes (no outside artwork), with
anti-aliased edges and transparency, and written as PNG with the standard
library only. Run it again after changing a shape: python3 make_pictures.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "Images")


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0), origin=(0, 0)):
        """origin: where the drawing's (0, 0) lies on the canvas."""
        self.w, self.h = width, height
        self.ox, self.oy = origin
        self.px = [list(fill) for _ in range(width * height)]

    def paint(self, distance, colour, box=None):
        """Blends colour over every pixel by its coverage of the shape whose
        signed distance (negative inside) is distance(x, y)."""
        x0, y0, x1, y1 = box or (-self.ox, -self.oy, self.w - self.ox, self.h - self.oy)
        x0, x1, y0, y1 = x0 + self.ox, x1 + self.ox, y0 + self.oy, y1 + self.oy
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                cx, cy = x + 0.5 - self.ox, y + 0.5 - self.oy
                cover = min(1.0, max(0.0, 0.5 - distance(cx, cy)))
                if cover <= 0:
                    continue
                c = colour(cx, cy) if callable(colour) else colour
                a = c[3] / 255.0 * cover
                p = self.px[y * self.w + x]
                out_a = a + p[3] / 255.0 * (1 - a)
                if out_a <= 0:
                    continue
                for i in range(3):
                    p[i] = (c[i] * a + p[i] * (p[3] / 255.0) * (1 - a)) / out_a
                p[3] = out_a * 255.0

    def save(self, name):
        rows = b""
        for y in range(self.h):
            row = bytearray([0])
            for x in range(self.w):
                row.extend(max(0, min(255, int(round(v)))) for v in self.px[y * self.w + x])
            rows += bytes(row)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(rows, 9))
        png += chunk(b"IEND", b"")
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(png)


# Signed distances of the shapes, negative inside.
def rect(x0, y0, x1, y1, r=0.0):
    def d(x, y):
        qx = max(x0 + r - x, x - (x1 - r), 0.0)
        qy = max(y0 + r - y, y - (y1 - r), 0.0)
        inside = min(max(x0 + r - x, x - (x1 - r), y0 + r - y, y - (y1 - r)), 0.0)
        return math.hypot(qx, qy) + inside - r
    return d


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def segment(ax, ay, bx, by, width):
    def d(x, y):
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
        return math.hypot(x - ax - t * vx, y - ay - t * vy) - width / 2
    return d


def polyline(points, width):
    parts = [segment(*points[i], *points[i + 1], width) for i in range(len(points) - 1)]
    return lambda x, y: min(p(x, y) for p in parts)


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def minus(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))


def vertical(top, bottom, height):
    """A colour that runs from top to bottom over height pixels."""
    def c(x, y):
        t = max(0.0, min(1.0, y / float(height)))
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(4))
    return c


NAVY = (22, 34, 52, 255)
SLATE = (44, 62, 88, 255)
EMBER = (255, 150, 60, 255)
GOLD = (255, 205, 110, 255)
WHITE = (240, 244, 248, 255)
MUTED = (150, 166, 186, 255)

# Width of the selected-tab overlay and of the tab pictures it is centred by.
TAB_OVERLAY_WIDTH = 110


def window_pictures():
    bg = Canvas(320, 200)
    bg.paint(rect(0, 0, 320, 200), vertical((36, 52, 76, 255), (14, 22, 34, 255), 200))
    # A faint warm glow low in the middle, the hearth of the name.
    bg.paint(lambda x, y: math.hypot((x - 160) / 2.2, y - 210) - 90, (255, 140, 60, 26))
    bg.save("background.png")

    band = Canvas(64, 48)
    band.paint(rect(0, 0, 64, 48), vertical((18, 28, 42, 235), (10, 16, 26, 245), 48))
    band.paint(rect(0, 0, 64, 1.5), (255, 150, 60, 160))
    band.save("tab_background.png")

    selected = Canvas(TAB_OVERLAY_WIDTH, 52)
    selected.paint(rect(3, 2, 107, 50, 8), vertical((255, 160, 70, 120), (255, 120, 40, 40), 52))
    selected.paint(minus(rect(3, 2, 107, 50, 8), rect(4.5, 3.5, 105.5, 48.5, 7)), (255, 190, 110, 200))
    selected.save("tab_selected.png")

    hover = Canvas(110, 52)
    hover.paint(rect(3, 2, 107, 50, 8), (255, 255, 255, 40))
    hover.save("tab_mouseover.png")

    task_hover = Canvas(64, 64)
    task_hover.paint(rect(2, 2, 62, 62, 10), (255, 200, 120, 45))
    task_hover.paint(minus(rect(2, 2, 62, 62, 10), rect(3.5, 3.5, 60.5, 60.5, 9)), (255, 200, 120, 150))
    task_hover.save("task_mouseover.png")

    caption = Canvas(64, 44)
    caption.paint(rect(0, 0, 64, 44), vertical((52, 72, 100, 255), (24, 36, 54, 255), 44))
    caption.paint(rect(0, 42.5, 64, 44), (255, 150, 60, 200))
    caption.save("caption.png")

    close = Canvas(26, 26)
    close.paint(circle(13, 13, 11), vertical((232, 92, 72, 255), (180, 50, 40, 255), 26))
    close.paint(union(segment(9, 9, 17, 17, 2.4), segment(17, 9, 9, 17, 2.4)), WHITE)
    close.save("close.png")

    minimise = Canvas(26, 26)
    minimise.paint(circle(13, 13, 11), vertical((92, 116, 150, 255), (56, 76, 104, 255), 26))
    minimise.paint(segment(8.5, 16, 17.5, 16, 2.4), WHITE)
    minimise.save("minimize.png")

    icon = Canvas(24, 24)
    icon.paint(union(rect(4, 10, 20, 21, 1.5), segment(2.5, 11.5, 12, 3, 2.5), segment(12, 3, 21.5, 11.5, 2.5)), WHITE)
    icon.paint(lambda x, y: max(circle(12, 17, 3.6)(x, y), -(y - 12)), EMBER)
    icon.paint(segment(12, 13.5, 12, 11, 2.2), GOLD)
    icon.save("hearth_icon.png")

    footer = Canvas(64, 30)
    footer.paint(rect(0, 0, 64, 30), vertical((30, 44, 64, 255), (16, 24, 36, 255), 30))
    footer.save("footer.png")


def tab_icon(name, draw):
    # The window centres the selected-tab picture by the width of the "down"
    # picture, so that one is as wide as the overlay, its sign in the middle:
    # the overlay then sits centred on the tab and shows whole.
    for state, colour, width in (("up", MUTED, 32), ("down", GOLD, TAB_OVERLAY_WIDTH)):
        c = Canvas(width, 32, origin=((width - 32) // 2, 0))
        draw(c, colour)
        c.save("tab_%s_%s.png" % (name, state))


def files_tab(c, colour):
    c.paint(union(rect(4, 9, 28, 26, 2), rect(4, 6, 14, 11, 1.5)), colour)


def media_tab(c, colour):
    c.paint(union(circle(10, 23, 4), segment(13.2, 23, 13.2, 7, 2.2), segment(13.2, 7.5, 23, 5, 2.2),
                  circle(21, 20.5, 4), segment(24.2, 20.5, 24.2, 5, 2.2)), colour)


def system_tab(c, colour):
    teeth = [segment(16 + 8 * math.cos(a), 16 + 8 * math.sin(a), 16 + 12.5 * math.cos(a), 16 + 12.5 * math.sin(a), 4)
             for a in [i * math.pi / 4 for i in range(8)]]
    c.paint(minus(union(circle(16, 16, 9), *teeth), circle(16, 16, 4)), colour)


def task_icon(name, draw):
    c = Canvas(48, 48)
    draw(c)
    c.save("task_%s.png" % name)


def terminal(c):
    c.paint(rect(4, 8, 44, 40, 4), (20, 24, 30, 255))
    c.paint(minus(rect(4, 8, 44, 40, 4), rect(5.5, 9.5, 42.5, 38.5, 3)), MUTED)
    c.paint(polyline([(12, 18), (19, 24), (12, 30)], 2.6), (120, 220, 120, 255))
    c.paint(segment(22, 31, 32, 31, 2.6), WHITE)


def folder(c):
    c.paint(union(rect(5, 14, 43, 39, 3), rect(5, 10, 20, 17, 2.5)), (226, 172, 64, 255))
    c.paint(rect(5, 18, 43, 39, 3), vertical((250, 206, 110, 255), (226, 170, 60, 255), 40))


def shared(c):
    folder(c)
    c.paint(union(circle(24, 25, 3), circle(16, 33, 2.6), circle(32, 33, 2.6),
                  segment(24, 25, 16, 33, 1.6), segment(24, 25, 32, 33, 1.6)), (120, 80, 20, 255))


def logs(c):
    c.paint(rect(10, 5, 38, 43, 3), WHITE)
    for i, length in enumerate((20, 14, 18, 10, 16)):
        c.paint(segment(15, 13 + i * 6, 15 + length, 13 + i * 6, 2), (120, 132, 150, 255))


def monitor(c):
    c.paint(rect(4, 7, 44, 35, 3), (28, 36, 48, 255))
    c.paint(minus(rect(4, 7, 44, 35, 3), rect(5.5, 8.5, 42.5, 33.5, 2)), MUTED)
    c.paint(polyline([(8, 28), (15, 22), (20, 26), (27, 14), (33, 20), (40, 12)], 2.4), (110, 220, 140, 255))
    c.paint(union(segment(24, 35, 24, 40, 3), segment(16, 41, 32, 41, 3)), MUTED)


def web(c):
    blue = (90, 160, 235, 255)
    c.paint(circle(24, 24, 18), (30, 60, 100, 255))
    c.paint(union(ring(24, 24, 17, 2.2), segment(7, 24, 41, 24, 2), segment(24, 7, 24, 41, 2),
                  lambda x, y: abs(math.hypot((x - 24) * 2.1, y - 24) - 17) - 1.1,
                  segment(10, 15, 38, 15, 1.6), segment(10, 33, 38, 33, 1.6)), blue)


def music(c):
    c.paint(circle(24, 24, 19), (60, 40, 90, 255))
    c.paint(union(circle(19, 31, 4.5), segment(22.8, 31, 22.8, 13, 2.6), segment(22.8, 13.5, 32, 17, 2.6)), GOLD)


def video(c):
    c.paint(rect(6, 10, 42, 38, 3), (30, 30, 36, 255))
    for x in (9, 17, 25, 33):
        c.paint(union(rect(x, 12, x + 5, 15, 1), rect(x, 33, x + 5, 36, 1)), MUTED)
    c.paint(lambda x, y: max(-(x - 20), (x - 20) * 0.5 + abs(y - 24) - 6), (250, 110, 90, 255))


def photos(c):
    c.paint(rect(5, 9, 43, 39, 3), WHITE)
    c.paint(rect(8, 12, 40, 36, 1), (90, 150, 210, 255))
    c.paint(lambda x, y: max(y - 36, abs(x - 18) - (y - 20)), (60, 120, 70, 255), (8, 12, 40, 36))
    c.paint(lambda x, y: max(y - 36, abs(x - 30) - (y - 24) * 1.2), (80, 150, 80, 255), (8, 12, 40, 36))
    c.paint(circle(33, 18, 3.2), GOLD)


def disk(c):
    c.paint(rect(6, 14, 42, 34, 4), vertical((170, 180, 196, 255), (110, 120, 138, 255), 34))
    c.paint(circle(35, 24, 2.4), (110, 220, 120, 255))
    c.paint(segment(11, 24, 26, 24, 2.2), (70, 80, 96, 255))


def backup(c):
    disk(c)
    c.paint(polyline([(24, 2), (24, 11)], 3), EMBER)
    c.paint(polyline([(19, 7), (24, 12), (29, 7)], 3), EMBER)


def router(c):
    c.paint(rect(6, 24, 42, 38, 4), (60, 72, 90, 255))
    for x in (13, 19, 25):
        c.paint(circle(x, 31, 1.8), (110, 220, 120, 255))
    c.paint(union(segment(14, 24, 10, 8, 2.4), segment(34, 24, 38, 8, 2.4)), MUTED)


def main():
    os.makedirs(OUT, exist_ok=True)
    window_pictures()
    tab_icon("files", files_tab)
    tab_icon("media", media_tab)
    tab_icon("system", system_tab)
    for name, draw in (("terminal", terminal), ("folder", folder), ("shared", shared), ("logs", logs),
                       ("monitor", monitor), ("web", web), ("music", music), ("video", video),
                       ("photos", photos), ("disk", disk), ("backup", backup), ("router", router)):
        task_icon(name, draw)


if __name__ == "__main__":
    main()
