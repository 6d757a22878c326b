# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""What the user hears, recorded from a real sound device: a private PulseAudio server with
a null sink, the built program playing into it through RtAudio, and a recording of the
sink's monitor.

1. Play: the recording holds the track's own samples from Sample 0 on, not one frame
   earlier or later (cross-correlation against the track, then the first recorded frame).
2. Metronome at a typed 120 BPM: with the track subtracted (it plays at 40 %), the clicks
   remain; the first one starts on the track's first recorded frame, every later one on the
   grid of 24000 frames from there (within 2 ms), every fourth one higher and louder.

Positions are compared inside one recording only: the null sink takes audio in bursts, so
nothing is measured against the wall clock. Where the program's stream ran dry, the server
played silence in place of its frames; such dropouts are reported and left out. The fixture is made here: low-level noise under
the detector's threshold, then sound from a known frame, so Sample 0 is known and playing
from anywhere else shows.

Usage: /usr/bin/python3 e2e_playback.py PATH/TO/korvani
"""

import os
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import close_and_expect_clean_exit, Desktop, Failure, require_tools, run_script, type_tempo, wait_for  # noqa: E402
from e2e_window import add_and_analyse, label_texts, row_meta, start_program, step  # noqa: E402

RATE = 48000
SAMPLE_ZERO = 37311  # frames of near-silence before the sound: the track's Sample 0
SOUND_SECONDS = 8
PRE_ROLL_LEVEL = 5e-5  # under a tenth of the -60 dB threshold: never part of the sound
TEMPO = 120
BEAT_FRAMES = RATE * 60 // TEMPO
TRACK_NAME = "low pad.wav"
SINK = "ci_null"

AUDIO_MIX = 0.4
CLICK_MIX = 0.6
ACCENT = (2400.0, 0.78)  # frequency, envelope peak
BEAT = (1700.0, 0.52)
CLICK_SECONDS = 0.07
GRID_TOLERANCE = 0.002  # seconds
MIN_CORRELATION = 0.99
MIN_DROPOUT = 16  # frames of silence on both channels inside the sound: a dropout
RECORD_AFTER_START = 3.6  # seconds of the track to record: beats 0 to 7 at 120 BPM

RECORD_TIMEOUT = 60
EXIT_TIMEOUT = 60
SOUND_TOOLS = ("pulseaudio", "pactl", "parec")
PLAY = "Ab Schnitt abspielen"
STOP = "Wiedergabe stoppen"
METRONOME = "Metronom"
BUSY_META = ("Analyse vorgemerkt", "Analyse läuft …", "Wartet auf Analyse", "Analyse vorbereiten")


def numpy():
    try:
        import numpy as np
    except ImportError:
        raise Failure("numpy is missing (scripts/setup installs python3-numpy)") from None
    return np


# ---- the fixture ----

def make_track(path):
    """Stereo, 24-bit, 48 kHz: noise at ±5e-5 for SAMPLE_ZERO frames, then low tones pulsing
    at 100 BPM with low-passed noise, different on each side and never periodic, starting
    at full level on their first frame. Returns the samples as the program decodes them."""
    np = numpy()
    rng = np.random.default_rng(20260415)
    n = SOUND_SECONDS * RATE
    t = np.arange(n) / RATE
    pulse = 0.55 + 0.45 * np.exp(-6.0 * np.mod(t, 0.6))

    def low_noise():
        spectrum = np.fft.rfft(rng.standard_normal(n))
        spectrum[np.fft.rfftfreq(n, 1 / RATE) > 300] = 0
        noise = np.fft.irfft(spectrum, n)
        return noise / np.max(np.abs(noise))

    def tones(freqs, phases):
        return sum(a * np.cos(2 * np.pi * f * t + p) for a, f, p in zip((0.30, 0.18, 0.12), freqs, phases))

    sound = np.stack([pulse * tones((55.0, 87.31, 130.81), (0.0, 0.7, 1.9)) + 0.04 * low_noise(),
                      pulse * tones((65.41, 98.0, 146.83), (0.4, 1.1, 2.3)) + 0.04 * low_noise()], axis=1)
    pre = rng.uniform(-PRE_ROLL_LEVEL, PRE_ROLL_LEVEL, (SAMPLE_ZERO, 2))
    audio = np.concatenate([pre, sound])
    ints = np.round(audio * 2 ** 23).astype(np.int32)
    with wave.open(path, "wb") as f:
        f.setnchannels(2)
        f.setsampwidth(3)
        f.setframerate(RATE)
        f.writeframes(ints.astype("<i4").view(np.uint8).reshape(-1, 4)[:, :3].tobytes())
    return ints / 2 ** 23


# ---- the sound server and the recorder ----

class SoundServer:
    """PulseAudio with one 48 kHz float null sink, on a socket in a private folder."""

    def __init__(self, desktop):
        self.desktop = desktop
        folder = desktop.private_folder("pulse")
        socket = os.path.join(folder, "runtime", "native")
        # Everything the server and its clients would look up in the user's folders.
        self.env = {key: value for key, value in desktop.env.items()
                    if not key.startswith(("DISPLAY", "DBUS_", "PULSE_"))}
        self.env.update(HOME=desktop.private_folder("home", folder),
                        XDG_RUNTIME_DIR=desktop.private_folder("xdg", folder),
                        PULSE_RUNTIME_PATH=desktop.private_folder("runtime", folder),
                        PULSE_STATE_PATH=desktop.private_folder("state", folder),
                        PULSE_SERVER="unix:" + socket)
        # The program asks for a short queue (about 21 ms); on a busy test machine that runs
        # dry now and then and the server plays silence in its place. A longer one keeps
        # every frame where it belongs; positions do not depend on it.
        self.client_env = {"PULSE_SERVER": "unix:" + socket, "PULSE_LATENCY_MSEC": "100"}
        self.process = desktop.spawn(
            ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
             "--log-target=stderr", "--disallow-exit", "--log-level=debug",
             "-L", f"module-null-sink sink_name={SINK} rate={RATE} format=float32le channels=2",
             "-L", "module-native-protocol-unix auth-anonymous=1", "-L", "module-always-sink"],
            self.env, "pulseaudio")

        def up():
            if self.process.poll() is not None:
                raise Failure(f"the sound server exited with {self.process.returncode}:\n"
                              + desktop.log_tail("pulseaudio"))
            return subprocess.run(["pactl", "info"], env=self.env, capture_output=True, timeout=30).returncode == 0
        try:
            wait_for("the sound server to answer", up, 30)
        except Failure as failure:
            raise Failure(f"{failure}; its log:\n{desktop.log_tail('pulseaudio')}") from None
        sinks = subprocess.run(["pactl", "list", "short", "sinks"], env=self.env, capture_output=True, text=True,
                               timeout=30).stdout
        if SINK not in sinks or "float32le 2ch 48000Hz" not in sinks:
            raise Failure(f"the sound server has no 48 kHz float sink {SINK}: {sinks.strip()!r}")

    def record(self, path):
        return Recording(self, path)

    def underruns(self):
        """How often a stream has run dry so far, by the server's log."""
        with open(os.path.join(self.desktop.folder, "pulseaudio.log"), "rb") as f:
            return f.read().count(b"nderrun of '")


class Recording:
    """The null sink's monitor as raw interleaved float32 stereo, written to path."""

    def __init__(self, server, path):
        self.path = path
        self.out = open(path, "wb")
        self.process = server.desktop.spawn(
            ["parec", "-d", SINK + ".monitor", "--format=float32le", f"--rate={RATE}", "--channels=2", "--raw",
             "--latency-msec=20"], server.env, "parec-" + os.path.basename(path), stdout=self.out)
        self.log = "parec-" + os.path.basename(path)
        self.server = server
        self.underruns_before = server.underruns()
        # The monitor streams silence while nothing plays: data arriving means it records.
        wait_for("the recorder to deliver audio", lambda: self._alive() and os.path.getsize(path) >= RATE * 8 // 10,
                 RECORD_TIMEOUT, 0.05)

    def _alive(self):
        if self.process.poll() is not None:
            raise Failure(f"parec exited with {self.process.returncode}: {self.server.desktop.log_tail(self.log)}")
        return True

    def samples(self):
        np = numpy()
        data = np.fromfile(self.path, dtype="<f4")
        return data[: len(data) // 2 * 2].reshape(-1, 2).astype(np.float64)

    def wait_until_sound_lasts(self, seconds):
        """Until the recording runs `seconds` past its first sounding frame; returns that frame."""
        np = numpy()

        def long_enough():
            self._alive()
            rec = self.samples()
            sounding = np.flatnonzero(np.max(np.abs(rec), axis=1) > 0)
            return sounding.size and len(rec) >= sounding[0] + seconds * RATE and int(sounding[0]) + 1
        return wait_for(f"{seconds} s of sound in the recording", long_enough, RECORD_TIMEOUT, 0.2) - 1

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=10)
        self.out.close()
        underruns = self.server.underruns() - self.underruns_before
        if underruns:
            print(f"   the server reports {underruns} underruns of a stream during this recording")
        return self.samples(), underruns


# ---- measuring the recording ----

def dropouts(rec):
    """Stretches of digital silence on both channels between the first and the last
    sounding frame: where the program's stream ran dry, the server played silence. The
    fixture never falls silent there, so these are reported and the comparisons stop at the
    first of them."""
    np = numpy()
    sounding = np.max(np.abs(rec), axis=1) > 0
    frames = np.flatnonzero(sounding)
    mask = np.zeros(len(rec), dtype=bool)
    if frames.size == 0:
        return mask
    inner = sounding[frames[0]:frames[-1] + 1]
    edges = np.diff(np.concatenate([[1], inner.astype(np.int8), [1]]))
    for start, end in zip(np.flatnonzero(edges == -1), np.flatnonzero(edges == 1)):
        if end - start >= MIN_DROPOUT:
            mask[frames[0] + start:frames[0] + end] = True
            print(f"   dropout: {end - start} frames of silence at recorded frame {frames[0] + start} "
                  "(the stream ran dry there); left out")
    return mask


class EarlyDropout(Failure):
    """The machine was too busy to feed the sound device early in a recording."""


def measured(what, record, check, attempts=3):
    """Records and checks; a recording whose stream ran dry too early is made again."""
    for attempt in range(1, attempts + 1):
        try:
            return check(*record())
        except EarlyDropout as dropout:
            if attempt == attempts:
                raise Failure(f"{what}: {dropout} in {attempts} recordings") from None
            print(f"   {dropout}; recording again")


def locate_sample_zero(rec, track, dropped):
    """Where Sample 0's frame lies in the recording: the lag of the best cross-correlation of
    the recording with one second of the track from Sample 0. Returns it with the recorded
    frames from there, the track's frames they should be, and which of them were dropped."""
    np = numpy()
    template = track[SAMPLE_ZERO:SAMPLE_ZERO + RATE]
    size = 1 << int(np.ceil(np.log2(len(rec) + len(template))))
    corr = sum(np.fft.irfft(np.fft.rfft(rec[:, c], size) * np.conj(np.fft.rfft(template[:, c], size)), size)
               for c in range(2))
    lag = int(np.argmax(corr[:len(rec)]))
    # Up to the last sounding frame: after the stop the recording runs on in silence.
    span = min(int(np.flatnonzero(np.max(np.abs(rec), axis=1) > 0)[-1]) + 1 - lag, len(track) - SAMPLE_ZERO)
    # And up to the first dropout: the server may play the frames that ran late after it,
    # shifted, so what follows no longer lines up with the track.
    late = np.flatnonzero(dropped[lag:lag + span])
    if late.size:
        span = int(late[0])
        print(f"   compared up to the first dropout, {span} frames after Sample 0")
        if span < RATE:
            raise EarlyDropout(f"the stream ran dry {span} frames after Sample 0, too soon to compare")
    if span < RATE:
        raise Failure(f"the track's best match lies at recorded frame {lag}, {span} frames before the recording ends")
    return lag, rec[lag:lag + span], track[SAMPLE_ZERO:SAMPLE_ZERO + span], dropped[lag:lag + span]


def normalised_correlation(a, b):
    np = numpy()
    return float(np.sum(a * b) / np.sqrt(np.sum(a * a) * np.sum(b * b)))


def first_sounding(rec):
    np = numpy()
    frames = np.flatnonzero(np.max(np.abs(rec), axis=1) > 0)
    return int(frames[0]) if frames.size else None


def check_first_frame(rec, lag, underruns):
    """The first sound recorded is Sample 0's frame: nothing before it was played (the
    near-silence ahead of it would show) and none of the frames after it were skipped."""
    first = first_sounding(rec)
    if first != lag:
        what = "before Sample 0 (the near-silence ahead of it was played)" if first < lag else \
            "after Sample 0 (the track's first frames were never played)"
        raise Failure(f"playback began {abs(first - lag)} frames ({abs(first - lag) / RATE * 1000:.2f} ms) {what}: "
                      f"the first sounding recorded frame is {first}, Sample 0's frame lies at {lag}"
                      + (f" (the server reports {underruns} underruns during the recording: a stream that ran dry "
                         "at the start looks the same)" if underruns and first > lag else ""))


def check_playback_start(rec, underruns, track):
    np = numpy()
    lag, got, want, dropped = locate_sample_zero(rec, track, dropouts(rec))
    kept = ~dropped
    correlation = normalised_correlation(got[kept], want[kept])
    channels = [normalised_correlation(got[kept, c], want[kept, c]) for c in range(2)]
    print(f"   best lag: track frame {SAMPLE_ZERO} (Sample 0) at recorded frame {lag}; "
          f"first sounding recorded frame {first_sounding(rec)}")
    print(f"   normalised correlation over {len(got) / RATE:.2f} s: {correlation:.6f} "
          f"(left {channels[0]:.6f}, right {channels[1]:.6f}); "
          f"largest difference {np.max(np.abs(got[kept] - want[kept])):.2e}")
    if min([correlation] + channels) <= MIN_CORRELATION:
        raise Failure(f"the recording matches the track from Sample 0 with a correlation of only {correlation:.4f} "
                      f"(left {channels[0]:.4f}, right {channels[1]:.4f})")
    check_first_frame(rec, lag, underruns)


def click_onsets(residual, floor):
    """Start frames of the clicks in the residual: the first frame above floor before each
    rise past a fifth of the quieter click's peak."""
    np = numpy()
    level = np.max(np.abs(residual), axis=1)
    onsets = []
    for frame in np.flatnonzero(level > 0.2 * CLICK_MIX * BEAT[1]):
        if onsets and frame < onsets[-1] + int(CLICK_SECONDS * RATE):
            continue
        start = int(frame)
        limit = max(0, start - int(0.005 * RATE))
        while start > limit and level[start - 1] > floor:
            start -= 1
        onsets.append(start)
    return onsets


def click_sound(residual, onset):
    """The frequency (the strongest partial of the first 20 ms) and peak level of a click."""
    np = numpy()
    window = residual[onset:onset + int(0.02 * RATE), 0]
    spectrum = np.abs(np.fft.rfft(window * np.hanning(len(window)), 1 << 14))
    frequency = float(np.fft.rfftfreq(1 << 14, 1 / RATE)[np.argmax(spectrum)])
    peak = float(np.max(np.abs(residual[onset:onset + int(CLICK_SECONDS * RATE)])))
    return frequency, peak


def check_metronome(rec, underruns, track):
    np = numpy()
    dropped = dropouts(rec)
    lag, got, want, dropped_here = locate_sample_zero(rec, track, dropped)
    # The track plays at the audio mix: its level is fitted where no click sounds (found
    # from a first fit over everything), and what is left once it is taken away are the clicks.
    clear = ~dropped_here
    for _ in range(2):
        gain = float(np.sum(got[clear] * want[clear]) / np.sum(want[clear] * want[clear]))
        loud = np.max(np.abs(got - gain * want), axis=1) > 1e-3
        near_click = np.convolve(loud, np.ones(int(2 * CLICK_SECONDS * RATE)), "same") > 0
        clear = ~dropped_here & ~near_click
    residual = np.zeros_like(rec)
    residual[lag:lag + len(want)] = got - gain * want
    residual[dropped] = 0
    noise = float(np.max(np.abs(residual[lag:lag + len(want)][clear])))
    onsets = click_onsets(residual, max(2e-5, 4 * noise))
    print(f"   track from Sample 0 at recorded frame {lag}, first sounding recorded frame {first_sounding(rec)}; "
          f"track level {gain:.5f}; with it taken away the residual between clicks stays under {noise:.1e}")
    if abs(gain - AUDIO_MIX) > 0.005:
        raise Failure(f"with the metronome on the track plays at {gain:.4f} instead of {AUDIO_MIX}")
    check_first_frame(rec, lag, underruns)

    problems = []
    beats = []
    for onset in onsets:
        k = round((onset - lag) / BEAT_FRAMES)
        offset_ms = (onset - (lag + k * BEAT_FRAMES)) / RATE * 1000
        if dropped[onset - 1:onset + int(CLICK_SECONDS * RATE)].any():
            print(f"   click at recorded frame {onset}: beat {k}, cut by a dropout, not measured")
            continue
        frequency, peak = click_sound(residual, onset)
        accented = k % 4 == 0
        want_frequency, want_peak = ACCENT if accented else BEAT
        beats.append(k)
        print(f"   click at recorded frame {onset}: beat {k}, {offset_ms:+.3f} ms from the grid, "
              f"{frequency:.0f} Hz, peak {peak:.3f}{' (accent)' if accented else ''}")
        if abs(offset_ms) > GRID_TOLERANCE * 1000:
            problems.append(f"the click of beat {k} lies {offset_ms:+.3f} ms off the grid")
        if abs(frequency - want_frequency) > 50:
            problems.append(f"the click of beat {k} sounds at {frequency:.0f} Hz instead of {want_frequency:.0f} Hz")
        if abs(peak - CLICK_MIX * want_peak) > 0.05 * CLICK_MIX * want_peak:
            problems.append(f"the click of beat {k} peaks at {peak:.3f} instead of {CLICK_MIX * want_peak:.3f}")
    end = lag + len(want)
    expected = [k for k in range(0, 1000) if lag + k * BEAT_FRAMES + int(CLICK_SECONDS * RATE) <= end
                and not dropped[lag + k * BEAT_FRAMES - 1:lag + k * BEAT_FRAMES + int(CLICK_SECONDS * RATE)].any()]
    # Clicks past the compared stretch of the track are not judged; any other extra or missing
    # one is a fault.
    if [k for k in beats if k <= expected[-1]] != expected:
        problems.append(f"clicks on beats {beats}, expected one on each of beats {expected}")
    if not onsets or round((onsets[0] - lag) / BEAT_FRAMES) != 0:
        problems.append(f"the first click starts at recorded frame {onsets[0] if onsets else None}, "
                        f"not on the track's first frame {lag}")
    else:
        print(f"   first click: {onsets[0] - lag:+d} frames from the track's first recorded frame")
    if problems:
        raise Failure("; ".join(problems))


# ---- driving the window ----

def press_named(tree, name, then):
    """Presses the control named name and waits until it is named then."""
    node = tree.find(None, name)
    if node is None:
        raise Failure(f"no control named {name!r}; labels: {label_texts(tree)}")
    tree.press(node)
    wait_for(f'the control to be named "{then}"', lambda: tree.find(None, then) is not None, 30)


def record_playback(desktop, tree, server, path, seconds):
    recording = server.record(path)
    press_named(tree, PLAY, STOP)
    recording.wait_until_sound_lasts(seconds)
    press_named(tree, STOP, PLAY)
    return recording.stop()


def set_tempo(desktop, tree, text):
    type_tempo(desktop, tree, text)
    wait_for(f'the row to read "{text} BPM · …"',
             lambda: (row_meta(tree, TRACK_NAME) or "").startswith(f"{text} BPM"), 30)


def run(executable):
    require_tools(SOUND_TOOLS)
    numpy()
    with tempfile.TemporaryDirectory(prefix="kvn-e2e-play-") as work, Desktop() as desktop:
        track = make_track(os.path.join(work, TRACK_NAME))
        step("start a PulseAudio server with a null sink")
        server = SoundServer(desktop)
        home = desktop.private_folder("user", work)

        step(f"start the program on display {desktop.display}")
        program, tree = start_program(desktop, executable, home, "program", server.client_env)
        add_and_analyse(desktop, tree, program, [os.path.join(work, TRACK_NAME)],
                        lambda meta: meta not in BUSY_META and "BPM" in meta)
        sample_zero_line = f"Sample 0 automatisch · {SAMPLE_ZERO / RATE * 1000:.2f} ms entfernt"
        if tree.find("label", sample_zero_line) is None:
            raise Failure(f'Sample 0 was not found at frame {SAMPLE_ZERO}: no label "{sample_zero_line}"; '
                          f"labels: {label_texts(tree)}")

        step("play from Sample 0 and record the sink")
        measured("playback", lambda: record_playback(desktop, tree, server, os.path.join(work, "play.raw"),
                                                     RECORD_AFTER_START),
                 lambda rec, underruns: check_playback_start(rec, underruns, track))

        step(f"type {TEMPO} BPM, switch the metronome on, play and record again")
        set_tempo(desktop, tree, str(TEMPO))
        metronome = wait_for("the metronome button to be enabled",
                             lambda: next((n for n in tree.find_all(None, METRONOME)
                                           if n.getState().contains(tree.pyatspi.STATE_ENABLED)), None), 30)
        tree.press(metronome)
        wait_for("the mixer to show", lambda: tree.find(None, "Audio") is not None, 30)
        measured("metronome", lambda: record_playback(desktop, tree, server, os.path.join(work, "metronome.raw"),
                                                      RECORD_AFTER_START),
                 lambda rec, underruns: check_metronome(rec, underruns, track))

        step("close the window")
        close_and_expect_clean_exit(desktop, program, EXIT_TIMEOUT, one_window=False)
        step("passed")


if __name__ == "__main__":
    sys.exit(run_script(run, __doc__))
