"""The program's window pictures made into the floors' raw pictures, for bench/run.sh:

    pictures.py raw WINDOW.ppm OUT.raw
        the screenshot as W x H pixels of 4 bytes, 0x00RRGGBB least significant byte
        first (the X server's own layout at depth 24); prints "WxH"
    pictures.py blink A.ppm B.ppm SHOWN.raw BLANK.raw
        two screenshots of the digit dialog, one with its cursor and one without: which is
        which, as the two raw pictures; prints the rectangle where they differ, WxH+X+Y

Every file is written whole under a temporary name and renamed; a failure exits 2.
"""
import os
import sys


def read_ppm(path):
    """(width, height, rgb bytes) of a binary PPM of 8-bit samples."""
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError(f"{path}: not a binary PPM of 8-bit samples")
    width, height = int(fields[1]), int(fields[2])
    rgb = data[at + 1:at + 1 + width * height * 3]
    if len(rgb) != width * height * 3:
        raise ValueError(f"{path}: cut short")
    return width, height, rgb


def to_raw(rgb):
    n = len(rgb) // 3
    raw = bytearray(n * 4)
    raw[0::4] = rgb[2::3]
    raw[1::4] = rgb[1::3]
    raw[2::4] = rgb[0::3]
    return bytes(raw)


def write_whole(path, data):
    tmp = f"{path}.tmp{os.getpid()}"
    try:
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
    except OSError as e:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise SystemExit(f"pictures: cannot write {path}: {e.strerror}") from None


def differing_box(width, height, a, b):
    """(x, y, w, h) around every pixel where the two RGB pictures differ, or None."""
    stride = width * 3
    rows = [y for y in range(height) if a[y * stride:(y + 1) * stride] != b[y * stride:(y + 1) * stride]]
    if not rows:
        return None
    x1, x2 = width, -1
    for y in rows:
        ra, rb = a[y * stride:(y + 1) * stride], b[y * stride:(y + 1) * stride]
        for x in range(width):
            if ra[x * 3:x * 3 + 3] != rb[x * 3:x * 3 + 3]:
                x1 = min(x1, x)
                break
        for x in range(width - 1, -1, -1):
            if ra[x * 3:x * 3 + 3] != rb[x * 3:x * 3 + 3]:
                x2 = max(x2, x)
                break
    return x1, rows[0], x2 - x1 + 1, rows[-1] - rows[0] + 1


def blank_first(width, height, a, b, box):
    """True when b is the picture without the cursor: the cursor is drawn on its cell's
    colour, so the picture whose changed pixels are all one colour, the colour of the
    cell around them, is the blank one."""
    x, y, w, h = box
    stride = width * 3

    def colours(rgb):
        return {bytes(rgb[(yy * stride) + xx * 3:(yy * stride) + xx * 3 + 3])
                for yy in range(y, y + h) for xx in range(x, x + w)}

    around = bytes(a[(max(0, y - 1) * stride) + x * 3:(max(0, y - 1) * stride) + x * 3 + 3])
    return colours(b) == {around} and colours(a) != {around}


def main(argv):
    try:
        if len(argv) == 3 and argv[0] == "raw":
            width, height, rgb = read_ppm(argv[1])
            write_whole(argv[2], to_raw(rgb))
            print(f"{width}x{height}")
            return 0
        if len(argv) == 5 and argv[0] == "blink":
            wa, ha, a = read_ppm(argv[1])
            wb, hb, b = read_ppm(argv[2])
            if (wa, ha) != (wb, hb):
                raise ValueError("the two pictures are not of one size")
            box = differing_box(wa, ha, a, b)
            if box is None:
                raise ValueError("the two pictures are the same")
            if not blank_first(wa, ha, a, b, box):
                a, b = b, a
            write_whole(argv[3], to_raw(a))
            write_whole(argv[4], to_raw(b))
            x, y, w, h = box
            print(f"{w}x{h}+{x}+{y}")
            return 0
    except (OSError, ValueError) as e:
        print(f"pictures: {e}", file=sys.stderr)
        return 2
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
