#!/usr/bin/python3
"""What a slow, stalled or failing tile service costs the display: the real program under a
private Xvfb, its MAP page shown first, against the tests' HTTPS server on 127.0.0.1
(tests/support/https_server.py) behaving one way per case. Standard library, openssl, Xvfb and
xdotool only; everything lives in a temporary folder that is removed afterwards.

    python3 bench/tile_service_stalls.py [--program bin/kavel] [--run SECONDS] [--case NAME]...

For each case the program runs for --run seconds after its window appears (default 20), then
gets Escape. Printed per case, from the program's data log (one line every 100 ms while frames
run, its TIME in ms since the program started), so to about 100 ms:
  first frame   when the first frame had ended, the start included (the first log line);
  longest gap   the longest time between two log lines after that: the longest frame;
  escape        from the key to the program's exit;
  stored        tile files in the cache folder at the end; asked: requests the service read.
Measure on a quiet machine, and say the load average (printed) beside the figures.
"""

import argparse
import math
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SERVER = os.path.join(ROOT, "tests", "support", "https_server.py")
DEFAULTS = os.path.join(ROOT, "tests", "support", "DefaultSettingsText.h")
ZOOM = 14  # max_zoom 19 of the default settings, less 5

# Each case: the base address's path on the test server, or None for a listener that takes
# connections and never speaks.
CASES = {
    "ordinary": "/files/tiles",
    "drip": "/drip",
    "headers-only": "/headers-only",
    "silent": None,
    "first-2-drip": "/flaky/2/files/tiles",
    "late": "/late/1000/files/tiles",
    "slow-redirects": "/slow-loop/1400",
    "large": "/large",
}

OPENSSL_CONFIG = """[req]
distinguished_name = dn
prompt = no
[dn]
CN = KAVEL bench CA
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
[loopback]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1
"""


def make_certificates(folder):
    with open(os.path.join(folder, "ca.cnf"), "w") as out:
        out.write(OPENSSL_CONFIG)
    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    for command in (
        ["req", "-x509", "-new", "-config", "ca.cnf", "-extensions", "ca", "-days", "2", *key,
         "-keyout", "ca.key", "-out", "ca.pem"],
        ["req", "-new", "-config", "ca.cnf", "-subj", "/CN=127.0.0.1", *key, "-keyout", "loopback.key",
         "-out", "loopback.csr"],
        ["x509", "-req", "-in", "loopback.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-set_serial", "2",
         "-days", "2", "-extfile", "ca.cnf", "-extensions", "loopback", "-out", "loopback.pem"],
    ):
        subprocess.run(["openssl", *command], cwd=folder, check=True, capture_output=True)


def flat_grey_jpeg(side, grey):
    """A baseline grey JPEG of side × side pixels, all `grey`: each block is its DC alone."""
    def segment(marker, payload):
        return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload

    grey = 129 if grey == 128 else grey  # a DC of 0 would be category 0, which has its own code
    dc = 8 * (grey - 128)  # a flat block's DC coefficient, quantised by 1
    size = abs(dc).bit_length()
    # DC table: category 0 -> "0", category `size` -> "10"; AC table: end of block -> "0".
    dc_table = bytes([0x00, 1, 1] + [0] * 14 + [0, size])
    ac_table = bytes([0x10, 1] + [0] * 15 + [0x00])
    value = dc if dc >= 0 else dc + (1 << size) - 1
    bits = "10" + format(value, "0%db" % size) + "0" + "00" * ((side // 8) ** 2 - 1)
    bits += "1" * (-len(bits) % 8)
    scan = bytearray()
    for at in range(0, len(bits), 8):
        byte = int(bits[at:at + 8], 2)
        scan += bytes([byte, 0]) if byte == 0xFF else bytes([byte])
    return (b"\xFF\xD8" + segment(0xDB, bytes([0]) + bytes([1] * 64)) +
            segment(0xC0, struct.pack(">BHHBBBB", 8, side, side, 1, 1, 0x11, 0)) +
            segment(0xC4, dc_table + ac_table) + segment(0xDA, bytes([1, 1, 0x00, 0, 63, 0])) + bytes(scan) +
            b"\xFF\xD9")


def tile_range(low, high, to_tile):
    a, b = to_tile(low), to_tile(high)
    return range(int(min(a, b)) - 3, int(max(a, b)) + 4)


def serve_tiles(files):
    """Every tile the default flight area can ask for at the zoom in use, under /files/tiles."""
    n = 1 << ZOOM
    xs = tile_range(7.57704, 7.79399, lambda lon: n * (lon + 180) / 360)
    ys = tile_range(45.0184, 45.1217, lambda lat: n * (1 - math.asinh(math.tan(math.radians(lat))) / math.pi) / 2)
    for x in xs:
        folder = os.path.join(files, "tiles", "v4", "mapbox.satellite", str(ZOOM), str(x))
        os.makedirs(folder)
        for y in ys:
            with open(os.path.join(folder, "%d@2x.jpg90" % y), "wb") as out:
                out.write(flat_grey_jpeg(512, 40 + (x * 7 + y * 13) % 176))


def default_settings(service_url, ca_file):
    text = open(DEFAULTS).read()
    lines = re.findall(r'"((?:[^"\\]|\\.)*)"', text[text.index("lines = {"):text.index("};")])
    lines = ["starting_tab = 0" if line.startswith("starting_tab") else line for line in lines]  # MAP
    at = lines.index("[map]") + 1
    lines[at:at] = ["tile_service_url = " + service_url, "tile_service_ca_file = " + ca_file]
    return "\r\n".join(lines)


def start_xvfb():
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            pass_fds=[write], stderr=subprocess.DEVNULL)
    os.close(write)
    number = os.read(read, 64).decode().strip()
    os.close(read)
    if not number:
        xvfb.kill()
        sys.exit("Xvfb gave no display")
    return xvfb, ":" + number


def wait_for_window(program, display, limit=60):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline and program.poll() is None:
        found = subprocess.run(["xdotool", "search", "--name", "KAVEL AVIONIC DISPLAY"], env={"DISPLAY": display},
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    return None


def log_times(data):
    times = []
    for name in os.listdir(os.path.join(data, "output")):
        with open(os.path.join(data, "output", name)) as log:
            times += [int(line.split("\t")[0]) for line in log.read().splitlines()[1:] if line]
    return times


def run_case(name, base, program_file, seconds, work):
    folder = tempfile.mkdtemp(prefix=name + "-", dir=work)
    make_certificates(folder)
    files = os.path.join(folder, "files")
    serve_tiles(files)
    record = os.path.join(folder, "requests.txt")
    server = subprocess.Popen([sys.executable, SERVER, os.path.join(folder, "loopback.pem"),
                               os.path.join(folder, "loopback.key"), record, files], stdout=subprocess.PIPE)
    port = int(server.stdout.readline())
    silent = None
    if base is None:  # takes connections into its backlog and never reads them
        silent = socket.socket()
        silent.bind(("127.0.0.1", 0))
        silent.listen(64)
        url = "https://127.0.0.1:%d" % silent.getsockname()[1]
    else:
        url = "https://127.0.0.1:%d%s" % (port, base)

    data = os.path.join(folder, "data")
    for part in ("fonts", "mask_shaders"):
        shutil.copytree(os.path.join(ROOT, "bin", "data", part), os.path.join(data, part))
    for part in ("mapTiles", "output"):
        os.makedirs(os.path.join(data, part))
    with open(os.path.join(data, "settings.ini"), "w", newline="") as out:
        out.write(default_settings(url, os.path.join(folder, "ca.pem")))
    copy = os.path.join(folder, "kavel")
    shutil.copy2(program_file, copy)

    xvfb, display = start_xvfb()
    try:
        with open(os.path.join(folder, "stdout.txt"), "w") as out, open(os.path.join(folder, "stderr.txt"), "w") as err:
            program = subprocess.Popen([copy], env=dict(os.environ, DISPLAY=display), stdout=out, stderr=err)
        window = wait_for_window(program, display)
        if window is None:
            program.kill()
            return name, "no window"
        time.sleep(seconds)
        sent = time.monotonic()
        subprocess.run(["xdotool", "mousemove", "--window", window, "960", "540", "key", "Escape"],
                       env={"DISPLAY": display}, capture_output=True)
        try:
            program.wait(timeout=600)
        except subprocess.TimeoutExpired:
            program.kill()
            return name, "did not end within 600 s of Escape"
        escape = time.monotonic() - sent
    finally:
        xvfb.kill()
        xvfb.wait()
        server.kill()
        server.wait()
        if silent:
            silent.close()

    times = sorted(log_times(data))
    first = "%d ms" % times[0] if times else "no frame"
    gaps = [b - a for a, b in zip(times, times[1:])]
    longest = "%d ms" % max(gaps) if gaps else "-"
    stored = sum(len(names) for _, _, names in os.walk(os.path.join(data, "mapTiles")))
    asked = len(open(record).read().splitlines()) if os.path.exists(record) else 0
    return name, "first frame %s, longest gap %s, escape %.2f s, stored %d, asked %d" % (
        first, longest, escape, stored, asked)


def main():
    arguments = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    arguments.add_argument("--program", default=os.path.join(ROOT, "bin", "kavel"))
    arguments.add_argument("--run", type=float, default=20, help="seconds from the window to Escape")
    arguments.add_argument("--case", action="append", choices=sorted(CASES), help="one case (repeatable)")
    options = arguments.parse_args()
    if not os.path.exists(options.program):
        sys.exit("no program at %s (bash scripts/build)" % options.program)
    print("load average: %.2f %.2f %.2f" % os.getloadavg(), flush=True)
    work = tempfile.mkdtemp(prefix="kavel-tile-stalls-")
    try:
        for name in options.case or CASES:
            print("%-13s %s" % run_case(name, CASES[name], options.program, options.run, work), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("load average: %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
