#!/usr/bin/python3
"""Movies through the AVI file interface: the fixture, its own process, writes the
frames after its options dialog is answered through the test socket; ffprobe and
ffmpeg read the file."""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "display", "tests"))
import screen_lib as sl  # noqa: E402

FIXTURE = os.path.abspath(sys.argv[1])
TMP = os.path.abspath(sys.argv[2])


def answer(fx, button):
    """Presses the options dialog's button (1 OK, 2 Cancel) once the dialog is there."""
    def dialog():
        ws = fx.windows()
        tops = [w for w in ws if w["text"] == "Video Compression" and w["visible"]]
        return tops and ws
    ws = sl.wait_for(dialog, "the options dialog")
    combo = [w for w in ws if w["id"] == 1601]
    sl.check(len(combo) == 1, "the compressor list is there")
    target = [w for w in ws if w["id"] == button and w["cls"].lower() == "button"][0]
    x0, y0, x1, y1 = target["rect"]
    sl.check(fx.ask(f"click 0 {(x0 + x1) // 2} {(y0 + y1) // 2}") == "ok", "click")


def run(work, button, *positions):
    movie = os.path.join(work, "data", "movie.avi")
    env = {"MVL_DATA_ROOT": os.path.join(work, "data"), "XDG_CACHE_HOME": os.path.join(work, "cache")}
    os.makedirs(env["MVL_DATA_ROOT"], exist_ok=True)
    with sl.Fixture(FIXTURE, work, env, args=["C:\\movie.avi", *positions]) as fx:
        answer(fx, button)
        out = sl.wait_for(lambda: [l for l in fx.lines() if l.startswith(("written", "cancelled"))] and fx.lines(),
                          "the fixture's result")
    return movie, out


def probe(movie):
    r = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_streams", "-show_packets", "-of", "json",
                        movie], capture_output=True, text=True, timeout=60)
    sl.check(r.returncode == 0, "ffprobe reads the movie: " + r.stderr)
    return json.loads(r.stdout or "{}")


def index_entries(movie):
    """The idx1 entries: (chunk id, flags, offset, size)."""
    with open(movie, "rb") as f:
        data = f.read()
    at = data.rfind(b"idx1")
    if at < 0:
        return []
    n = struct.unpack("<I", data[at + 4:at + 8])[0] // 16
    return [(data[at + 8 + 16 * k:at + 12 + 16 * k],) + struct.unpack("<III", data[at + 12 + 16 * k:at + 24 + 16 * k])
            for k in range(n)]


def frames_rgb(movie, w, h):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", movie, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         capture_output=True, timeout=60).stdout
    n = w * h * 3
    return [raw[k:k + n] for k in range(0, len(raw), n)]


def colour(index):
    # The fixture's palette: blue 255 - k, green k, red k.
    return bytes((index, index, 255 - index))


def main():
    os.makedirs(TMP, exist_ok=True)
    work = tempfile.mkdtemp(prefix="avi_", dir=TMP)
    # Frames at 0, 5 and 10 (key frames 0 and 10), then 5 again.
    movie, out = run(os.path.join(work, "ok"), 1, "0k", "5", "10k", "5")
    sl.check("written 00000000" in out, f"the frames were written: {out}")
    info = probe(movie)
    streams = info.get("streams", [])
    if sl.check(len(streams) == 1, "one stream"):
        s = streams[0]
        sl.check(s["codec_type"] == "video", "video")
        sl.check(s["codec_name"] == "rawvideo" and s["pix_fmt"] == "pal8", f"8-bit palette frames: {s}")
        sl.check((s["width"], s["height"]) == (64, 48), "the frame size")
        sl.check(s["r_frame_rate"] == "10/1" and s["avg_frame_rate"] == "10/1", "ten frames a second")
        sl.check(s.get("nb_frames") == "11", f"eleven frames: {s.get('nb_frames')}")
        sl.check(s.get("duration_ts") == 11, f"eleven tenths of a second: {s.get('duration_ts')}")
    # ffmpeg passes over empty frames and takes every raw frame as a key frame, so
    # the positions come from its packets and the index's own entries and flags
    # from the file.
    pts = [p["pts"] for p in info.get("packets", [])]
    sl.check(pts == [0, 5, 10], f"frames at 0, 5 and 10: {pts}")
    entries = index_entries(movie)
    sl.check([e[0] for e in entries] == [b"00db"] * 11, f"eleven index entries: {entries}")
    keys = [k for k, e in enumerate(entries) if e[1] & 0x10]
    sl.check(keys == [0, 10], f"key frames at 0 and 10: {keys}")
    sizes = [e[3] for e in entries]
    sl.check(sizes == [3072, 0, 0, 0, 0, 3072, 0, 0, 0, 0, 3072], f"skipped positions are empty: {sizes}")
    frames = frames_rgb(movie, 64, 48)
    # Writes 1, 2, 3, 4 have indexes 10, 20, 30, 40; the last write at 5 replaced the second.
    sl.check(frames and frames[0][:3] == colour(10), "frame 0")
    if sl.check(len(frames) >= 11, f"decoded frames: {len(frames)}"):
        sl.check(frames[5][:3] == colour(40) and frames[5] == frames[5][:3] * (64 * 48), "frame 5 replaced")
        sl.check(frames[10][:3] == colour(30), "frame 10")
    with open(movie, "rb") as f:
        data = f.read()
    sl.check(data[:4] == b"RIFF" and data[8:12] == b"AVI " and b"idx1" in data, "a RIFF AVI with an index")

    # Cancel in the options dialog: the caller is told, the file is not written.
    movie, out = run(os.path.join(work, "cancel"), 2, "0k")
    sl.check("cancelled" in out, f"cancel: {out}")
    if not sl.failures:
        shutil.rmtree(work, ignore_errors=True)
    return sl.summary()


if __name__ == "__main__":
    sys.exit(main())
