#!/usr/bin/env python3
"""What scripts/windows/smoke reads and writes beside the program under wine, in plain Python
(the machine has no numpy or sox):

  checks.py sine FREQ PEAK_DB                      writes a stereo float32 sine at 48 kHz to stdout, forever
  checks.py gain-state GAIN_DB                     prints a slot's state text holding the gain fixture at GAIN_DB
  checks.py add-slot SETTINGS GAIN_DB              puts the known gain fixture into the settings' chain at GAIN_DB
  checks.py saved-gain SETTINGS                    checks that the chain's slot holds the fixture's own state, prints its gain
  checks.py known SETTINGS                         prints the known list: "plugin NAME FILE" and "skipped FILE SIZE MODIFIED"
  checks.py cable RAW EXPECTED_DB FREQ             checks a stereo float32 48 kHz recording of the cable, second by second
  checks.py level RAW                              prints the level of a stereo float32 48 kHz recording (dBFS, RMS)
  checks.py figures FILE FROM UNTIL SETTLED        checks that the stable figures say "running" in every second from FROM
                                                   to UNTIL (else exits with 1), and whether the fill is within a block
                                                   of the target from SETTLED s after the device first ran (else 2)
  checks.py grab X Y W H PNG                       writes a picture of that area of the X screen

The program's state texts are the framework's: a memory block's text form ("count.chars") of
the VST3 host's "VST3PluginState" XML in the framework's binary form, whose "IComponent" holds
the plug-in's own data: the fixture's parameters as XML in the same binary form.
"""
import math
import struct
import sys
import xml.etree.ElementTree as ET

RATE = 48000
CHANNELS = 2

# --- the framework's forms -------------------------------------------------------------------
BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
XML_MAGIC = 0x21324356


def block_to_text(data):
    """MemoryBlock::toBase64Encoding: the byte count, a dot, six bits a character, low bits first."""
    value = int.from_bytes(data, "little")
    chars = (len(data) * 8 + 5) // 6
    return "%d.%s" % (len(data), "".join(BASE64[(value >> (6 * i)) & 63] for i in range(chars)))


def text_to_block(text):
    count, chars = text.split(".", 1)
    value = 0
    for i, c in enumerate(chars):
        value |= BASE64.index(c) << (6 * i)
    return (value & ((1 << (8 * int(count))) - 1)).to_bytes(int(count), "little")


def xml_to_binary(element):
    """AudioProcessor::copyXmlToBinary: magic, length, the XML on one line, a zero byte."""
    text = ET.tostring(element, encoding="unicode").encode("utf-8")
    return struct.pack("<II", XML_MAGIC, len(text) + 1) + text + b"\0"


def binary_to_xml(data):
    magic, length = struct.unpack_from("<II", data)
    if magic != XML_MAGIC:
        raise ValueError("not the framework's binary XML")
    return ET.fromstring(data[8:8 + length].split(b"\0", 1)[0].decode("utf-8"))


# --- the gain fixture's state -------------------------------------------------------------------
def gain_state(gain_db):
    """The state text the program writes for the gain fixture at gain_db, as far as the fixture
    needs: its component's state holds the gain parameter alone. What the program saves after
    loading it holds every parameter, and the private data of the plug-in's framework after them."""
    own = ET.Element("ORLENZA_TEST")
    ET.SubElement(own, "PARAM", id="gain", value=repr(float(gain_db)))
    host = ET.Element("VST3PluginState")
    ET.SubElement(host, "IComponent").text = block_to_text(xml_to_binary(own))
    return block_to_text(xml_to_binary(host))


def read_slot_state(text):
    host = binary_to_xml(text_to_block(text))
    if host.tag != "VST3PluginState":
        raise ValueError("no VST3PluginState but " + host.tag)
    parts = {child.tag: child.text or "" for child in host}
    component = text_to_block(parts.get("IComponent", "0."))
    own = binary_to_xml(component)
    params = {p.get("id"): float(p.get("value")) if p.get("value") is not None else None for p in own.iter("PARAM")}
    return own.tag, params, sorted(parts), component


def read_settings(path):
    return ET.parse(path)


def known_gain_fixture(root):
    for plugin in root.find("KNOWNPLUGINS").iter("PLUGIN"):
        if plugin.get("name") == "Orlenza Test Gain":
            return plugin
    return None


def add_slot(path, gain_db):
    tree = read_settings(path)
    root = tree.getroot()
    known = known_gain_fixture(root)
    if known is None:
        sys.exit("the known list holds no Orlenza Test Gain")
    chain = root.find("PLUGINS")
    if chain is None:
        chain = ET.SubElement(root, "PLUGINS")
    for slot in list(chain):
        chain.remove(slot)
    # The voice as it comes, without the program's own gains, and nothing on the headphones.
    root.set("inputGain", "0.0")
    root.set("outputGain", "0.0")
    root.set("monitorOn", "0")
    slot = ET.SubElement(chain, "SLOT", bypass="0", state=gain_state(gain_db))
    slot.append(known)
    tree.write(path, encoding="UTF-8", xml_declaration=True)


def saved_gain(path):
    """Fails unless the chain's one slot names the fixture and holds the state the loaded fixture
    wrote, not the one written here: every parameter of the fixture (this wrote the gain alone),
    and the private data that the plug-in's framework puts after the plug-in's own. Prints the
    gain."""
    slots = list(read_settings(path).getroot().find("PLUGINS").iter("SLOT"))
    if len(slots) != 1 or slots[0].find("PLUGIN") is None or slots[0].find("PLUGIN").get("name") != "Orlenza Test Gain":
        sys.exit("the saved chain is not the gain fixture alone: %d slots" % len(slots))
    tag, params, parts, component = read_slot_state(slots[0].get("state"))
    wanted = {"gain", "latency", "offset", "identify", "fault"}
    problems = []
    if tag != "ORLENZA_TEST":
        problems.append("the component's state is " + tag)
    if "IComponent" not in parts:
        problems.append("the host's state holds " + ", ".join(parts))
    if set(params) != wanted:
        problems.append("parameters " + ", ".join(sorted(params)))
    if not component.endswith(b"JUCEPrivateData"):
        problems.append("no private data of the plug-in's framework")
    if params.get("gain") is None:
        problems.append("no gain")
    if problems:
        sys.exit("the saved state is not the plug-in's own: " + "; ".join(problems))
    print("%.3f" % params["gain"])


def known(path):
    root = read_settings(path).getroot().find("KNOWNPLUGINS")
    if root is None:
        return
    for plugin in root.iter("PLUGIN"):
        print("plugin", plugin.get("name"), plugin.get("file"))
    for skipped in root.iter("BLACKLISTED"):
        print("skipped", skipped.get("id"), " ".join("%s=%s" % (k, v) for k, v in sorted(skipped.attrib.items()) if k != "id"))


# --- sound ------------------------------------------------------------------------------------
def sine(freq, peak_db):
    """One second, a whole number of periods, again and again: the loop has no seam."""
    amplitude = 10 ** (peak_db / 20)
    second = b"".join(struct.pack("<ff", s, s) for s in
                      (amplitude * math.sin(2 * math.pi * freq * i / RATE) for i in range(RATE)))
    out = sys.stdout.buffer
    try:
        while True:
            out.write(second)
            out.flush()
    except (BrokenPipeError, KeyboardInterrupt):
        pass


def read_raw(path):
    with open(path, "rb") as f:
        data = f.read()
    frames = len(data) // (4 * CHANNELS)
    samples = struct.unpack("<%df" % (frames * CHANNELS), data[:frames * CHANNELS * 4])
    return [samples[c::CHANNELS] for c in range(CHANNELS)]


def db(value):
    return 20 * math.log10(value) if value > 0 else -math.inf


# A sample below this is taken as silence: a sine at the levels used here passes it only
# near its zero crossings, far less than a millisecond at a time.
SILENT = 1e-4
GAP_MIN = RATE // 1000        # a millisecond of silence is a gap
GAP_FAIL = RATE // 10         # a gap over 100 ms fails: a loaded machine delays wine's threads less


def gaps(channel):
    """The runs of silence of at least GAP_MIN samples, as (start, length)."""
    runs, start = [], None
    for i, s in enumerate(channel):
        if abs(s) < SILENT:
            if start is None:
                start = i
        elif start is not None:
            if i - start >= GAP_MIN:
                runs.append((start, i - start))
            start = None
    if start is not None and len(channel) - start >= GAP_MIN:
        runs.append((start, len(channel) - start))
    return runs


def sound_figures(channel, begin, end, silent):
    """Level (dBFS, RMS) of channel[begin:end] leaving out the gaps' samples; its frequency from
    the median of its periods (rising zero crossings, interpolated, within the stretches between
    gaps), so that the few periods a dropout or the stable device's catching up spoils do not
    count; and how many periods are more than 5 % off that median."""
    energy, count = 0.0, 0
    periods = []
    last_rise = previous = None
    for i in range(begin, end):
        if silent[i]:
            last_rise = previous = None
            continue
        s = channel[i]
        energy += s * s
        count += 1
        if previous is not None and previous < 0 <= s:
            at = i - 1 + previous / (previous - s)
            if last_rise is not None:
                periods.append(at - last_rise)
            last_rise = at
        previous = s
    level = db(math.sqrt(energy / count)) if count else -math.inf
    if not periods:
        return level, 0.0, 0
    median = sorted(periods)[len(periods) // 2]
    odd = sum(1 for p in periods if abs(p - median) > 0.05 * median)
    return level, RATE / median, odd


def check_level(second, channel, level, expected):
    """The one check of the level in each second: within half a decibel of the set point."""
    if abs(level - expected) > 0.5:
        return ["second %d, channel %d: level %.2f dBFS, wanted %.2f ± 0.5" % (second, channel + 1, level, expected)]
    return []


def check_cable(path, expected, freq):
    channels = read_raw(path)
    frames = len(channels[0])
    seconds = frames // RATE
    if seconds < 1:
        sys.exit("the cable's recording is %d frames long" % frames)
    problems = []
    for c, channel in enumerate(channels):
        runs = gaps(channel)
        silent = bytearray(frames)
        for start, length in runs:
            silent[start:start + length] = b"\1" * length
        longest = max((length for _, length in runs), default=0)
        print("cable channel %d: %d gaps over 1 ms, %.0f ms in all, the longest %.1f ms"
              % (c + 1, len(runs), sum(length for _, length in runs) * 1000 / RATE, longest * 1000 / RATE))
        if longest > GAP_FAIL:
            problems.append("channel %d: a gap of %.0f ms" % (c + 1, longest * 1000 / RATE))
        for second in range(seconds):
            level, measured, odd = sound_figures(channel, second * RATE, (second + 1) * RATE, silent)
            print("  second %d: %.2f dBFS, %.1f Hz%s" % (second + 1, level, measured,
                                                        ", %d periods more than 5 %% off" % odd if odd else ""))
            problems += check_level(second + 1, c, level, expected)
            if abs(measured - freq) > 5:
                problems.append("second %d, channel %d: %.1f Hz, wanted %.0f ± 5" % (second + 1, c + 1, measured, freq))
    if problems:
        sys.exit("the cable: " + "; ".join(problems))


def level(path):
    channels = read_raw(path)
    settled = [ch[RATE // 2:] for ch in channels]   # the recorder's first half second left out
    print(" ".join("%.2f" % db(math.sqrt(sum(s * s for s in ch) / max(1, len(ch)))) for ch in settled))


# --- the stable figures ---------------------------------------------------------------------------
def figures(path, since, until, settled_after):
    """Columns as the program writes them: seconds since start, whether a stable device runs,
    underruns, overflows, at the limit, fill, target, correction, the microphone's block. Every
    second of the span must have its line, saying that the device runs (else the exit code is 1);
    from settled_after seconds after the device first ran on, the fill should be within one
    microphone block of the target, where the drift correction holds it (else 2). A second in
    which an underrun was counted is left out of that: its refill is told as the underrun it
    follows (wine's capture now and then hands over a block later than the default margin
    covers), and the check is of where the level is held; more than three such seconds fail it
    too (2)."""
    lines = []
    with open(path) as f:
        for row in f:
            columns = row.split()
            if len(columns) >= 9:
                lines.append((float(columns[0]), columns[1], columns[2:4], int(columns[5]), int(columns[6]), int(columns[8])))
    inside = [line for line in lines if since <= line[0] <= until]
    problems = ["%.1f s: the stable device is not running" % line[0] for line in inside if line[1] != "1"]
    # A line a second, from a timer of the message thread: a loaded machine may delay one, so
    # only a span of over two and a half seconds without a line counts as a second missing.
    times = [since] + [line[0] for line in inside] + [until]
    longest = max(b - a for a, b in zip(times, times[1:]))
    if longest > 2.5:
        problems.append("%.1f s without figures" % longest)
    running = [line for line in lines if line[1] == "1"]
    if running:
        settled = [line for line in running if running[0][0] + settled_after <= line[0] <= until]
        underrun_seconds = {b[0] for a, b in zip(lines, lines[1:]) if int(b[2][0]) > int(a[2][0])}
        far = ["%.1f s: fill %d against %d" % (t, fill, target)
               for t, _, _, fill, target, block in settled
               if t not in underrun_seconds and (block <= 0 or abs(fill - target) > block)]
        gaps = [line[0] for line in settled if line[0] in underrun_seconds]
        if gaps:
            print("the stable level: %d seconds with an underrun left out: %s"
                  % (len(gaps), " ".join("%.1f s" % t for t in gaps)))
        if len(gaps) > 3:
            far.append("%d seconds with an underrun" % len(gaps))
        if far:
            print("the stable level: %d of %d seconds more than a block from the set point: %s"
                  % (len(far), len(settled), "; ".join(far[:5])))
        if settled:
            print("stable figures: from %.1f s, the fill %d ... %d against a target of %d ... %d, block %d"
                  % (settled[0][0], min(l[3] for l in settled), max(l[3] for l in settled),
                     min(l[4] for l in settled), max(l[4] for l in settled), settled[0][5]))
        else:
            problems.append("no figures %.0f s after the stable device started" % settled_after)
    else:
        problems.append("the stable device never ran")
    if inside:
        print("stable figures: %d seconds from %.1f s, running in each; underruns and overflows at the end: %s"
              % (len(inside), inside[0][0], " ".join(inside[-1][2])))
    if problems:
        sys.exit("the stable figures: " + "; ".join(problems[:5]))
    if running and far:
        sys.exit(2)


# --- a picture of the screen ---------------------------------------------------------------------
def grab(x, y, w, h, out):
    import ctypes
    import zlib

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                    ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                    ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                    ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                    ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]

    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("no X display")
    image = x11.XGetImage(display, x11.XDefaultRootWindow(display), x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
    if not image or image.contents.bits_per_pixel != 32:
        sys.exit("no picture of the screen")
    stride = image.contents.bytes_per_line
    raw = ctypes.string_at(image.contents.data, stride * h)
    rows = []
    colours = set()
    for row in range(h):
        line = raw[row * stride:row * stride + 4 * w]
        rgb = bytearray(3 * w)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
        colours.update(bytes(rgb[i:i + 3]) for i in range(0, 3 * w, 3 * 7))
        rows.append(b"\0" + bytes(rgb))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))
    print(len(colours))


def main(argv):
    command, args = argv[1], argv[2:]
    if command == "sine":
        sine(float(args[0]), float(args[1]))
    elif command == "gain-state":
        print(gain_state(float(args[0])))
    elif command == "add-slot":
        add_slot(args[0], float(args[1]))
    elif command == "saved-gain":
        saved_gain(args[0])
    elif command == "known":
        known(args[0])
    elif command == "cable":
        check_cable(args[0], float(args[1]), float(args[2]))
    elif command == "level":
        level(args[0])
    elif command == "figures":
        figures(args[0], float(args[1]), float(args[2]), float(args[3]))
    elif command == "grab":
        grab(int(args[0]), int(args[1]), int(args[2]), int(args[3]), args[4])
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
